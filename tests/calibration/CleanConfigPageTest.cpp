// The cleaning procedure page on a headless loop: copy and paste between procedures, the emptying
// question, adding a step through the chooser and its editor, moves at the ends, the step list
// following every selection change, and the requests of Run, OK, Load and Save.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include "boardlink/store/MessageSet.h"
#include "calibration/CCleanConfigWnd.h"
#include "calibration/CleanInkSuctionConfig.h"
#include "calibration/CleanStepsTypeSelect.h"
#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/DialogReportList.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/MainDialogRequests.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;
using Page = CCleanConfigWnd;
using Request = std::tuple<uint32_t, uintptr_t, intptr_t>;

// The tests press the buttons of a CCleanConfigWnd that works directly on a table owned by the
// fixture. Results are read in three places: the table itself, the page's list controls, and the
// messages this recorder collects as the page's owner window. Message boxes are answered from a
// script that must be filled before the click that raises them. Modal dialogs are met by actions
// posted to the loop beforehand, because the click does not return until the dialog has ended.
class Recorder : public MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        seen.emplace_back(message, wParam, lParam);
        return 0;
    }
    std::vector<Request> seen;
};

// The seconds double as the step's identity in the checks, so they differ between steps; they must
// fit in 0 to 255, as the cast drops anything above.
CleanStep Wait(int seconds) {
    CleanStep step;
    step.stepType = kCleanSleep;
    step.sleepSeconds = uint8_t(seconds);
    step.stepName = GetCleanStepName(kCleanSleep, true);
    return step;
}

class CleanConfigPageTest : public testing::Test {
protected:
    void SetUp() override {
        messages_ = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
        prompts_ = std::make_unique<UiPrompts>(loop_, script_);
        owner_ = loop_.RegisterWindow(&recorder_);
        // Six procedures, of which 2 holds waits of 1 and 2 seconds, 4 holds one of 9 seconds, and
        // the others are empty.
        table_.resize(6);
        table_[2] = {Wait(1), Wait(2)};
        table_[4] = {Wait(9)};
        page_ = std::make_unique<Page>(loop_, prompts_.get(), 4);
        // The page gets the table's address and edits it in place, so table_ must outlive the
        // page.
        page_->SetTable(&table_);
        page_->SetLanguage(DialogLanguage::English);
        page_->SetOwnerWindow(owner_);
        page_->BindMessages(messages_->GetCodec(), messages_->GetMap());
        // Created only after the table, language, owner and message codec are set, so the dialog
        // is built with all of them in place.
        ASSERT_TRUE(page_->Create());
        page_->ShowWindow(SW_SHOW);
    }
    // The page goes first, while the owner window it sends its requests to is still registered.
    void TearDown() override {
        page_->DestroyWindow();
        page_.reset();
        loop_.UnregisterWindow(owner_);
    }
    ReportListControl* List(int id) { return page_->GetDlgItemAs<ReportListControl>(id); }
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    void Choose(int procedure) { ASSERT_TRUE(DialogInput(*page_).SelectItem(Page::IDC_PROCEDURES, procedure)); }
    void Click(int id) { ASSERT_TRUE(DialogInput(*page_).Click(id)); }
    std::vector<int> Seconds(int procedure) const {
        std::vector<int> out;
        for (const CleanStep& s : table_[size_t(procedure)]) out.push_back(s.sleepSeconds);
        return out;
    }
    // The dialog of the template, once the page runs it modally, meets `act`.
    void WhenModal(int templateId, std::function<void(Dialog&)> act, int tries = 50) {
        // Call this before the click that opens the dialog. The posted task runs inside the modal
        // loop, and if the dialog is not there yet it posts itself again with one try less: 50
        // tries give up to 51 looks before the failure is reported.
        loop_.Post([this, templateId, act, tries] {
            // Looks for a child that is created, modal and of the wanted template. The return
            // right after `act` matters, since `act` may close the dialog and change the list
            // being walked.
            for (Dialog* child : page_->GetChildDialogs())
                if (child->GetSafeHwnd() != 0 && child->IsModal() && child->GetTemplateId() == templateId)
                    return act(*child);
            if (tries > 0) return WhenModal(templateId, act, tries - 1);
            ADD_FAILURE() << "no modal dialog " << templateId;
        });
    }

    // Members are destroyed in reverse order, so the loop and the script, which prompts_ is built
    // on, outlast it, and the table outlasts the page.
    PlainUiLoop loop_;
    ScriptedPrompts script_;
    std::unique_ptr<UiPrompts> prompts_;
    std::unique_ptr<MessageSet> messages_;
    Recorder recorder_;
    WindowHandle owner_ = 0;
    CleanProcedureTable table_;
    std::unique_ptr<Page> page_;
};

TEST_F(CleanConfigPageTest, PasteRightAfterOpeningAsksBeforeEmptying) {
    Choose(2);
    // Nothing has been copied yet, so pasting means emptying the procedure, and the page asks
    // first.
    script_.AnswerMessageBox(IDCANCEL);
    Click(Page::IDC_PASTE);
    EXPECT_EQ(Seconds(2), (std::vector<int>{1, 2})) << "Cancel keeps the steps";
    script_.AnswerMessageBox(IDOK);
    Click(Page::IDC_PASTE);
    EXPECT_TRUE(table_[2].empty());
    EXPECT_EQ(List(Page::IDC_STEPS)->GetItemCount(), 0);
    ASSERT_EQ(script_.Shown().size(), 2u);
    EXPECT_EQ(script_.Shown()[0].box.text, u"Empty the current options cleaning steps?");
    EXPECT_EQ(script_.Shown()[0].box.caption, u"Warning");
}

TEST_F(CleanConfigPageTest, CopyServesOnePasteAndPastingOntoItselfChangesNothing) {
    Choose(2);
    Click(Page::IDC_COPY);
    Choose(4);
    Click(Page::IDC_PASTE);
    // The pasted steps replace the 9-second wait rather than being added to it.
    EXPECT_EQ(Seconds(4), (std::vector<int>{1, 2}));
    EXPECT_EQ(List(Page::IDC_STEPS)->GetItemCount(), 2);
    EXPECT_TRUE(script_.Shown().empty());
    // The first paste used up the copy, so this one would empty procedure 4 and asks again; Cancel
    // keeps its steps.
    script_.AnswerMessageBox(IDCANCEL);
    Click(Page::IDC_PASTE);
    EXPECT_EQ(script_.Shown().size(), 1u) << "the second paste asks";

    Choose(2);
    Click(Page::IDC_COPY);
    // Source and target are the same procedure: its steps must be neither lost nor doubled, and
    // the box count stays at 1.
    Click(Page::IDC_PASTE);
    EXPECT_EQ(Seconds(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(script_.Shown().size(), 1u);
}

TEST_F(CleanConfigPageTest, KeyboardMoveInTheProcedureListShowsThatProceduresSteps) {
    ReportListControl* procedures = List(Page::IDC_PROCEDURES);
    // What the arrow key does to the list: the next row selected and focused.
    procedures->SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The state was set on the list control itself, so the page can only have learned of the move
    // from the list's own notification.
    EXPECT_EQ(page_->GetCurrentProcedure(), 4);
    ASSERT_EQ(List(Page::IDC_STEPS)->GetItemCount(), 1);
    EXPECT_EQ(List(Page::IDC_STEPS)->GetItemText(0, 0), u"Sleep");
}

TEST_F(CleanConfigPageTest, AddSuckInkThenCancelKeepsAStepWithNoPumps) {
    Choose(1);
    WhenModal(CCleanStepsTypeSelect::kTemplateId, [this](Dialog& chooser) {
        DialogInput input(chooser);
        input.SelectItem(CCleanStepsTypeSelect::IDC_TYPE, 7);  // "Suck Ink"
        // Registered before OK is pressed, because that press opens the editor and does not return
        // until it has closed.
        WhenModal(CCleanInkSuctionConfig::kTemplateId, [](Dialog& editor) { DialogInput(editor).Click(IDCANCEL); });
        input.Click(IDOK);
    });
    Click(Page::IDC_ADD);
    // The step is added by the chooser's OK, so cancelling the editor leaves it in place with its
    // pump masks and suction time at zero.
    ASSERT_EQ(table_[1].size(), 1u);
    EXPECT_EQ(table_[1][0].stepType, kCleanSuckInk);
    EXPECT_EQ(table_[1][0].pumpMask, (std::array<uint16_t, 4>{}));
    EXPECT_EQ(table_[1][0].suctionSeconds, 0.0);
    EXPECT_EQ(table_[1][0].procedureIndex, 1);
    ASSERT_EQ(List(Page::IDC_STEPS)->GetItemCount(), 1);
    EXPECT_EQ(List(Page::IDC_STEPS)->GetItemText(0, 0), u"Suck Ink");
    EXPECT_FALSE(List(Page::IDC_STEPS)->GetItemText(0, 1).empty());

    WhenModal(CCleanStepsTypeSelect::kTemplateId, [](Dialog& chooser) { DialogInput(chooser).Click(IDCANCEL); });
    Click(Page::IDC_ADD);
    EXPECT_EQ(table_[1].size(), 1u) << "a cancelled chooser adds nothing";
}

TEST_F(CleanConfigPageTest, MovesAtTheEndsDoNothingAndInsideSwap) {
    Choose(2);
    ReportListControl* steps = List(Page::IDC_STEPS);
    ASSERT_TRUE(DialogInput(*page_).SelectItem(Page::IDC_STEPS, 0));
    Click(Page::IDC_UP);
    EXPECT_EQ(Seconds(2), (std::vector<int>{1, 2}));
    ASSERT_TRUE(DialogInput(*page_).SelectItem(Page::IDC_STEPS, 1));
    Click(Page::IDC_DOWN);
    EXPECT_EQ(Seconds(2), (std::vector<int>{1, 2}));
    // Row 1 is still marked, so {1, 2} becomes {2, 1} and the mark follows the step to row 0.
    Click(Page::IDC_UP);
    EXPECT_EQ(Seconds(2), (std::vector<int>{2, 1}));
    EXPECT_EQ(steps->GetSelectionMark(), 0) << "the moved step stays marked";
    // Removes the marked row 0, which now holds the 2-second wait, leaving {1}.
    Click(Page::IDC_REMOVE);
    EXPECT_EQ(Seconds(2), (std::vector<int>{1}));
}

TEST_F(CleanConfigPageTest, RunSendsTheMarkedStepAndOkPostsTheTableFromAWorker) {
    Choose(4);
    ASSERT_TRUE(DialogInput(*page_).SelectItem(Page::IDC_STEPS, 0));
    recorder_.seen.clear();
    Click(Page::IDC_RUN);
    ASSERT_FALSE(recorder_.seen.empty());
    // The parameter is the address of the step inside table_, not of a copy, so it holds only
    // while that procedure's vector is not resized.
    EXPECT_EQ(recorder_.seen[0], (Request{request::kCleanStep, reinterpret_cast<uintptr_t>(&table_[4][0]), 0}));
    recorder_.seen.clear();
    Click(IDOK);
    // The table message comes from a worker thread, so the loop is pumped until it arrives, for at
    // most 200 rounds of 5 ms, about one second.
    for (int i = 0; i < 200 && recorder_.seen.empty(); ++i) {
        loop_.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(recorder_.seen, (std::vector<Request>{{request::kCleanTableSave, reinterpret_cast<uintptr_t>(&table_), 0}}));
    recorder_.seen.clear();
    Click(Page::IDC_LOAD);
    Click(Page::IDC_SAVE);
    // Load and Save are recorded by the time their clicks return, so no pumping is needed here.
    EXPECT_EQ(recorder_.seen, (std::vector<Request>{{request::kImportCin, 0, 0}, {request::kExportCin, 0, 0}}));
}

}  // namespace
