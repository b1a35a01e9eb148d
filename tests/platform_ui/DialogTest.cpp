/*
 * Drives dialogs through creation, modal and modeless runs, message dispatch, timers, thread
 * checks, blocked input and the notices sent to a host. The tests act through DialogInput or
 * direct calls, then compare the dialog's log, where the order of entries matters as much as their
 * content. DoModal holds its thread until the run ends, so whatever should happen during a run is
 * posted to the loop before the call. A loop is declared ahead of the dialogs that refer to it and
 * so outlives them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "DialogFixture.h"
#include "platform/os/Clock.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiThreadCheck.h"

namespace {

using namespace dialog_test;
using Log = std::vector<std::string>;

// --- loading by id and language ---

TEST(DialogLife, TheUiThreadsLanguagePicksTheLayout) {
  PlainUiLoop loop;
  // The language belongs to the thread, which later tests share, so the old value is kept and put
  // back once both dialogs are made.
  const uint16_t before = platform::GetThreadUILanguage();
  platform::SetThreadUILanguage(1033);
  AllControlsDialog english(loop);
  ASSERT_TRUE(english.Create());
  platform::SetThreadUILanguage(2052);
  AllControlsDialog chinese(loop);
  ASSERT_TRUE(chinese.Create());
  platform::SetThreadUILanguage(before);

  // The thread's language is already restored here, so these reads also show that a dialog keeps
  // the layout picked when it was created.
  EXPECT_EQ(english.GetWindowText(), u"All controls");
  EXPECT_EQ(english.GetDlgItemText(IDOK), u"OK");
  EXPECT_EQ(chinese.GetWindowText(), u"全部控件");
  EXPECT_EQ(chinese.GetDlgItemText(IDOK), u"确定");
  EXPECT_EQ(chinese.GetFont().face, "微软雅黑");
  EXPECT_NE(english.GetDlgItem(IDC_NAME)->GetRect(), chinese.GetDlgItem(IDC_NAME)->GetRect());
}

TEST(DialogLife, AMissingTemplateMakesNoWindow) {
  PlainUiLoop loop;
  Dialog missing(loop, 4242);
  // -1 stands for a run that could not start; GetLastError then holds the loader's reason.
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_FALSE(missing.Create());
  EXPECT_EQ(missing.GetSafeHwnd(), 0u);
  EXPECT_EQ(missing.GetLastError(), "no dialog template 4242");
}

// --- modal runs ---

struct ModalCase {
  const char* name;
  // Its return value says whether the input was taken, which the test checks apart from the result
  // of the run.
  std::function<bool(DialogInput&)> act;  // posted into the modal run
  intptr_t result;
  Log tail;  // the last entries of the log
};

class ModalRuns : public ::testing::TestWithParam<ModalCase> {};

// The posted action runs inside the modal loop, ends the dialog in its own way and lets DoModal
// return. The test then checks the result, the end of the log and the host's events, so a case has
// to name an action that really ends the run.
TEST_P(ModalRuns, EndWithTheResultOfEndDialog) {
  PlainUiLoop loop;
  RecordingHost host;
  AllControlsDialog dialog(loop);
  dialog.SetLanguage(DialogLanguage::English);
  // 42 differs from IDOK and IDCANCEL, so the ApplyHandler case shows that the value given to
  // EndDialog is what DoModal returns.
  dialog.onApply = [](AllControlsDialog& d) { d.EndDialog(42); };
  DialogInput input(dialog);
  bool acted = false;
  loop.Post([&] {
    EXPECT_TRUE(dialog.IsWindowVisible());
    acted = GetParam().act(input);
  });
  EXPECT_EQ(dialog.DoModal(), GetParam().result);
  EXPECT_TRUE(acted);
  EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
  EXPECT_EQ(dialog.log.front(), "OnInitDialog");
  // The iterator arithmetic below steps back from the end by the tail's size, which would leave
  // the vector if the log were shorter.
  ASSERT_GE(dialog.log.size(), GetParam().tail.size());
  EXPECT_EQ(Log(dialog.log.end() - static_cast<std::ptrdiff_t>(GetParam().tail.size()), dialog.log.end()),
            GetParam().tail);
  // The whole list is compared, so a second show or a missing destroy fails as well.
  EXPECT_EQ(host.events, (Log{"created 9000", "dialog shown", "destroyed 9000"}));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ModalRuns,
    ::testing::Values(
        ModalCase{"ApplyHandler", [](DialogInput& in) { return in.Click(IDC_APPLY); }, 42,
                  {"OnApply 1002", "WM_DESTROY"}},
        ModalCase{"OkButton", [](DialogInput& in) { return in.Click(IDOK); }, IDOK, {"OnOK", "WM_DESTROY"}},
        ModalCase{"EnterClicksTheDefaultButton", [](DialogInput& in) { return in.PressEnter(); }, IDOK,
                  {"OnOK", "WM_DESTROY"}},
        ModalCase{"Escape", [](DialogInput& in) { return in.PressEscape(); }, IDCANCEL, {"OnCancel", "WM_DESTROY"}},
        ModalCase{"CloseBox", [](DialogInput& in) { return in.Close(); }, IDCANCEL, {"OnCancel", "WM_DESTROY"}}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// A plain Dialog has no entries from AllControlsDialog, so Escape and Enter fall through to the
// default handling, which ends the run with IDCANCEL or IDOK.
TEST(DialogLife, OkAndCancelReachOnOkAndOnCancelWhenNoEntryTakesThem) {
  PlainUiLoop loop;
  Dialog plain(loop, kAllControls);
  plain.SetLanguage(DialogLanguage::English);
  DialogInput input(plain);
  loop.Post([&] { input.PressEscape(); });
  EXPECT_EQ(plain.DoModal(), IDCANCEL);
  loop.Post([&] { input.PressEnter(); });
  EXPECT_EQ(plain.DoModal(), IDOK);  // the same object runs again
}

TEST(DialogLife, EndDialogDuringInitEndsWithoutARun) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  // onInit is called while DoModal is still setting up, before any posted work is run. The flag
  // set by the posted task therefore stays false, yet the window is still destroyed in the normal
  // way, as the log shows.
  dialog.onInit = [](AllControlsDialog& d) { d.EndDialog(7); };
  bool ranLoop = false;
  loop.Post([&] { ranLoop = true; });
  EXPECT_EQ(dialog.DoModal(), 7);
  EXPECT_FALSE(ranLoop);
  EXPECT_EQ(dialog.log, (Log{"OnInitDialog", "WM_DESTROY"}));
}

TEST(DialogLife, AModalDialogDisablesItsOwnerForItsRun) {
  PlainUiLoop loop;
  AllControlsDialog owner(loop);
  ASSERT_TRUE(owner.Create());
  AllControlsDialog modal(loop, &owner);
  DialogInput ownerInput(owner);
  bool ownerTookClick = true;
  // The checks have to sit in a posted task because the owner is disabled only while DoModal runs.
  // The task also ends the dialog, without which DoModal would not return.
  loop.Post([&] {
    EXPECT_FALSE(owner.IsWindowEnabled());
    ownerTookClick = ownerInput.Click(IDC_APPLY);
    modal.EndDialog(IDOK);
  });
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_FALSE(ownerTookClick);
  // The owner is enabled again by the time DoModal has returned.
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// Quitting gives the same -1 as a missing template, so the result alone doesn't tell a caller
// which of the two happened.
TEST(DialogLife, QuittingTheLoopEndsAModalRunWithMinusOne) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  loop.Post([&] { loop.Quit(); });
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
}

TEST(DialogLife, DestroyingTheOwnerEndsTheModalRunAndItsChildren) {
  PlainUiLoop loop;
  AllControlsDialog owner(loop);
  ASSERT_TRUE(owner.Create());
  AllControlsDialog page(loop);
  // The page is a modeless child placed in the owner's IDC_PAGES control. Nothing destroys it
  // directly below, so its lost handle and its final WM_DESTROY come from the owner going away.
  ASSERT_TRUE(page.Create(&owner, owner.GetDlgItem(IDC_PAGES)));
  EXPECT_EQ(page.GetHostControl(), owner.GetDlgItem(IDC_PAGES));
  AllControlsDialog modal(loop, &owner);
  loop.Post([&] { owner.DestroyWindow(); });
  EXPECT_EQ(modal.DoModal(), -1);
  EXPECT_EQ(page.GetSafeHwnd(), 0u);
  EXPECT_EQ(page.log.back(), "WM_DESTROY");
}

TEST(DialogLife, ModelessDialogsShowOnlyWhenAskedAndEndDialogHidesThem) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  EXPECT_FALSE(dialog.IsWindowVisible());  // the template has no "visible"
  // As in Win32, ShowWindow returns whether the window was visible before, so false here is not a
  // failure.
  EXPECT_FALSE(dialog.ShowWindow(SW_SHOW));
  EXPECT_TRUE(dialog.IsWindowVisible());
  // For a modeless dialog EndDialog hides the window and stores the result, but the handle stays
  // valid. Until DestroyWindow is called, another Create on the same object is refused.
  dialog.EndDialog(5);
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_NE(dialog.GetSafeHwnd(), 0u);
  EXPECT_EQ(dialog.GetEndResult(), 5);
  EXPECT_FALSE(dialog.Create());  // one window at a time
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_TRUE(dialog.Create());
}

TEST(DialogLife, InitialFocusGoesToTheFirstTabStop) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetFocus(), dialog.GetDlgItem(IDC_NAME));
  // The focus is set after OnInitDialog has run, so the notice from the edit (id 1001) comes
  // second.
  EXPECT_EQ(dialog.log, (Log{"OnInitDialog", "EN_SETFOCUS 1001"}));
}

// --- message maps ---

TEST(DialogMessages, LaterEntriesComeFirstAndTheFirstMatchTakesTheMessage) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  // Within one map the first matching entry wins: 100 + 2 + 3 gives 105, and the second entry's -1
  // is not reached. A map added later is searched before the earlier ones, which is how the next
  // call takes over the Apply button.
  dialog.AddMessageMap({ON_MESSAGE(WM_USER + 5, [](uintptr_t w, intptr_t l) -> intptr_t { return 100 + w + l; }),
                        ON_MESSAGE(WM_USER + 5, [](uintptr_t, intptr_t) -> intptr_t { return -1; })});
  dialog.AddMessageMap({ON_BN_CLICKED(IDC_APPLY, [&] { dialog.log.push_back("derived apply"); })});
  dialog.log.clear();
  EXPECT_EQ(dialog.SendMessage(WM_USER + 5, 2, 3), 105);
  EXPECT_EQ(dialog.SendMessage(WM_USER + 6), 0);  // no entry: default handling
  DialogInput(dialog).Click(IDC_APPLY);
  EXPECT_EQ(dialog.log.back(), "derived apply");
  // A menu command (no control) with the id of a button reaches the same entry.
  dialog.SendMessage(WM_COMMAND, MakeWParam(IDC_APPLY, 0), 0);
  EXPECT_EQ(dialog.log.back(), "derived apply");
}

TEST(DialogMessages, AControlsOwnHandlerSeesItsNotificationsBeforeTheMap) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  DialogControl* name = dialog.GetDlgItem(IDC_NAME);
  Log own;
  // Returning true consumes a message and false lets it go on to the dialog's map. That is why
  // EN_CHANGE is missing from the dialog's log below while EN_KILLFOCUS still appears there. The
  // edit already has the focus from Create, so typing adds no focus notice.
  name->SetHandler([&](DialogMessage& m, intptr_t& result) {
    own.push_back(std::to_string(m.message) + " " + std::to_string(m.code));
    result = 0;
    return m.message == WM_COMMAND && m.code == EN_CHANGE;  // takes EN_CHANGE only
  });
  DialogInput input(dialog);
  dialog.log.clear();
  ASSERT_TRUE(input.EnterText(IDC_NAME, u"abc"));
  ASSERT_TRUE(input.Focus(IDC_WORD));
  EXPECT_EQ(own, (Log{"273 768", "273 512", "8 0"}));  // EN_CHANGE, EN_KILLFOCUS, then WM_KILLFOCUS
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001", "CBN_SETFOCUS 1021"}));
}

TEST(DialogMessages, TimersDeliverWmTimerUntilKilledOrTheWindowGoes) {
  // Time moves only through Advance, so due times are exact and the test needs no waiting;
  // RunPending then delivers what has come due.
  platform::FakeClock clock;
  platform::ScopedClock scoped(clock);
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  dialog.log.clear();
  ASSERT_TRUE(dialog.SetTimer(3, 100));
  ASSERT_TRUE(dialog.SetTimer(4, 250));
  clock.Advance(100);
  loop.RunPending();
  // At 100 ms only timer 3 is due. It is killed before the clock reaches 250, where timer 4 fires
  // for the first time.
  EXPECT_EQ(dialog.log, (Log{"WM_TIMER 3"}));
  EXPECT_TRUE(dialog.KillTimer(3));
  EXPECT_FALSE(dialog.KillTimer(3));
  clock.Advance(150);
  loop.RunPending();
  EXPECT_EQ(dialog.log.back(), "WM_TIMER 4");
  dialog.DestroyWindow();
  // Taken after DestroyWindow, so its own WM_DESTROY entry is counted and only a late timer could
  // make the log grow.
  const size_t before = dialog.log.size();
  clock.Advance(1000);
  loop.RunPending();
  EXPECT_EQ(dialog.log.size(), before);
  // Without a window there is nothing to attach a timer to, so SetTimer fails.
  EXPECT_FALSE(dialog.SetTimer(5, 10));
}

// The test's own thread plays the worker. The dialog is made, run and destroyed on the UI thread,
// and the worker reaches it through the window handle and the loop.
TEST(DialogMessages, AWorkersSendMessageRunsOnTheUiThreadDuringTheModalRun) {
  UiThread ui;
  std::unique_ptr<AllControlsDialog> dialog;
  std::thread::id uiThread;
  // Written by onInit on the UI thread and polled by the worker, hence atomic; a nonzero value
  // means that the window exists and can be addressed.
  std::atomic<WindowHandle> handle{0};
  ui.Loop().Send([&] {
    uiThread = std::this_thread::get_id();
    dialog = std::make_unique<AllControlsDialog>(ui.Loop());
    dialog->SetLanguage(DialogLanguage::English);
    dialog->AddMessageMap({
        ON_MESSAGE(WM_USER + 5,
                   [&](uintptr_t w, intptr_t l) -> intptr_t {
                     EXPECT_EQ(std::this_thread::get_id(), uiThread);
                     dialog->SetDlgItemText(IDC_NAME, u"from worker");
                     return static_cast<intptr_t>(w) + l;
                   }),
        ON_MESSAGE(WM_USER + 6, [&](uintptr_t w, intptr_t) -> intptr_t {
          dialog->EndDialog(static_cast<int>(w));
          return 0;
        }),
    });
    dialog->onInit = [&](AllControlsDialog& d) { handle = d.GetSafeHwnd(); };
  });
  std::promise<intptr_t> result;
  // Post, not Send: Send waits for its task, and DoModal returns only after the worker's later
  // message ends the dialog, so the worker would wait forever.
  ui.Loop().Post([&] { result.set_value(dialog->DoModal()); });
  while (handle == 0) std::this_thread::yield();

  // SendMessage waits for the handler's answer, 7 + 8 = 15, so the text set by the handler is in
  // place when the next block reads it.
  EXPECT_EQ(ui.Loop().SendMessage(handle, WM_USER + 5, 7, 8), 15);
  {
    std::lock_guard<ModelLock> guard(dialog->Lock());  // a worker reads under the model lock
    EXPECT_EQ(dialog->GetDlgItemText(IDC_NAME), u"from worker");
  }
  EXPECT_TRUE(ui.Loop().PostMessage(handle, WM_USER + 6, 9));
  // Waiting on the future makes sure that DoModal has returned, and with it that the window is
  // destroyed, before the stale handle is tried.
  EXPECT_EQ(result.get_future().get(), 9);
  EXPECT_FALSE(ui.Loop().PostMessage(handle, WM_USER + 6, 9));  // the window is gone
  EXPECT_EQ(ui.Loop().SendMessage(handle, WM_USER + 5, 1, 1), 0);
  // The dialog is deleted on the thread that owns it, while the loop is still running.
  ui.Loop().Send([&] { dialog.reset(); });
}

// --- the thread rule ---

TEST(DialogThreads, ChangesOffTheUiThreadAndUnlockedReadsAreReported) {
  std::mutex lock;
  Log breaches;
  // The hook is called on the thread that breaks the rule, here the worker, so the list it fills
  // is locked.
  ScopedThreadRuleHook hook([&](std::string_view what) {
    std::lock_guard<std::mutex> guard(lock);
    breaches.emplace_back(what);
  });
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  DialogControl* label = dialog.GetDlgItem(IDC_NAME_LABEL);
  std::thread worker([&] {
    label->SetWindowText(u"changed by a worker");
    label->GetWindowText();
    std::lock_guard<ModelLock> guard(dialog.Lock());
    label->GetWindowText();  // a locked read is fine
  });
  // The join has to come before the comparison, which reads the list without the lock. Three calls
  // give two reports: the write, and the read without the model lock.
  worker.join();
  EXPECT_EQ(breaches, (Log{"SetWindowText off the UI thread",
                           "GetWindowText read off the UI thread without the model lock"}));
}

// --- the input block and the observer ---

TEST(DialogInputBlock, MouseInputAndTheCloseBoxAreDiscardedWhileBlocked) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  DialogInput input(dialog);
  dialog.log.clear();
  {
    // The block lasts as long as this object, so the click after the scope is taken again.
    ScopedMouseBlock block(loop);
    EXPECT_FALSE(input.Click(IDC_APPLY));
    EXPECT_FALSE(input.SelectItem(IDC_ALIGN, 1));
    EXPECT_FALSE(input.Close());
    EXPECT_TRUE(input.EnterText(IDC_NAME, u"typed"));  // the keyboard is not blocked
  }
  // The edit had the focus since Create, so typing logs EN_CHANGE alone, and the discarded clicks
  // leave no trace.
  EXPECT_EQ(dialog.log, (Log{"EN_CHANGE 1001"}));
  EXPECT_EQ(dialog.GetDlgItemAs<ComboBoxControl>(IDC_ALIGN)->GetCurSel(), -1);
  EXPECT_TRUE(input.Click(IDC_APPLY));
}

TEST(DialogInputBlock, DisabledAndHiddenControlsTakeNoInput) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  DialogInput input(dialog);
  // Cleared before the controls are changed, because hiding the focused edit logs an entry that is
  // checked below.
  dialog.log.clear();
  dialog.GetDlgItem(IDC_APPLY)->EnableWindow(false);
  dialog.GetDlgItem(IDC_NAME)->ShowWindow(SW_HIDE);
  EXPECT_FALSE(input.Click(IDC_APPLY));
  EXPECT_FALSE(input.EnterText(IDC_NAME, u"x"));
  EXPECT_FALSE(input.Click(IDC_MODE_GROUP));
  EXPECT_FALSE(input.Click(IDC_NAME_LABEL));  // a static without "notify"
  EXPECT_EQ(dialog.GetFocus(), nullptr);      // the hidden edit gave up the focus
  EXPECT_EQ(dialog.log, (Log{"EN_KILLFOCUS 1001"}));
  dialog.GetDlgItem(IDCANCEL)->EnableWindow(false);
  EXPECT_FALSE(input.PressEscape());
  EXPECT_TRUE(input.Close());  // the close box follows the Cancel button: nothing happens
  EXPECT_EQ(dialog.log.back(), "EN_KILLFOCUS 1001");
}

TEST(DialogObserver, TheHostIsToldOfEveryChange) {
  PlainUiLoop loop;
  RecordingHost host;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  // Drops what creating the dialog reported, so the list below holds only the changes made here,
  // in call order. Showing the window goes to events and not to this list.
  host.changed.clear();
  dialog.SetDlgItemText(IDC_NAME_LABEL, u"Job:");
  dialog.GetDlgItemAs<ProgressControl>(IDC_PROGRESS)->SetPos(40);
  dialog.CheckDlgButton(IDC_HEATER, BST_CHECKED);
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(host.changed, (std::vector<int>{IDC_NAME_LABEL, IDC_PROGRESS, IDC_HEATER}));
  EXPECT_EQ(host.events, (Log{"created 9000", "dialog shown"}));
  dialog.DestroyWindow();
  EXPECT_EQ(host.events.back(), "destroyed 9000");
}

}  // namespace
