// The main dialog's progress windows and its close procedure.
#include "MainDialogFake.h"

#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"

namespace main_dialog_test {
namespace {

// Checks the main dialog's progress windows and its way out of the program against a scripted main
// window. A test brings the dialog to its ready state, sets fields of the fake, sends a request
// and steps the fake clock with Run, since the dialog notices a changed value only when its timers
// run. It then reads the open windows, the input block, the message boxes shown and the recorded
// exit code. Answers to boxes are queued before the request that raises them and are used in that
// order.
TEST_F(MainDialogFixture, SharedValueOpensOneWindowAndBlocksOnlyMeanwhile)
{
    StartReady();
    EXPECT_EQ(dialog->SharedProgressWindow(), nullptr);
    // Zero already counts as a running operation and opens the window; 1.0 is what closes it.
    dialog->SharedProgress() = 0.0;
    Run(100);
    COperationProgress* first = dialog->SharedProgressWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMode(), 0);
    EXPECT_EQ(first->GetWindowText(), u"设置波形!");
    EXPECT_TRUE(loop.IsMouseInputBlocked());
    dialog->SharedProgress() = 0.6;
    Run(300);
    EXPECT_EQ(dialog->SharedProgressWindow(), first);  // one window for the whole operation
    dialog->SharedProgress() = 1.0;
    Run(100);
    EXPECT_EQ(dialog->SharedProgressWindow(), nullptr);
    EXPECT_FALSE(loop.IsMouseInputBlocked());
}

// The notice value selects another template instead of a bar position. The box shares the
// SharedProgressWindow slot with the bar and also goes away at 1.0, but mouse input stays free.
TEST_F(MainDialogFixture, NoticeValueGivesTextBoxAtLowerRightWithoutBlock)
{
    StartReady();
    dialog->SharedProgress() = CQuenloMFCDlg::kNoticeValue;
    Run(100);
    COperationProgress* box = dialog->SharedProgressWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTemplateId(), COperationProgress::kNoticeTemplate);
    EXPECT_FALSE(loop.IsMouseInputBlocked());
    const UiRect owner = dialog->GetWindowRect();
    const UiRect place = box->GetWindowRect();
    EXPECT_EQ(place.right, owner.right);
    EXPECT_EQ(place.bottom, owner.bottom - CQuenloMFCDlg::kNoticeBottomMargin);
    dialog->SharedProgress() = 1.0;
    Run(100);
    EXPECT_EQ(dialog->SharedProgressWindow(), nullptr);
}

// The shared window and the worker window both block mouse input, so closing one must not lift the
// block the other still needs. The worker request is sent twice on purpose: a block counted per
// request rather than per open window would survive the single kWmWorkerDone.
TEST_F(MainDialogFixture, OverlappingWindowsLeaveNoBlockBehind)
{
    StartReady();
    dialog->SharedProgress() = 0.2;
    Run(100);
    CString caption = u"Waiting", message = u"Peripheral board";
    dialog->SendMessage(CQuenloMFCDlg::kWmWorkerProgress, reinterpret_cast<uintptr_t>(&caption),
                        reinterpret_cast<intptr_t>(&message));
    ASSERT_NE(dialog->WorkerProgressWindow(), nullptr);
    EXPECT_EQ(dialog->WorkerProgressWindow()->GetWindowText(), u"Waiting");
    dialog->SendMessage(CQuenloMFCDlg::kWmWorkerProgress, reinterpret_cast<uintptr_t>(&caption),
                        reinterpret_cast<intptr_t>(&message));  // replaces the first
    dialog->SharedProgress() = 1.0;
    Run(100);
    EXPECT_TRUE(loop.IsMouseInputBlocked());  // the worker window is still open
    dialog->SendMessage(CQuenloMFCDlg::kWmWorkerDone);
    EXPECT_EQ(dialog->WorkerProgressWindow(), nullptr);
    EXPECT_FALSE(loop.IsMouseInputBlocked());
}

// No answer is queued because cleaning is tested before the exit question: the one box is the
// refusal, and the dialog stays out of its closing state.
TEST_F(MainDialogFixture, CloseIsRefusedDuringNozzleCleaning)
{
    StartReady();
    window.cleaning = true;
    dialog->HandleMessage(WM_CLOSE, 0, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], u"It is forbidden to close the software during nozzle cleaning!");
    EXPECT_FALSE(dialog->IsClosing());
    EXPECT_EQ(window.parks, 0);
    EXPECT_FALSE(exitCode.has_value());
}

// Run is not called after the request: with nothing queued, the whole close finishes inside
// SendMessage.
TEST_F(MainDialogFixture, EmptyQueueEndsRightAfterTheQuestion)
{
    StartReady();
    backend.AnswerMessageBox(IDYES);
    dialog->SendMessage(WM_COMMAND, MakeWParam(CQuenloMFCDlg::kCloseSoftwareCommand, 0));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Do you want to exit the print program?"});
    EXPECT_EQ(window.parks, 1);
    // The day's log file is made ready before the parking and the close's lines.
    EXPECT_EQ(window.dayLogFiles, 1);
    // The fake raises this count only if a day log file was already written when parking starts,
    // so 1 proves the order and not just that both calls happened.
    EXPECT_EQ(window.parksAfterDayLogFile, 1);
    EXPECT_EQ(window.decodes, 1);
    EXPECT_EQ(exitCode, 0);
}

// The question comes before any side effect, so a No leaves neither a parking nor a log file
// behind.
TEST_F(MainDialogFixture, NoKeepsTheProgramRunning)
{
    StartReady();
    backend.AnswerMessageBox(IDNO);
    dialog->SendMessage(WM_COMMAND, MakeWParam(CQuenloMFCDlg::kExitCommand, 0));
    EXPECT_EQ(window.parks, 0);
    EXPECT_EQ(window.dayLogFiles, 0);
    EXPECT_FALSE(dialog->IsClosing());
    EXPECT_FALSE(exitCode.has_value());
}

// Three writes are still queued, yet the exit comes without a drain, because a lost link could
// never empty the queue. Parking and the log file still happen; only the settings decode is left
// out.
TEST_F(MainDialogFixture, LinkLostEndsAfterParkingWithoutWriting)
{
    StartReady();
    window.linkLost = true;
    window.queue = 3;
    backend.AnswerMessageBox(IDYES);
    dialog->HandleMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(window.parks, 1);
    EXPECT_EQ(window.dayLogFiles, 1);
    EXPECT_EQ(window.decodes, 0);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MainDialogFixture, QueuedWritesShowTheSaveWindowUntilDrained)
{
    StartReady();
    window.queue = 3;
    backend.AnswerMessageBox(IDYES);
    dialog->HandleMessage(WM_CLOSE, 0, 0);
    COperationProgress* save = dialog->SaveProgressWindow();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetWindowText(), u"参数保存");
    EXPECT_TRUE(loop.IsMouseInputBlocked());
    // The bar shows the share written since the close began: 2 of 3 gone is 0.666..., cut to 66
    // and not rounded to 67.
    window.queue = 1;
    Run(100);
    EXPECT_EQ(save->GetDlgItemAs<ProgressControl>(COperationProgress::kBarId)->GetPos(), 66);
    // A worker window that closes meanwhile does not end the process early.
    CString caption = u"Waiting", message = u"";
    dialog->SendMessage(CQuenloMFCDlg::kWmWorkerProgress, reinterpret_cast<uintptr_t>(&caption),
                        reinterpret_cast<intptr_t>(&message));
    dialog->SendMessage(CQuenloMFCDlg::kWmWorkerDone);
    Run(100);
    EXPECT_FALSE(exitCode.has_value());
    window.queue = 0;
    // An empty queue does not end the process at once: the save window holds the full bar for
    // several ticks of 100 ms, and the exit comes on the sixth.
    Run(500);  // five ticks at 1.0
    EXPECT_FALSE(exitCode.has_value());
    Run(100);  // the sixth
    EXPECT_EQ(exitCode, 0);
}

// The queue stays at 3 throughout, so the drain makes no progress. The second answer is No, which
// keeps the program waiting instead of ending it or dropping the close.
TEST_F(MainDialogFixture, StalledDrainAsksAndNamesTheUnwrittenSettings)
{
    StartReady();
    window.queue = 3;
    backend.AnswerMessageBox(IDYES);  // exit?
    backend.AnswerMessageBox(IDNO);   // exit without them? not yet
    backend.AnswerMessageBox(IDYES);  // now yes
    dialog->HandleMessage(WM_CLOSE, 0, 0);
    // Stops 200 ms short of the limit, where only the exit question has been shown; the next 400
    // ms cross it.
    Run(static_cast<uint64_t>(CQuenloMFCDlg::kDrainTimeoutSeconds * 1000) - 200);
    EXPECT_EQ(BoxTexts().size(), 1u);
    Run(400);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_NE(BoxTexts()[1].find(u"board 0: address 120 = 7"), std::u16string::npos);
    EXPECT_FALSE(exitCode.has_value());
    window.linkLost = true;  // a lost link asks at once
    Run(100);
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(exitCode, 0);
    // The settings given up are also logged, so a record remains after the process has ended.
    EXPECT_EQ(window.log.back(), "未写入的参数: board 0: address 120 = 7");
}

TEST_F(MainDialogFixture, EnterAndEscNeverCloseTheDialog)
{
    StartReady();
    DialogInput input(*dialog);
    input.PressEnter();
    input.PressEscape();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(exitCode.has_value());
}

// Where WM_CLOSE is refused during cleaning, the unattended request stays pending and goes through
// by itself once cleaning ends, with no box at either point.
TEST_F(MainDialogFixture, UnattendedCloseWaitsForTheCleaningToEnd)
{
    StartReady();
    window.cleaning = true;
    window.queue = 0;
    dialog->RequestUnattendedClose();
    Run(500);
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_TRUE(BoxTexts().empty());  // nobody to answer a box
    window.cleaning = false;
    Run(100);
    EXPECT_EQ(window.parks, 1);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(BoxTexts().empty());
}

// The main window's close button (SC_CLOSE) asks the close question as the close box does.
TEST_F(MainDialogFixture, CloseButtonAsksTheCloseQuestion)
{
    StartReady();
    backend.AnswerMessageBox(IDNO);
    dialog->SendMessage(CQuenloMFCDlg::kWmSysCommand, CQuenloMFCDlg::kScClose, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Do you want to exit the print program?"});
    EXPECT_FALSE(exitCode.has_value());
    // The earlier No left no close pending, so this request is handled afresh. Cleaning is checked
    // first: the second box is the refusal, not another question.
    window.cleaning = true;
    dialog->SendMessage(CQuenloMFCDlg::kWmSysCommand, CQuenloMFCDlg::kScClose, 0);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1], u"It is forbidden to close the software during nozzle cleaning!");
}

// A close during a job ends the job first, as a cancel, and parks only once it has ended; a job
// that does not end holds the close no longer than the limit.
struct CloseDuringJobCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Chooses RequestUnattendedClose, which shows no box, over WM_CLOSE answered with Yes, which
    // shows one.
    bool unattended;
    // If false, the job keeps running and only the time limit lets the close go on.
    bool endsOnCancel;
};

// MainDialogFixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class CloseDuringJob : public MainDialogFixture, public ::testing::WithParamInterface<CloseDuringJobCase> {};

TEST_P(CloseDuringJob, CancelsTheJobAndParksOnceItEnded)
{
    const CloseDuringJobCase& c = GetParam();
    StartReady();
    window.jobRunning = true;
    // Otherwise the fake would end the job inside the cancel call, and the wait between cancel and
    // parking could not be seen.
    window.jobEndsOnCancel = false;
    if (c.unattended) {
        dialog->RequestUnattendedClose();
    } else {
        backend.AnswerMessageBox(IDYES);
        dialog->HandleMessage(WM_CLOSE, 0, 0);
    }
    Run(300);
    EXPECT_EQ(window.jobCancels, 1);
    EXPECT_EQ(window.parks, 0) << "parked while the job still ran";
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_TRUE(dialog->IsClosing());
    // A second close meanwhile neither asks nor cancels again.
    dialog->HandleMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(window.jobCancels, 1);
    if (c.endsOnCancel) window.jobRunning = false;
    // An ended job is noticed within 200 ms. For one that never ends, the full limit is added to
    // the 300 ms already run, which carries the clock past it.
    Run(c.endsOnCancel ? 200 : static_cast<uint64_t>(CQuenloMFCDlg::kJobEndLimitSeconds * 1000));
    EXPECT_EQ(window.parks, 1);
    EXPECT_EQ(exitCode, 0);
    // The asked case still has just its first question, so the second WM_CLOSE added no box.
    EXPECT_EQ(BoxTexts().size(), c.unattended ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseDuringJob,
                         ::testing::Values(CloseDuringJobCase{"Asked", false, true},
                                           CloseDuringJobCase{"Signal", true, true},
                                           CloseDuringJobCase{"JobNeverEnds", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace main_dialog_test
