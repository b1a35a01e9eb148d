// The nozzle discard page: its row list, the check boxes that follow the chosen row, the timer
// that folds clicks into one save, "Print" and "Empty".
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/NozzleDiscardDlg.h"
#include "shell/ShellPrompts.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using D = CNozzleDiscardDlg;

class NozzlePage : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // The prompts belong to the fixture, so they are installed after the base set-up and taken
        // out again before the base tear-down.
        shell::SetShellPrompts(prompts_.get());
    }
    void TearDown() override {
        shell::SetShellPrompts(nullptr);
        WizardTest::TearDown();
    }
    std::unique_ptr<D> Open(int heads) {
        auto dlg = std::make_unique<D>(loop_, heads);
        Bind(*dlg, DialogLanguage::English);
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    // Nozzles count from 1, so their boxes start at id 50001, while the flags in the file count
    // from 0: nozzle 5 is entry 4.
    ButtonControl* Check(D& d, int nozzle) { return d.GetDlgItemAs<ButtonControl>(50000 + nozzle); }
    Json::Value File() const {
        std::ifstream in(Exe("NozzleDis.json"), std::ios::binary);
        Json::Value root;
        Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr);
        return root;
    }
};

TEST_F(NozzlePage, RowsOfTwoHeadsAndBoxesDisabledUntilARowIsChosen) {
    auto dlg = Open(2);
    auto* list = dlg->GetDlgItemAs<ComboBoxControl>(D::IDC_ROW);
    // Four colours, two heads and two rows a head give 4 * 2 * 2 = 16 entries; with one head there
    // are 8.
    ASSERT_EQ(list->GetCount(), 16);
    EXPECT_EQ(list->GetCurSel(), -1);
    ASSERT_NE(Check(*dlg, 400), nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(50400), u"S400");
    DialogInput input(*dlg);
    EXPECT_FALSE(input.Click(50001));
    EXPECT_FALSE(Check(*dlg, 1)->IsWindowEnabled());
    ASSERT_TRUE(input.SelectItem(D::IDC_ROW, 1));  // Y1-2
    EXPECT_TRUE(Check(*dlg, 1)->IsWindowEnabled());
    ASSERT_TRUE(input.Click(50001));
    // A click changes only the flag in memory. The timer starts the save, and WaitForSaves has to
    // follow before the file is read.
    Tick(D::kSaveMs);
    dlg->Flags().WaitForSaves();
    EXPECT_EQ(File()["Y1-2"][0].asInt(), 1);
    // The colour's table interleaves the two rows of a head: nozzle 1 of Y1-1 is entry 0 and
    // nozzle 1 of Y1-2 is entry 1.
    EXPECT_EQ(dlg->GetDiscardTable().at(u"Y")[1], 1);
    // Another row shows its own flags.
    ASSERT_TRUE(input.SelectItem(D::IDC_ROW, 0));
    EXPECT_EQ(Check(*dlg, 1)->GetCheck(), 0);
}

TEST_F(NozzlePage, TwoClicksBetweenTicksGiveOneSaveAndNoChange) {
    auto dlg = Open(1);
    DialogInput input(*dlg);
    ASSERT_TRUE(input.SelectItem(D::IDC_ROW, 2));  // M1-1
    ASSERT_TRUE(input.Click(50005));
    ASSERT_TRUE(input.Click(50005));
    Tick(D::kSaveMs);
    dlg->Flags().WaitForSaves();
    // A second interval passes with nothing new to save, so the count has to stay at 1.
    Tick(D::kSaveMs);
    dlg->Flags().WaitForSaves();
    EXPECT_EQ(dlg->Flags().SavesDone(), 1);
    EXPECT_EQ(File()["M1-1"][4].asInt(), 0);
}

TEST_F(NozzlePage, PrintSavesAtOnceThenAsksForThePattern) {
    auto dlg = Open(1);
    DialogInput input(*dlg);
    ASSERT_TRUE(input.SelectItem(D::IDC_ROW, 7));  // K1-2
    ASSERT_TRUE(input.Click(D::IDC_SELECT_ALL));
    ASSERT_TRUE(input.Click(D::IDC_PRINT));
    // No timer has run since the click, so the file can only come from Print itself. Entry 399 is
    // nozzle 400, the last of the row.
    EXPECT_EQ(File()["K1-2"][399].asInt(), 1);
    EXPECT_EQ(mainDialog_.Count(D::kPrintPatternRequest), 1u);
}

TEST_F(NozzlePage, EmptyAskedYesLeavesAZeroByteFileNoKeepsIt) {
    auto dlg = Open(1);
    DialogInput input(*dlg);
    ASSERT_TRUE(input.SelectItem(D::IDC_ROW, 0));
    ASSERT_TRUE(input.Click(D::IDC_SELECT_ALL));
    ASSERT_TRUE(input.Click(D::IDC_PRINT));
    // The answer is set before the click because the question is asked, and has to be answered,
    // while the click is being handled.
    script_.AnswerMessageBox(IDNO);
    ASSERT_TRUE(input.Click(D::IDC_EMPTY));
    EXPECT_GT(std::filesystem::file_size(Exe("NozzleDis.json")), 0u);
    EXPECT_EQ(Check(*dlg, 3)->GetCheck(), 1);
    script_.AnswerMessageBox(IDYES);
    ASSERT_TRUE(input.Click(D::IDC_EMPTY));
    EXPECT_EQ(std::filesystem::file_size(Exe("NozzleDis.json")), 0u);
    EXPECT_EQ(Check(*dlg, 3)->GetCheck(), 0);
    // Lets a save interval pass after emptying: a save still waiting from before would fill the
    // file again.
    Tick(D::kSaveMs);
    dlg->Flags().WaitForSaves();
    EXPECT_EQ(std::filesystem::file_size(Exe("NozzleDis.json")), 0u);
}

}  // namespace
}  // namespace wizard_test
