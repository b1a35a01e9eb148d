// The ink order page as a window: its run-time boxes and their ids, the views through the mode
// box, Reset and OK through the buttons, the socket repairs, the eight-channel printer type, the
// busy switch and the nozzle check request.
#include "platform/ui/DialogButton.h"
#include "settings/CInkConfigWnd.h"
#include "settings/InkOrderFields.h"
#include "shell/RequestNumbers.h"
#include "tests/settings/SetupPageFixture.h"

namespace setup_test {
namespace {

// A name's position is the colour number stored on the board: 0 is Y, 1 is M, 2 is C and 3 is K.
const std::vector<std::u16string> kYmck{u"Y", u"M", u"C", u"K"};
// The run-time boxes' ids, counted from the page's first one.
constexpr int Id(int n) { return CInkConfigWnd::kRunTimeIdBase + n; }

class InkConfigPageTest : public SetupPageTest {
protected:
    // Thirty-two channels are stored, not sixteen, so that four heads of eight channels find a
    // colour in every field too. Sockets count from 1, because 0 means no socket.
    void SetUp() override {
        SetupPageTest::SetUp();
        for (int i = 0; i < 32; ++i) Store(InkOrderFields::SequenceField(i), i % 4);
        for (int j = 0; j < 4; ++j) Store(InkOrderFields::SocketField(j), j + 1);
    }
    // The colour names must be set before Open, since the boxes are filled from them. Open takes
    // over the page, and the tests keep only a reference. Anything the page reads while opening,
    // such as stored fields or the printer type, has to be in place before this call.
    CInkConfigWnd& OpenPage(std::vector<std::u16string> names = kYmck,
                            DialogLanguage language = DialogLanguage::English) {
        auto page = std::make_unique<CInkConfigWnd>(loop_, 4, 4);
        page->SetColorNames(std::move(names));
        return Open(std::move(page), language);
    }
    // The head counts from 0 and has four boxes in a row of ids, so head 3 reads Id(12) to Id(15).
    // This holds for four-channel heads only.
    std::vector<std::u16string> HeadTexts(CInkConfigWnd& page, int head) const {
        std::vector<std::u16string> texts;
        for (int c = 0; c < 4; ++c) texts.push_back(ComboText(page, Id(4 * head + c)));
        return texts;
    }
    // Reads the stored fields and not the boxes, so a test sees what was saved whatever the view
    // shows.
    std::vector<double> StoredSequence(int channels = 16) const {
        std::vector<double> out;
        for (int i = 0; i < channels; ++i) out.push_back(Stored(InkOrderFields::SequenceField(i)));
        return out;
    }
};

// With four heads of four channels the ids run in blocks: 0 to 15 are channel boxes, 16 to 31
// their labels, 32 to 35 socket boxes and 36 to 39 their labels. Other head counts shift the later
// blocks.
TEST_F(InkConfigPageTest, FourHeadsMakeSixteenChannelAndFourSocketBoxesInTheirGroups) {
    CInkConfigWnd& page = OpenPage();
    const UiRect channels = page.GetDlgItem(CInkConfigWnd::IDC_CHANNEL_GROUP)->GetRect();
    const UiRect sockets = page.GetDlgItem(CInkConfigWnd::IDC_SOCKET_GROUP)->GetRect();
    std::set<int> rows;
    for (int id = 0; id < 40; ++id) {
        SCOPED_TRACE(id);
        DialogControl* control = page.GetDlgItem(Id(id));
        ASSERT_NE(control, nullptr);
        const bool combo = id < 16 || (id >= 32 && id < 36);
        EXPECT_EQ(dynamic_cast<ComboBoxControl*>(control) != nullptr, combo);
        EXPECT_TRUE(control->IsWindowVisible());
        const UiRect& group = id < 32 ? channels : sockets;
        EXPECT_GE(control->GetRect().top, group.top);
        EXPECT_LE(control->GetRect().top, group.bottom);
        // The set keeps distinct top edges only, so its size is the number of rows the sixteen
        // boxes take up.
        if (id < 16) rows.insert(control->GetRect().top);
    }
    EXPECT_EQ(rows.size(), 2u) << "two heads a row";
    EXPECT_EQ(page.GetDlgItem(Id(40)), nullptr);
    EXPECT_NE(dynamic_cast<ButtonControl*>(page.GetDlgItem(IDOK)), nullptr) << "the buttons keep their ids";
    EXPECT_EQ(page.GetDlgItem(Id(16))->GetWindowText(), u"H1");
    // Label 31 belongs to channel 15, and 15 / 4 = 3 makes it the fourth head, H4.
    EXPECT_EQ(page.GetDlgItem(Id(31))->GetWindowText(), u"H4");
    EXPECT_EQ(page.GetDlgItem(Id(39))->GetWindowText(), u"H4");
    // The item's index equals the stored socket number, with "None" at 0, so a selection can be
    // saved without conversion.
    EXPECT_EQ(Items(page, Id(32)), (std::vector<std::string>{"None", "S1", "S2", "S3", "S4"}));
    // The buttons sit halfway between the socket group and the page's bottom.
    const UiRect ok = page.GetDlgItem(IDOK)->GetRect();
    // An odd number of spare pixels cannot be split evenly, hence the tolerance of 1.
    EXPECT_NEAR(ok.top - sockets.bottom, page.GetClientRect().bottom - ok.bottom, 1);
    EXPECT_EQ(page.GetDlgItem(CInkConfigWnd::IDC_RESET)->GetRect().top, ok.top);
}

// Nine boards of eight heads: the board memory holds the ink order and the socket of 32 heads.
// The page offers boxes for those, in rows that do not overlap, and names the others in a line
// below them; Reset and OK write no field past them.
TEST_F(InkConfigPageTest, NineBoardsOfEightHeadsOfferBoxesOnlyForTheHeadsTheBoardMemoryHolds) {
    struct Case {
        DialogLanguage language;
        std::u16string note;
    };
    for (const Case& c :
         {Case{DialogLanguage::English,
               u"H33-H72: ink order and socket not stored on the board (standard order)"},
          Case{DialogLanguage::Chinese, u"H33-H72: 墨序和数据口不保存在板卡(按标准墨序打印)"}}) {
        // Nine boards of eight heads make 72 heads. Ink order is stored for 32 of them, and 32 * 4
        // gives the 128 channel boxes expected below.
        auto made = std::make_unique<CInkConfigWnd>(loop_, 72, 72);
        made->SetColorNames(kYmck);
        CInkConfigWnd& page = Open(std::move(made), c.language);
        ASSERT_EQ(page.ChannelCount(), 128);
        for (int i = 0; i < 128; ++i) ASSERT_NE(page.GetDlgItemAs<ComboBoxControl>(page.ChannelComboId(i)), nullptr) << i;
        // The labels follow the 128 boxes, so the last one is 128 + 127 = 255.
        EXPECT_EQ(page.GetDlgItem(Id(255))->GetWindowText(), u"H32");
        for (int j = 0; j < 32; ++j) ASSERT_NE(page.GetDlgItemAs<ComboBoxControl>(page.SocketComboId(j)), nullptr) << j;
        // The list of sockets is not cut to the stored heads: a stored head may be plugged into
        // any of the 72 sockets.
        EXPECT_EQ(Items(page, page.SocketComboId(0)).size(), 73u) << "no socket and the 72 heads' sockets";
        const DialogControl* note = page.GetDlgItem(page.UnstoredHeadsNoteId());
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetWindowText(), c.note);
        EXPECT_TRUE(note->IsWindowVisible());
        EXPECT_EQ(page.GetDlgItem(page.UnstoredHeadsNoteId() + 1), nullptr) << "nothing made for heads 33-72";

        const UiRect group = page.GetDlgItem(CInkConfigWnd::IDC_CHANNEL_GROUP)->GetRect();
        const UiRect first = page.GetDlgItem(page.ChannelComboId(0))->GetRect();
        // Channel 8 is the first of the third head, which has to sit on a lower row than channel
        // 0.
        const UiRect second = page.GetDlgItem(page.ChannelComboId(8))->GetRect();
        const UiRect last = page.GetDlgItem(page.ChannelComboId(127))->GetRect();
        EXPECT_GE(second.top, first.bottom) << "the rows overlap";
        EXPECT_GE(note->GetRect().top, last.bottom);
        EXPECT_LE(note->GetRect().bottom, group.bottom);
        EXPECT_LE(note->GetRect().right, group.right);

        // Reading the changed names also takes them, so this call empties the list and the next
        // one returns only what Reset wrote.
        page.GetChangedNames(kEeprom);
        ASSERT_TRUE(DialogInput(page).Click(CInkConfigWnd::IDC_RESET));
        const std::vector<std::string> written = page.GetChangedNames(kEeprom);
        EXPECT_EQ(written.size(), 128u) << "the cartridge view's Reset writes every stored channel";
        // An index of 0 or more means the settings message has such a field, so no name past the
        // stored heads was made up.
        for (const std::string& name : written) EXPECT_GE(hostCodec_->getIndex(settings_, name), 0) << name;
    }
}

// The stored order 0, 1, 2, 3 never changes between the first two views; only the arrangement of
// the boxes does. The I3200 view lists it as K, C, Y, M and the 5113 view as Y, M, C, K.
TEST_F(InkConfigPageTest, StoredYmckOpensInTheI3200ViewAsKcymAndEachViewShowsItsOrder) {
    CInkConfigWnd& page = OpenPage();
    EXPECT_EQ(ComboText(page, CInkConfigWnd::IDC_VIEW), u"I3200 Ink(Left->Right)");
    EXPECT_EQ(HeadTexts(page, 0), (std::vector<std::u16string>{u"K", u"C", u"Y", u"M"}));
    ASSERT_TRUE(DialogInput(page).SelectItem(CInkConfigWnd::IDC_VIEW, inkorder::k5113View));
    EXPECT_EQ(HeadTexts(page, 3), (std::vector<std::u16string>{u"Y", u"M", u"C", u"K"}));
    // The field changes behind the open page, and choosing a view shows it: colour 2 turns the
    // first box into C. So a switch of view loads the boxes from the stored fields again.
    Store(InkOrderFields::SequenceField(0), 2);
    ASSERT_TRUE(DialogInput(page).SelectItem(CInkConfigWnd::IDC_VIEW, inkorder::kPlainView));
    EXPECT_EQ(HeadTexts(page, 0), (std::vector<std::u16string>{u"C", u"M", u"C", u"K"}));
}

// In the I3200 view Reset stores 3, 2, 0, 1 on each head, that is K, C, Y, M for its four
// channels. The other two views store 0, 1, 2, 3.
TEST_F(InkConfigPageTest, ResetStoresEachViewsOrderAndAsksForTheWrite) {
    struct Case {
        inkorder::View view;
        std::vector<double> head;
    };
    CInkConfigWnd& page = OpenPage();
    for (const Case& c : {Case{inkorder::kPlainView, {0, 1, 2, 3}}, Case{inkorder::kI3200View, {3, 2, 0, 1}},
                          Case{inkorder::k5113View, {0, 1, 2, 3}}}) {
        // Filling every channel with 2 first makes sure the order found afterwards was written by
        // this Reset and not left by the previous case.
        for (int i = 0; i < 16; ++i) Store(InkOrderFields::SequenceField(i), 2);
        // The list is cleared before the view is chosen, so the single request expected below also
        // shows that switching views sends none.
        recorder_.seen.clear();
        ASSERT_TRUE(DialogInput(page).SelectItem(CInkConfigWnd::IDC_VIEW, c.view));
        ASSERT_TRUE(DialogInput(page).Click(CInkConfigWnd::IDC_RESET));
        std::vector<double> expected;
        for (int k = 0; k < 4; ++k) expected.insert(expected.end(), c.head.begin(), c.head.end());
        EXPECT_EQ(StoredSequence(), expected) << c.view;
        EXPECT_EQ(recorder_.seen, std::vector<uint32_t>{request::kApplySettings});
        EXPECT_TRUE(page.IsWindowVisible()) << "the page stays open";
    }
}

// The boxes of a four-channel head offer four names, so eight names are shared out by head: Id(0)
// and Id(8) open heads 1 and 3, Id(4) opens head 2 and Id(15) is the last box of head 4.
TEST_F(InkConfigPageTest, EightNamesGiveOddHeadsTheFirstFourAndEvenHeadsTheLastFour) {
    CInkConfigWnd& page = OpenPage({u"Y", u"M", u"C", u"K", u"Lc", u"Lm", u"Lk", u"W"});
    EXPECT_EQ(Items(page, Id(0)), (std::vector<std::string>{"Y", "M", "C", "K"}));
    EXPECT_EQ(Items(page, Id(4)), (std::vector<std::string>{"Lc", "Lm", "Lk", "W"}));
    EXPECT_EQ(Items(page, Id(8)), (std::vector<std::string>{"Y", "M", "C", "K"}));
    EXPECT_EQ(Items(page, Id(15)), (std::vector<std::string>{"Lc", "Lm", "Lk", "W"}));
}

// Opening the page already stores 0 in place of 255, before any OK. Socket 5 is beyond the four on
// offer, so its box stays empty, and OK leaves a field without a selection alone.
TEST_F(InkConfigPageTest, BlankSocketIsRepairedAndOneBeyondTheSocketsShowsNoSelectionUnchanged) {
    Store(InkOrderFields::SocketField(0), 255);
    Store(InkOrderFields::SocketField(1), 5);
    CInkConfigWnd& page = OpenPage();
    EXPECT_EQ(ComboText(page, Id(32)), u"None");
    EXPECT_EQ(Stored(InkOrderFields::SocketField(0)), 0);
    EXPECT_EQ(ComboText(page, Id(33)), u"");
    EXPECT_EQ(Stored(InkOrderFields::SocketField(1)), 5);
    EXPECT_EQ(ComboText(page, Id(35)), u"S4");
    // Item 2 is S2, so OK stores 2 for the fourth head.
    ASSERT_TRUE(DialogInput(page).SelectItem(Id(35), 2));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Stored(InkOrderFields::SocketField(3)), 2);
    EXPECT_EQ(Stored(InkOrderFields::SocketField(1)), 5) << "the socket nobody chose stays";
}

TEST_F(InkConfigPageTest, EightChannelTypeHidesTheViewsAndWritesOnlyChangedChannels) {
    // The type text has to be in place before the page opens, as the page takes its channels per
    // head from it. Four heads of eight channels then use Id(0) to Id(31) for boxes, and the
    // labels start at Id(32).
    WriteExe("printerdef.txt", "A_B_4_8C1G_x;");
    CInkConfigWnd& page = OpenPage({u"Y", u"M", u"C", u"K", u"Lc", u"Lm", u"Lk", u"W"});
    EXPECT_EQ(page.ChannelsPerHead(), 8);
    EXPECT_FALSE(page.GetDlgItem(CInkConfigWnd::IDC_VIEW)->IsWindowVisible());
    ASSERT_NE(page.GetDlgItem(Id(31)), nullptr);
    EXPECT_NE(dynamic_cast<ComboBoxControl*>(page.GetDlgItem(Id(31))), nullptr);
    EXPECT_EQ(page.GetDlgItem(Id(32))->GetWindowText(), u"Y11");
    EXPECT_EQ(page.GetDlgItem(Id(36))->GetWindowText(), u"Lc12");
    EXPECT_EQ(ComboText(page, Id(1)), u"M") << "the plain view";
    page.GetChangedNames(kEeprom);
    // Channel 9 holds 9 % 4 = 1, so item 3 is a real change. OK then records this one field and
    // none of the other 31.
    ASSERT_TRUE(DialogInput(page).SelectItem(Id(9), 3));
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(page.GetChangedNames(kEeprom), std::vector<std::string>{"m_ink_sequence9"});
}

// Reset stays enabled while the boards are busy, unlike the two other buttons. Once the controls
// are enabled again, a click on the nozzle check sends that request and nothing else.
TEST_F(InkConfigPageTest, BusyBoardsDisableCheckNozzleAndOkButNotReset) {
    CInkConfigWnd& page = OpenPage();
    page.EnableControls(false);
    EXPECT_FALSE(page.GetDlgItem(CInkConfigWnd::IDC_CHECK_NOZZLE)->IsWindowEnabled());
    EXPECT_FALSE(page.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_TRUE(page.GetDlgItem(CInkConfigWnd::IDC_RESET)->IsWindowEnabled());
    page.EnableControls(true);
    ASSERT_TRUE(DialogInput(page).Click(CInkConfigWnd::IDC_CHECK_NOZZLE));
    EXPECT_EQ(recorder_.seen, std::vector<uint32_t>{request::kNozzleCheck});
}

// The page opens in the I3200 view, where saving without the selections first shown would record
// all sixteen channels. An empty request therefore shows that OK compares each head with what was
// shown.
TEST_F(InkConfigPageTest, OkWithoutAnEditChangesNoByteOnTheBoard) {
    SeedBoard();
    CInkConfigWnd& page = OpenPage();
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_TRUE(WriteRequest(page).empty()) << "heads left as the cartridge view shows them send nothing";
    EXPECT_TRUE(ChangedBoardBytes().empty());
}

TEST_F(InkConfigPageTest, EscapeHidesThePageAndWritesNothing) {
    CInkConfigWnd& page = OpenPage({u"Y", u"M", u"C", u"K"}, DialogLanguage::Chinese);
    EXPECT_EQ(Items(page, Id(32)).front(), "不用");
    page.GetChangedNames(kEeprom);
    // A pending edit is needed here: without one, the empty lists below would not show that Escape
    // drops the selection.
    ASSERT_TRUE(DialogInput(page).SelectItem(Id(0), 1));
    ASSERT_TRUE(DialogInput(page).PressEscape());
    EXPECT_FALSE(page.IsWindowVisible());
    EXPECT_TRUE(page.GetChangedNames(kEeprom).empty());
    EXPECT_TRUE(recorder_.seen.empty());
}

}  // namespace
}  // namespace setup_test
