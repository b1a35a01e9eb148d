// The cleaning procedure page in the setup wizard of a main window over a simulated board, with the
// board's link cut and back, and Run of one step on the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardlink/cleaning/CleanStep.h"
#include "calibration/CCleanConfigWnd.h"
#include "calibration/CleanConfigPage.h"
#include "codec/Message.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "operations/settings/EepromQueueWriter.h"
#include "shell/COperationProgress.h"
#include "tests/calibration/CleanTableSteps.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;
using Page = CCleanConfigWnd;

class CleanPageOnBoard : public WizardOnWindowFixture {
protected:
    std::vector<uint8_t> BoardImage() override { return MainBoardImage(1); }
    void RegisterPages(WizardPageRegistry& registry) override { RegisterCleanConfigPage(registry); }

    // The start-up read of the names and the table, then the page open on procedure `procedure`.
    Page* OpenOn(int procedure, const std::function<void(CleanProcedureTable&)>& edit) {
        Page* page = nullptr;
        EXPECT_TRUE(ui_->Loop().Send([&] {
            window_->LoadCleanProcedureNames();
            window_->Cleaning().ReadCleaningConfig(false);
            edit(window_->GetCleanProcedureTable());
            host_->ShowConfigWnd(CConfigWnd::kCleanPage);
            page = dynamic_cast<Page*>(host_->Wizard()->GetPage(CConfigWnd::kCleanPage));
            if (page != nullptr) {
                EXPECT_TRUE(DialogInput(*page).SelectItem(Page::IDC_PROCEDURES, procedure));
            }
        }));
        return page;
    }
    bool Click(Page& page, int id) {
        bool clicked = false;
        EXPECT_TRUE(ui_->Loop().Send([&] { clicked = DialogInput(page).Click(id); }));
        return clicked;
    }
    // Prompts shown since `from`: message boxes whose text starts with `text` (the message display
    // pads it with blanks), or with an empty text every file prompt.
    int ShownSince(size_t from, const char* text) {
        int n = 0;
        ui_->Loop().Send([&] {
            const auto& shown = script_.Shown();
            const std::u16string wanted = platform::Utf8ToUtf16(text);
            for (size_t i = from; i < shown.size(); ++i)
                n += text[0] == 0 ? shown[i].kind != ShownPrompt::Kind::MessageBox
                                  : shown[i].box.text.rfind(wanted, 0) == 0;
        });
        return n;
    }
    size_t ShownCount() {
        size_t n = 0;
        ui_->Loop().Send([&] { n = script_.Shown().size(); });
        return n;
    }
    size_t QueuedBytes() {
        size_t pending = 0;
        ui_->Loop().Send([&] { pending = window_->GetEepromQueueSize(); });
        return pending;
    }
    int BoardByte(uint32_t address) const { return sims_[0]->EepromByte(address); }
    std::vector<uint8_t> ImageOfBoard() const {
        std::vector<uint8_t> image(kRawBufferSize);
        for (uint32_t a = 0; a < image.size(); ++a) image[a] = uint8_t(sims_[0]->EepromByte(a));
        return image;
    }
    bool NothingPending() {
        bool none = false;
        ui_->Loop().Send([&] { none = !window_->IsLinkLost() && window_->WriteQueue().PendingWrites().empty(); });
        return none;
    }
    void SetSilent(bool silent) {
        FaultPlan plan;
        plan.silent = silent;
        sims_[0]->SetFaults(plan);
    }
};

CleanStep SleepStep(uint8_t seconds) {
    CleanStep step;
    step.stepType = kCleanSleep;
    step.sleepSeconds = seconds;
    step.stepName = GetCleanStepName(kCleanSleep);
    return step;
}

TEST_F(CleanPageOnBoard, OkWithTheLinkLostReachesTheBoardOnceItIsBackAndLoadAndSaveWaitForIt) {
    // Procedure 0 becomes seven waits: its count is byte 1100.
    Page* page = OpenOn(0, [](CleanProcedureTable& table) { table[0].assign(7, SleepStep(42)); });
    ASSERT_NE(page, nullptr);
    ASSERT_NE(BoardByte(1100), 7);
    const size_t shownBefore = ShownCount();
    SetSilent(true);
    ASSERT_TRUE(Eventually([&] { return window_->IsLinkLost(); }));

    ASSERT_TRUE(Click(*page, IDOK));
    ASSERT_TRUE(Click(*page, Page::IDC_LOAD));
    ASSERT_TRUE(Click(*page, Page::IDC_SAVE));
    // The save is posted from a worker: it lands in the queue while the board is still cut off.
    ASSERT_TRUE(Eventually([&] { return QueuedBytes() > 0; }));
    EXPECT_NE(BoardByte(1100), 7) << "nothing reaches a silent board";

    SetSilent(false);
    EXPECT_TRUE(Eventually([&] { return BoardByte(1100) == 7; }, 60)) << "the queued table reaches the board";
    EXPECT_TRUE(Eventually([&] { return !window_->IsLinkLost() && QueuedBytes() == 0; }));
    EXPECT_EQ(ShownSince(shownBefore, ""), 0) << "\"Load\" and \"Save\" ask for no file while the link is lost";
    // The queue's link-lost notice (it shows a moment after it is given), and nothing else.
    EXPECT_TRUE(Eventually([&] { return ShownSince(shownBefore, EepromQueueWriter::kLinkLostTextZh) == 1; }));
    EXPECT_EQ(ShownCount() - shownBefore, 1u);
}

TEST_F(CleanPageOnBoard, ALinkLostDuringOkIsToldOnceAndTheWholeTableReachesTheBoardOnceItIsBack) {
    // Two procedures of sixty records run past the reserved bytes: the save writes two ranges.
    std::vector<std::vector<CleanStep>> expected;
    Page* page = OpenOn(0, [&](CleanProcedureTable& table) {
        table[0] = VariedSteps();
        table[1] = VariedSteps();
        expected.assign(table.begin(), table.end());
    });
    ASSERT_NE(page, nullptr);
    // The board takes the table's first whole block and falls silent on the second, which it never
    // acknowledges.
    const size_t shownBefore = ShownCount();
    FaultPlan cut;
    cut.silentAtEepromBlock = 2;
    sims_[0]->SetFaults(cut);
    ASSERT_TRUE(Click(*page, IDOK));
    ASSERT_TRUE(Eventually([&] { return sims_[0]->Faults().silent; })) << "the save never reached the board";
    ASSERT_TRUE(Eventually([&] { return window_->IsLinkLost(); }));
    // Told while the loss lasts, not only once it is over.
    EXPECT_TRUE(Eventually([&] { return ShownSince(shownBefore, EepromQueueWriter::kLinkLostTextZh) == 1; }));

    SetSilent(false);
    ASSERT_TRUE(Eventually([&] { return NothingPending(); }, 120));
    EXPECT_EQ(ShownSince(shownBefore, EepromQueueWriter::kLinkLostTextZh), 1);
    EXPECT_EQ(ShownCount() - shownBefore, 1u) << "one notice for the save, none per range";
    const Json::Value read = ReadCleanTable(ImageOfBoard(), Exe(), expected.size());
    ASSERT_EQ(read.size(), expected.size());
    for (size_t p = 0; p < expected.size(); ++p) ExpectSameSteps(read[Json::ArrayIndex(p)], expected[p], int(p));
}

TEST_F(CleanPageOnBoard, RunMovesTheBoardsMotorUnderAProgressWindow) {
    // The marked step: M4 up by 3000 pulses.
    Page* page = OpenOn(0, [](CleanProcedureTable& table) {
        CleanStep move;
        move.stepType = kCleanM4MoveUp;
        move.moveDistance = 3000;
        move.moveSpeed = 800;
        move.stepName = GetCleanStepName(kCleanM4MoveUp);
        table[0] = {SleepStep(1), move};
    });
    ASSERT_NE(page, nullptr);
    // The real handler, behind one that looks at the page while the step runs.
    MainDialogRequests real(*window_, MainDialogRequests::DialogSide{});
    std::vector<std::u16string> progressShown;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        requests_->Register(request::kCleanStep, [&](uintptr_t wParam, intptr_t lParam) -> intptr_t {
            for (Dialog* child : page->GetChildDialogs())
                if (dynamic_cast<COperationProgress*>(child) != nullptr && child->IsWindowVisible())
                    progressShown.push_back(child->GetWindowText());
            return real.Dispatch(request::kCleanStep, wParam, lParam);
        });
        EXPECT_TRUE(DialogInput(*page).SelectItem(Page::IDC_STEPS, 1));
    }));
    const double before = sims_[0]->MotorPosition(4);
    ASSERT_TRUE(Click(*page, Page::IDC_RUN));
    EXPECT_EQ(progressShown, (std::vector<std::u16string>{u"执行清洗步骤"}));
    EXPECT_TRUE(Eventually([&] { return sims_[0]->MotorPosition(4) - before == 3000 && !sims_[0]->MotorMoving(4); }));
    bool closed = false;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        closed = true;
        for (Dialog* child : page->GetChildDialogs())
            if (dynamic_cast<COperationProgress*>(child) != nullptr && child->IsWindowVisible()) closed = false;
    }));
    EXPECT_TRUE(closed) << "the progress window ends with the step";
}

}  // namespace
}  // namespace quenlotest
