// The I/O test page: drive words while a button is held, the suction pumps in both layouts, the
// group boxes, the vacuum guarded by the carriage's origin, and nothing left on when the wizard
// closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "common/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "settings/DevicePages.h"
#include "settings/PeripheralSuction.h"
#include "settings/PeripheralTestPage.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using Page = CPeripheralTestDlg;
// Turns a head number as printed on the page into its control ID: H(9) is kSuctionFirst + 8.
constexpr int H(int n) { return Page::kSuctionFirst + n - 1; }
constexpr int kC = Page::kVacuumFirst;

// Works the I/O test page alone, with requests to the main dialog recorded instead of sent to
// boards. Drive buttons act at once on press and release, whereas suction and vacuum boxes are
// only noticed by a poll, so a test clicks and then lets timer ticks pass. The setup puts the
// carriage exactly on the origin at 720 dpi and selects the pump layout with separate words per
// board; tests that need another state change it before opening the page.
class PeripheralPageTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        SetEeprom("m_x_resolution", 1);  // 720 dpi
        SetEeprom("origin_position", 2835);
        SetEeprom("m_v5", 0);
        SetPose(2835);
    }
    void SetPose(double pose) {
        board_.GetCodec()->setValue(board_.GetMessage(CMessageInfoBase::kBoardStateMessage), "Pose", pose);
    }
    // The page on `count` boards, shown, with the requests so far cleared.
    void Open(Page& page, size_t count, DialogLanguage language = DialogLanguage::English) {
        page.SetLanguage(language);
        std::vector<Cwinpcap*> boards;
        // Board 0 is the fixture's own and the rest come from others_, so count can be 3 at most.
        for (size_t i = 0; i < count; ++i) boards.push_back(i == 0 ? &board_ : &others_[i - 1]);
        page.SetBoards(boards);
        page.SetOwnerWindow(mainHandle_);
        page.BindMessages(messages_->GetCodec(), messages_->GetMap());
        ASSERT_TRUE(page.Create());
        page.ShowWindow(SW_SHOW);
        mainDialog_.requests.clear();
    }
    // Clicks the box and lets the poll find the changes, one per tick.
    void ClickAndPoll(Page& page, int id, int ticks = 1) {
        ASSERT_TRUE(DialogInput(page).Click(id));
        // The poll handles one changed box per tick, so a click that ticks eight boxes needs at
        // least eight ticks before all its requests are out.
        for (int i = 0; i < ticks; ++i) Tick(100);
    }
    std::vector<int> CheckedHeads(const Page& page) const {
        std::vector<int> heads;
        for (int n = 1; n <= 30; ++n)
            if (page.IsDlgButtonChecked(H(n)) == BST_CHECKED) heads.push_back(n);
        return heads;
    }
    Cwinpcap others_[2];
};

TEST_F(PeripheralPageTest, HoldingADriveButtonSwitchesOnlyItsBitUntilReleased) {
    struct Case {
        const char* text;
        uintptr_t word;
    };
    Page page(loop_, prompts_.get());
    Open(page, 1);
    // The three words cover bit 31, bit 0 and bit 8, so both ends of a 32-bit word are tested.
    for (const Case c : {Case{"J159.4", 0x80000000u}, Case{"J160.1", 0x1}, Case{"J20.1", 0x100}}) {
        int id = -1;
        // The button is found by its label, which ties the expected word to the printed text
        // instead of to a position in the table.
        for (int k = 0; k < Page::kDrives; ++k)
            if (std::string(Page::kDriveTexts[k]) == c.text) id = Page::kDriveFirst + k;
        ASSERT_EQ(page.GetDlgItemText(id), platform::Utf8ToUtf16(c.text));
        mainDialog_.requests.clear();
        DialogInput input(page);
        ASSERT_TRUE(input.OwnerInput(id, {OwnerInputKind::LButtonDown, 5, 5, MK_LBUTTON}));
        ASSERT_TRUE(input.OwnerInput(id, {OwnerInputKind::LButtonUp, 5, 5, 0}));
        // Pressing sends the button's bit and releasing sends 0, both to board 0, with nothing in
        // between.
        EXPECT_EQ(mainDialog_.requests, (std::vector<Request>{{request::kPeripheralDrive, c.word, 0},
                                                              {request::kPeripheralDrive, 0, 0}}))
            << c.text;
    }
    page.DestroyWindow();
}

TEST_F(PeripheralPageTest, SuctionWordsOfBothLayouts) {
    struct Case {
        const char* name;
        double v5;
        const char* singleFile;  // nullptr: none
        int head;
        std::vector<Request> sent;
    };
    // A request holds its kind, the word and the board. With separate words each change sends one
    // request per board: H9 is the first pump of board 1, bit 12, and H8 the last of board 0, bit
    // 11. In the single layout, chosen by the m_v5 field or by a file holding "1", board 0 alone
    // gets a word: H17 is bit 0 and H21 bit 28. A file holding "0" acts like no file.
    const std::vector<Case> cases{
        {"per board", 0, nullptr, 9,
         {{request::kPeripheralDrive, 0, 0}, {request::kPeripheralDrive, 0x1000, 1}, {request::kPeripheralDrive, 0, 2}}},
        {"per board H8", 0, "0", 8,
         {{request::kPeripheralDrive, 0x800, 0}, {request::kPeripheralDrive, 0, 1}, {request::kPeripheralDrive, 0, 2}}},
        {"v5", 1, nullptr, 17, {{request::kPeripheralDrive, 0x1, 0}}},
        {"single file", 0, "1", 17, {{request::kPeripheralDrive, 0x1, 0}}},
        {"single H21", 1, nullptr, 21, {{request::kPeripheralDrive, 0x10000000, 0}}},
    };
    for (const Case& c : cases) {
        SetEeprom("m_v5", c.v5);
        // The previous case may have left this file, and it has to be settled before the page is
        // opened.
        std::remove((GetExeDir() + "single_eeprom.txt").c_str());
        if (c.singleFile != nullptr) std::ofstream(GetExeDir() + "single_eeprom.txt") << c.singleFile;
        Page page(loop_, prompts_.get());
        Open(page, 3);
        ClickAndPoll(page, H(c.head));
        EXPECT_EQ(mainDialog_.requests, c.sent) << c.name;
        page.DestroyWindow();
    }
}

TEST_F(PeripheralPageTest, SingleLayoutBitsFollowTheTable) {
    // Indexed by head number minus 1, so H17 is entry 16 with bit 0. The last six heads use bits
    // 32 to 39, beyond what a 32-bit word can hold.
    const int expected[30] = {12, 13, 14, 15, 8,  9,  10, 11, 22, 23, 24, 25, 18, 19, 20,
                              21, 0,  1,  2,  3,  28, 29, 30, 31, 36, 37, 38, 39, 32, 33};
    for (int head = 0; head < 30; ++head) EXPECT_EQ(settings::SingleSuctionBit(head), expected[head]) << head;
}

TEST_F(PeripheralPageTest, GroupTwoTicksEveryThirdHeadThatCanActAndClearsAll) {
    Page page(loop_, prompts_.get());
    Open(page, 3);
    // Three boards with eight pumps each serve H1 to H24, so the remaining six boxes are disabled
    // and the group click must skip H26 and H29.
    for (int n = 25; n <= 30; ++n) EXPECT_FALSE(page.GetDlgItem(H(n))->IsWindowEnabled()) << n;
    ClickAndPoll(page, Page::kGroupFirst + 1, 12);
    EXPECT_EQ(CheckedHeads(page), (std::vector<int>{2, 5, 8, 11, 14, 17, 20, 23}));
    // The last request goes to board 2, since the words are sent in board order. H17, H20 and H23
    // are its pumps 1, 4 and 7, giving bits 12, 15 and 10.
    EXPECT_EQ(mainDialog_.requests.back(), (Request{request::kPeripheralDrive, 0x1000 | 0x8000 | 0x400, 2}))
        << "board 2 pumps H17, H20 and H23";
    // A second click on the same group clears every box the first one ticked.
    ClickAndPoll(page, Page::kGroupFirst + 1, 12);
    EXPECT_TRUE(CheckedHeads(page).empty());
    page.DestroyWindow();
}

TEST_F(PeripheralPageTest, OneBoardMachineGreysTheOtherBoardsHeads) {
    Page page(loop_, prompts_.get());
    Open(page, 1, DialogLanguage::Chinese);
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(page.GetDlgItem(H(n))->IsWindowEnabled(), n <= 8) << n;
    EXPECT_EQ(page.GetDlgItemText(Page::kSelectAll), u"全选");
    EXPECT_FALSE(page.GetDlgItem(Page::kSuctionFirst + 34)->IsWindowVisible());
    // Ten ticks leave two to spare after the eight boxes that one board allows.
    ClickAndPoll(page, Page::kSelectAll, 10);
    EXPECT_EQ(CheckedHeads(page), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (const Request& r : mainDialog_.requests) EXPECT_EQ(std::get<2>(r), 0) << "only board 0 is addressed";
    page.DestroyWindow();
}

TEST_F(PeripheralPageTest, VacuumAwayFromTheOriginWarnsSendsNothingAndUnticks) {
    // The carriage is 57 dots from the origin, past the 49.6 allowed, so the poll has to refuse.
    SetPose(2835 + 57);  // 2 mm at 720 dpi; the tolerance is 49.6 dots
    Page page(loop_, prompts_.get());
    Open(page, 1);
    ClickAndPoll(page, kC);
    EXPECT_TRUE(mainDialog_.requests.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"The car is not at the origin, do not press ink!");
    EXPECT_EQ(Boxes()[0].caption, u"Warning");
    EXPECT_EQ(page.IsDlgButtonChecked(kC), BST_UNCHECKED);
    // The page cleared the box itself. If the poll took that for an operator's change, a
    // switch-off request would follow on this tick.
    Tick(100);
    EXPECT_TRUE(mainDialog_.requests.empty()) << "the unticked box is no new change";
    page.DestroyWindow();
}

TEST_F(PeripheralPageTest, VacuumAtTheOriginRaisesTheStackFirstAndTheLastBoxOnlySwitchesOff) {
    // 49 dots is the last whole number inside the tolerance of 49.6.
    SetPose(2835 + 49);
    Page page(loop_, prompts_.get());
    Open(page, 1);
    ClickAndPoll(page, kC);
    ClickAndPoll(page, kC + 3);
    // Each switch-on first sends the ink stack request and then the word for all ticked boxes: 1
    // for the first box, then 1 + 8 = 9 with the fourth added.
    EXPECT_EQ(mainDialog_.requests, (std::vector<Request>{{request::kInkStackOriginIdle, 0, 0},
                                                          {request::kYMoveDrive, 1, 0},
                                                          {request::kInkStackOriginIdle, 0, 0},
                                                          {request::kYMoveDrive, 9, 0}}));
    ClickAndPoll(page, kC);
    mainDialog_.requests.clear();
    ClickAndPoll(page, kC + 3);
    // Switching off the last box needs no ink stack request, only the zero word.
    EXPECT_EQ(mainDialog_.requests, (std::vector<Request>{{request::kYMoveDrive, 0, 0}}));
    EXPECT_TRUE(Boxes().empty());
    page.DestroyWindow();
}

TEST_F(PeripheralPageTest, SensorBoxesFollowBoardZero) {
    Page page(loop_, prompts_.get());
    Open(page, 1, DialogLanguage::Chinese);
    EXPECT_EQ(page.GetDlgItemText(Page::kSensorFirst), u"S1(墨栈原点)");
    EXPECT_EQ(page.GetDlgItemText(Page::kSensorFirst + 29), u"S30");
    _Message* state = board_.GetMessage(CMessageInfoBase::kBoardStateMessage);
    // Sensor fields count from 0 and labels from 1, so these are S1 and S30. Using both ends of
    // the range would expose a shift by one.
    board_.GetCodec()->setValue(state, "Sensor0", 1);
    board_.GetCodec()->setValue(state, "Sensor29", 1);
    Tick(1000);
    for (int n = 0; n < 30; ++n)
        EXPECT_EQ(page.IsDlgButtonChecked(Page::kSensorFirst + n), n == 0 || n == 29 ? BST_CHECKED : BST_UNCHECKED) << n;
    // The boxes only display the board's state, so the operator cannot tick them.
    EXPECT_FALSE(page.GetDlgItem(Page::kSensorFirst)->IsWindowEnabled());
    page.DestroyWindow();
}

TEST_F(PeripheralPageTest, ClosingTheWizardSwitchesOffPumpsAndVacuumItSwitchedOn) {
    RegisterStandIns();
    RegisterDevicePages(registry_);
    SetupWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowConfigWnd(CConfigWnd::kIoTestPage);
    auto* page = dynamic_cast<Page*>(host.Wizard()->GetPage(CConfigWnd::kIoTestPage));
    ASSERT_NE(page, nullptr);
    ClickAndPoll(*page, H(3));
    ClickAndPoll(*page, kC);
    // Drops the switch-on requests, so whatever is found below was caused by closing.
    mainDialog_.requests.clear();
    ASSERT_TRUE(DialogInput(*host.Wizard()).Close());
    Tick(100);
    // Searched for instead of compared as a whole, because the order of the switch-off requests is
    // not part of what is promised.
    EXPECT_NE(std::find(mainDialog_.requests.begin(), mainDialog_.requests.end(),
                        Request{request::kPeripheralDrive, 0, 0}),
              mainDialog_.requests.end());
    EXPECT_NE(std::find(mainDialog_.requests.begin(), mainDialog_.requests.end(), Request{request::kYMoveDrive, 0, 0}),
              mainDialog_.requests.end());
    // The page object still exists after the wizard closes, and its boxes must agree with the
    // outputs that were switched off.
    EXPECT_TRUE(CheckedHeads(*page).empty());
    EXPECT_EQ(page->IsDlgButtonChecked(kC), BST_UNCHECKED);
    mainDialog_.requests.clear();
    // A further tick must not take the cleared boxes for new changes and send the zeros again.
    Tick(100);
    EXPECT_TRUE(mainDialog_.requests.empty()) << "switched off once";
}

}  // namespace
}  // namespace wizard_test
