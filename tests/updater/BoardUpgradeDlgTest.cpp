// The upgrade dialog: its controls, the refusal while printing, the dispatch on the file name,
// and a dialog that cannot be closed while its worker runs.
#include <gtest/gtest.h>

#include <future>

#include "common/FileIO.h"
#include "platform/os/Files.h"
#include "platform/ui/DialogComboBox.h"
#include "tests/common/LangModeGuard.h"
#include "tests/updater/PackageFixture.h"
#include "tests/updater/UpgradeDialogFixture.h"

namespace {

using Dlg = CBoardUpgradeDlg;

// A filter literal with its embedded zeros, without the literal's own terminator.
template <size_t N>
std::u16string Pairs(const char16_t (&text)[N])
{
    // N counts the terminator, so the literal u"a\0b\0" has N = 5 and gives four characters. The
    // length is passed explicitly because a string made from the pointer alone would end at the
    // first embedded zero.
    return std::u16string(text, N - 1);
}

TEST_F(UpgradeDialogTest, OneBoardHidesTheComboAndSetMacIsNeverShown)
{
    LangModeGuard english(true);
    Open();
    EXPECT_FALSE(Visible(Dlg::IDC_BOARD_COMBO));
    EXPECT_FALSE(Visible(Dlg::IDC_COMBO_LABEL));
    EXPECT_FALSE(Visible(Dlg::IDC_SET_MAC));
    EXPECT_TRUE(StartEnabled());
    // Browsing a firmware package keeps it hidden with one board.
    files_.Answer(platform::Utf8ToUtf16(Exe("fw.dat")));
    ASSERT_TRUE(Click(Dlg::IDC_BROWSE));
    EXPECT_FALSE(Visible(Dlg::IDC_BOARD_COMBO));
    // Only the name is shown here, without the folder that was part of the answer.
    EXPECT_EQ(dialog_->SelectedFileName(), "fw.dat");
    ASSERT_EQ(files_.Shown().size(), 1u);
    EXPECT_EQ(files_.Shown()[0].filter, Pairs(u"DAT;SAT;WFM;WAT(*.dat;*.sat;*.wfm;*.wat)\0*.dat;*.sat;*.wfm;*.wat\0"));
}

TEST_F(UpgradeDialogTest, TwoBoardsShowTheComboUnlessAWaveformIsChosen)
{
    LangModeGuard english(true);
    Open(DefaultConfig(), 2);
    EXPECT_TRUE(Visible(Dlg::IDC_BOARD_COMBO));
    // The combo is read on the dialog's own thread and the results come back by value, so no
    // control is touched from the test's thread.
    const auto items = OnUi([&] {
        auto* combo = dialog_->GetDlgItemAs<platform::ui::ComboBoxControl>(Dlg::IDC_BOARD_COMBO);
        return std::make_pair(combo->GetCount(), platform::Utf16ToUtf8(combo->GetLBText(1)));
    });
    EXPECT_EQ(items.first, 2);
    // Index 1 is the second entry, so the entries are numbered from 1 in their texts.
    EXPECT_EQ(items.second, "System2");
    files_.Answer(platform::Utf8ToUtf16(Exe("a.wfm")));
    ASSERT_TRUE(Click(Dlg::IDC_BROWSE));
    EXPECT_FALSE(Visible(Dlg::IDC_BOARD_COMBO));
    // Choosing a firmware file after a waveform brings the combo back, so its visibility follows
    // the latest choice and is not lost for good.
    files_.Answer(platform::Utf8ToUtf16(Exe("b.dat")));
    ASSERT_TRUE(Click(Dlg::IDC_BROWSE));
    EXPECT_TRUE(Visible(Dlg::IDC_BOARD_COMBO));
}

TEST_F(UpgradeDialogTest, PrintingRefusesAndStartsNothing)
{
    LangModeGuard english(true);
    Open();
    // Set after Open, so the refusal has to come from a check made at the click and not when the
    // dialog is opened.
    printing_ = true;
    SetPath(Exe("fw.dat"));
    ASSERT_TRUE(Click(Dlg::IDC_START));
    const auto shown = script_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(platform::Utf16ToUtf8(shown[0].box.text), "Cannot upgrade during printing!");
    EXPECT_EQ(platform::Utf16ToUtf8(shown[0].box.caption), "upgrade failure");
    EXPECT_EQ(shown[0].box.flags, platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST);
    // A refusal leaves the dialog as it was: start enabled, no worker and no status text, so the
    // operator can try again after the print.
    EXPECT_TRUE(StartEnabled());
    EXPECT_FALSE(OnUi([&] { return dialog_->IsBusy(); }));
    EXPECT_EQ(Status(), "");
}

TEST_F(UpgradeDialogTest, WaveformFileWhileABoardCannotTakeWaveformsStartsNothing)
{
    BoardSimConfig config = DefaultConfig();
    config.headerType = 8;  // two heads, no waveform writes
    Open(config);
    EXPECT_FALSE(dialog_->AllBoardsTakeWaveforms());
    SetPath(Exe("y.wfm"));
    // The click is accepted but nothing follows: no worker, no status and no count of unverified
    // waveforms.
    ASSERT_TRUE(Click(Dlg::IDC_START));
    EXPECT_TRUE(StartEnabled());
    EXPECT_FALSE(OnUi([&] { return dialog_->IsBusy(); }));
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(wavesUnverified_, 0);
    // The browse filter leaves waveforms out.
    files_.Answer(std::nullopt);
    ASSERT_TRUE(Click(Dlg::IDC_BROWSE));
    EXPECT_EQ(files_.Shown().back().filter, Pairs(u"DAT;SAT;(*.dat;*.sat)\0*.dat;*.sat\0"));
}

// Each path goes the way its first matching text says; every route ends with the start button
// enabled and the program still running.
TEST_F(UpgradeDialogTest, DispatchOnTheFileName)
{
    LangModeGuard english(true);
    Open();
    // A folder whose name contains ".sat", to show that the text is looked for in the whole path
    // and not just in the extension.
    ASSERT_TRUE(platform::MakeDirs(Exe("x.sat")));
    // One byte is enough for the file to exist while being no zip archive.
    ASSERT_TRUE(WriteBinaryFile(Exe("a.sat.dat"), "\x0a", 1));
    ASSERT_TRUE(WriteBinaryFile(Exe("x.sat/fw.dat"), "\x0a", 1));
    // A real package under a name in capitals: the search is case-sensitive, so "A.SAT" does not
    // match ".sat" and takes the firmware way.
    ASSERT_TRUE(MakePackage("tree", Exe("A.SAT")));
    struct Case {
        std::string name;
        std::string status;
        // An empty text means that the case must not show a message box at all.
        std::string box;
    };
    // The statuses tell the routes apart: the software route ends in "upgrade failed" without a
    // box, the firmware route in a text of its own, and the last two add a box.
    const Case cases[] = {
        {"a.sat.dat", "upgrade failed", ""},         // software: no zip
        {"x.sat/fw.dat", "upgrade failed", ""},      // software: ".sat" in a folder name
        {"fw.dat", "File path error!", ""},          // firmware: no such file
        {"A.SAT", "Upgrade package error", ""},      // firmware: a zip is no firmware header
        {"x.wat", "upgrade failed", "Wat file error!"},
        {"y.wfm", "upgrade failed", "Waveform upgrade failed, please upgrade again!"},
    };
    int exits = 0;
    // While this hook lives, a request to end the program is counted, so the test can prove that
    // no route makes one.
    platform::ScopedExitHook hook([&](int) { ++exits; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Message boxes add up over the cases, so each case compares with the count from before
        // its own start.
        const size_t boxesBefore = BoxTexts().size();
        SetPath(Exe(c.name));
        StartAndWait();
        EXPECT_EQ(Status(), c.status);
        EXPECT_TRUE(StartEnabled());
        const auto boxes = BoxTexts();
        if (c.box.empty()) {
            EXPECT_EQ(boxes.size(), boxesBefore);
        } else {
            ASSERT_GT(boxes.size(), boxesBefore);
            EXPECT_EQ(boxes.back(), c.box);
        }
    }
    EXPECT_EQ(exits, 0);
    // These counters are totals over all six cases: no route got as far as the close steps, and
    // exactly one reported unverified waveforms.
    EXPECT_EQ(closeSteps_, 0);
    EXPECT_EQ(wavesUnverified_, 1);
    EXPECT_EQ(rechecks_, 1);
    EXPECT_FALSE(platform::IsDirectory(Exe("new")));
}

// Holds the upgrade worker at its close steps until the test releases it, which gives a steady
// busy state to examine.
class BlockedUpgradeDialogTest : public UpgradeDialogTest {
protected:
    void Bind(BoardUpgradeBindings& b) override
    {
        // A promise hands out its future only once and a second get_future throws, so a test on
        // this fixture can run these steps a single time.
        b.software.closeSteps = [this] { release_.get_future().wait(); };
    }
    std::promise<void> release_;
};

TEST_F(BlockedUpgradeDialogTest, EscAndTheCloseBoxDoNothingWhileBusy)
{
    LangModeGuard english(true);
    Open();
    ASSERT_TRUE(MakePackage("tree", Exe("p.sat")));
    SetPath(Exe("p.sat"));
    ASSERT_TRUE(Click(Dlg::IDC_START));
    // The success text appears before the close steps finish, so seeing it means the package was
    // handled and the worker is at, or about to reach, the point where it is held.
    ASSERT_TRUE(simlink::Eventually([&] { return Status() == "upgrade success"; }));
    EXPECT_TRUE(OnUi([&] { return dialog_->IsBusy(); }));
    EXPECT_TRUE(OnUi([&] { return dialog_->HasWaitCursor(); }));
    OnUi([&] { return platform::ui::DialogInput(*dialog_).PressEscape(); });
    OnUi([&] { return platform::ui::DialogInput(*dialog_).Close(); });
    EXPECT_TRUE(OnUi([&] { return dialog_->GetSafeHwnd() != 0 && dialog_->IsWindowVisible(); }));
    // Click reports false when the input is not delivered, so the browse dialog is never asked
    // for.
    EXPECT_FALSE(Click(Dlg::IDC_BROWSE));  // mouse input is blocked
    // value_or turns "no colour" into 0, which makes a missing answer fail the comparison instead
    // of reading an empty optional.
    EXPECT_EQ(OnUi([&] { return dialog_->OnCtlColor(Dlg::IDC_STATUS).value_or(0); }), Dlg::kRedText);

    // Must come before the wait below; the worker cannot finish until the promise is set, and the
    // wait would run to its limit.
    release_.set_value();
    ASSERT_TRUE(dialog_->WaitForWorkers(60000));
    // The busy state can outlast the worker by a moment, so it is polled on the dialog's thread
    // and not checked once.
    ASSERT_TRUE(simlink::Eventually([&] { return !OnUi([&] { return dialog_->IsBusy(); }); }));
    EXPECT_EQ(Status(), "upgrade failed");  // the update tool could not start: the program stays
    EXPECT_TRUE(StartEnabled());
    EXPECT_FALSE(OnUi([&] { return dialog_->HasWaitCursor(); }));
    // The same key that did nothing above now closes the dialog, so the block was tied to the busy
    // state.
    OnUi([&] { return platform::ui::DialogInput(*dialog_).PressEscape(); });
    EXPECT_FALSE(OnUi([&] { return dialog_->IsWindowVisible(); }));
}

TEST_F(UpgradeDialogTest, OnlyTheSuccessTextOfTheCurrentLanguageIsRed)
{
    Open();
    struct Case {
        bool english;
        const char* text;
        bool red;
    };
    // Each success text is tried in both languages: it is red only in its own, and a failure text
    // is not red.
    const Case cases[] = {{true, "upgrade success", true}, {true, "升级成功", false},
                          {false, "升级成功", true},       {false, "upgrade success", false},
                          {true, "upgrade failed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so the mode is in force when the colour is asked for and is
        // restored before the next case.
        LangModeGuard mode(c.english);
        // Text and colour are handled in one call on the dialog's thread, so nothing can change
        // the status in between.
        const bool red = OnUi([&] {
            dialog_->SetDlgItemText(Dlg::IDC_STATUS, platform::Utf8ToUtf16(c.text));
            return dialog_->OnCtlColor(Dlg::IDC_STATUS).has_value();
        });
        EXPECT_EQ(red, c.red);
    }
    // The rule belongs to the status text alone; the path field gets no colour of its own.
    EXPECT_FALSE(OnUi([&] { return dialog_->OnCtlColor(Dlg::IDC_PATH).has_value(); }));
}

}  // namespace
