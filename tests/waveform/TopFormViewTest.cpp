// The editor's file view: header fields, files of both kinds, saves, undo and redo, segments.
#include <gtest/gtest.h>

#include "common/DacTable.h"
#include "common/FileIO.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogTab.h"
#include "tests/waveform/WaveEditorFrameFixture.h"
#include "waveform/C5WaveConfig.h"

using namespace platform::ui;
using namespace wave_editor_test;

namespace {

// Turns table codes into volts with the program's own conversion, so expected segments can be
// compared with loaded ones exactly, without a tolerance.
double V(int code) { return WaveCodeToVoltage(code); }

}  // namespace

TEST_F(WaveEditorFrameTest, WfmFileShowsItsHeaderFields) {
    OpenFixture();
    EXPECT_EQ(Text(CTopFormView::IDC_VERSION), "10203");
    EXPECT_EQ(Text(CTopFormView::IDC_USER_ID), "1234");
    // The expected digest is computed over the fixture's SP pair, its marker 16 and its two
    // segments. The field shows it as eight upper-case hex digits, high half first and leading
    // zeros kept, so 0x0012ABCD would read 0012ABCD.
    const uint32_t d = OpenSslDigestWord(DigestImage({0, 0x50, 0, 0x60}, {16}, Join({Seg(100, 500, 125), Seg(500, 100, 250)})));
    char digest[16];
    std::snprintf(digest, sizeof digest, "%04X%04X", unsigned(d >> 16), unsigned(d & 0xFFFF));
    EXPECT_EQ(Text(CTopFormView::IDC_DIGEST), digest);
    // The fixture's SP pair 0x50/0x60 is the first VSD entry's.
    EXPECT_EQ(Text(CTopFormView::IDC_VSD), "VSD1-1");
    EXPECT_EQ(Curve().VsdName(), "VSD1-1");
    EXPECT_TRUE(Top().IsWfm());
    EXPECT_TRUE(Enabled(CTopFormView::IDC_SEND));
    EXPECT_EQ(host_.loadedFile, Exe("wave.wfm"));
    EXPECT_EQ(Top().FileTitle(), "wave");
    EXPECT_EQ(Text(CTopFormView::IDC_TABLE_COUNT), "1");
    // The file has a single table, yet the last slot, 39, holds it as well: opening spreads one
    // table over the slots.
    EXPECT_EQ(g_waveSegments[39], g_waveSegments[0]);
    EXPECT_FALSE(Enabled(CTopFormView::IDC_UNDO));
    EXPECT_FALSE(Enabled(CTopFormView::IDC_REDO));
    EXPECT_TRUE(Boxes().empty());
}

// The kind follows from the name, with case respected: all three names get the same bytes, and
// C.WFM is still not a wfm file. Such files load their segments and markers but leave sending
// disabled.
TEST_F(WaveEditorFrameTest, OnlyALowerCaseWfmNameCountsAsWfm) {
    std::string mif;
    ASSERT_TRUE(BuildWaveformFile({TableWords(false, {}, {4}, Seg(200, 300, 100))}, false, mif));
    for (const char* name : {"a.mif", "B.MIF", "C.WFM"}) {
        WriteAll(Exe(name), mif);
        OpenFile(Exe(name));
        EXPECT_FALSE(Top().IsWfm()) << name;
        EXPECT_FALSE(Enabled(CTopFormView::IDC_SEND)) << name;
        EXPECT_EQ(g_waveSegments[0], (std::vector<WaveSegment>{{V(200), V(300), 100}})) << name;
        EXPECT_EQ(g_waveMarkers[0], (std::set<double>{4})) << name;  // word 0 is a marker, not a header word
    }
}

// Saves typed texts and checks both the header words they become and the texts shown afterwards,
// which are written back from the stored words and so may differ from what was typed.
TEST_F(WaveEditorFrameTest, VersionAndUserIdAsTypedAndShownBack) {
    OpenFixture();
    struct Case {
        const char* version;
        const char* user;
        int32_t word2, word3, word1;
        const char* shown;
        const char* shownUser;
    };
    // The version is read as hex and keeps its last eight digits: 123456789 becomes 23456789,
    // split into 0x2345 for word 2 and 0x6789 for word 3. A short one such as AB fills word 3
    // only. The user ID is decimal; x12 has no leading digit and gives 0, while 65535 is the
    // largest value that fits its word.
    const Case cases[] = {
        {"123456789", "7", 0x2345, 0x6789, 7, "23456789", "7"},
        {"AB", "65535", 0, 0xAB, 65535, "AB", "65535"},
        {"1", "x12", 0, 1, 0, "1", "0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_VERSION, platform::Utf8ToUtf16(c.version)));
        ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_USER_ID, platform::Utf8ToUtf16(c.user)));
        // The answer has no extension; the save adds .wfm, which the check for saved.wfm at the
        // end relies on.
        script_.AnswerFile(platform::Utf8ToUtf16(Exe("saved")));
        ASSERT_TRUE(input_->Click(CTopFormView::IDC_SAVE_WFM));
        EXPECT_EQ(g_waveHeaders[0][2], c.word2) << c.version;
        EXPECT_EQ(g_waveHeaders[0][3], c.word3) << c.version;
        EXPECT_EQ(g_waveHeaders[0][1], c.word1) << c.user;
        EXPECT_EQ(Text(CTopFormView::IDC_VERSION), c.shown);
        EXPECT_EQ(Text(CTopFormView::IDC_USER_ID), c.shownUser);
        EXPECT_TRUE(FileExists(Exe("saved.wfm")));
    }
}

// 70000 does not fit a 16-bit header word. The save must stop before it touches the headers in
// memory, not only before it writes the file, hence the comparison with the copy taken first.
TEST_F(WaveEditorFrameTest, UserIdBeyondSixteenBitsSavesNothing) {
    OpenFixture();
    const std::vector<int32_t> before = g_waveHeaders[0];
    ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_USER_ID, u"70000"));
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("refused.wfm")));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_SAVE_WFM));
    EXPECT_FALSE(FileExists(Exe("refused.wfm")));
    EXPECT_EQ(g_waveHeaders[0], before);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"用户ID必须在0到65535之间"}));
}

TEST_F(WaveEditorFrameTest, SaveWithoutVsdOrBeyondCapacityShowsWhy) {
    OpenFixture();
    // 57 segments are more than one table can hold, so the save has to report this and leave no
    // file behind.
    g_waveSegments[0].assign(57, {V(100), V(100), 10});
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("full.wfm")));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_SAVE_WFM));
    EXPECT_FALSE(FileExists(Exe("full.wfm")));
    // The slot still holds its 57 segments here, yet the second click adds only the VSD message.
    // That shows the VSD choice is checked before the capacity.
    Top().GetDlgItemAs<ComboBoxControl>(CTopFormView::IDC_VSD)->SetCurSel(-1);  // no VSD chosen
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_SAVE_WFM));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kWaveTooManySegmentsText, "请选择VSD！"}));
}

// Snapshot 0 is the opened table, snapshot 1 has the first added segment and snapshot 2 has both.
// Two undos go from position 3 back to 0; one redo then shows snapshot 1 and leaves the position
// at 2, so both buttons are enabled again.
TEST_F(WaveEditorFrameTest, UndoTwiceAndRedoGiveSnapshotOne) {
    OpenFixture();
    const std::vector<WaveSegment> opened = g_waveSegments[0];
    // Whole time units: a file keeps lengths as whole units.
    const WaveSegment first{V(100), V(200), 25}, second{V(200), V(250), 50};
    std::vector<WaveSegment> edits = {first, second};
    size_t next = 0;
    // Takes the place of the modal segment dialog. Its length is the duration divided by 12.5, so
    // 25 is handed over as 2 and 50 as 4. Every call moves on to the next edit, so there may be no
    // more clicks on add than entries in edits.
    Top().SetSegmentEditor([&](double& s, double& e, double& l) {
        s = edits[next].startVoltage;
        e = edits[next].endVoltage;
        l = edits[next].duration / 12.5;
        ++next;
        return true;
    });
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_ADD_NODE));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_ADD_NODE));
    EXPECT_EQ(Top().UndoPosition(), 3);
    EXPECT_EQ(SnapshotFiles(), 3);
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_UNDO));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_UNDO));
    EXPECT_EQ(Top().UndoPosition(), 0);
    EXPECT_EQ(g_waveSegments[0], opened);
    EXPECT_FALSE(Enabled(CTopFormView::IDC_UNDO));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_REDO));
    std::vector<WaveSegment> one = opened;
    // The expected curve has no jump: the end of the former last segment is tied to the start of
    // the added one.
    one.back().endVoltage = first.startVoltage;
    one.push_back(first);
    EXPECT_EQ(g_waveSegments[0], one);
    EXPECT_EQ(Top().UndoPosition(), 2);
    EXPECT_TRUE(Enabled(CTopFormView::IDC_UNDO));
    EXPECT_TRUE(Enabled(CTopFormView::IDC_REDO));
}

TEST_F(WaveEditorFrameTest, WithTwoTablesAnAddedSegmentGoesEverywhereWithoutSnapshot) {
    OpenFixture();
    // Counted after the file is opened, so that only snapshots made by the later steps would show
    // as a difference.
    const int snapshots = SnapshotFiles();
    ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_TABLE_COUNT, u"2"));
    EXPECT_EQ(Top().TableCount(), 2);
    EXPECT_EQ(Top().GetDlgItemAs<TabControl>(CTopFormView::IDC_HEAD_TABS)->GetItemCount(), 2);
    EXPECT_EQ(platform::Utf16ToUtf8(Top().GetDlgItemAs<TabControl>(CTopFormView::IDC_HEAD_TABS)->GetItem(1).text), "喷头2");
    // Emptying slot 7 tells copying from appending. Had the new segment been appended slot by
    // slot, this one would end with a single segment instead of the fixture's two plus the new
    // one.
    g_waveSegments[7].clear();
    Top().SetSegmentEditor([](double& s, double& e, double& l) {
        s = 4;
        e = 5;
        l = 1;
        return true;
    });
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_ADD_NODE));
    for (const auto& slot : g_waveSegments) EXPECT_EQ(slot, g_waveSegments[0]);
    EXPECT_EQ(g_waveSegments[7].size(), 3u);
    EXPECT_EQ(SnapshotFiles(), snapshots);
}

// The rows build on each other, since the view keeps its count between them. 45 is cut to the 40
// slots, x is no number and leaves the 3 of the row before, and 0 is accepted and removes the
// tabs.
TEST_F(WaveEditorFrameTest, TableCountsOutsideTheSlots) {
    struct Case {
        const char16_t* typed;
        int count;
    };
    const Case cases[] = {{u"45", 40}, {u"3", 3}, {u"x", 3}, {u"0", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_TABLE_COUNT, c.typed));
        EXPECT_EQ(Top().TableCount(), c.count);
        EXPECT_EQ(Top().GetDlgItemAs<TabControl>(CTopFormView::IDC_HEAD_TABS)->GetItemCount(), c.count);
    }
}

TEST_F(WaveEditorFrameTest, SocketOrderChoosesTheSlotOfEachTab) {
    host_.heads = 3;
    // Entry i names the slot behind tab i, so tab 0 edits slot 2 and tab 1 slot 0. Tab 2 names 77,
    // beyond the 40 slots, which must give -1 and not an index outside the arrays.
    host_.order = {2, 0, 77};
    Top().SetMainWindow(&host_);
    g_waveSegments[2] = {{1, 2, 10}};
    auto* tabs = Top().GetDlgItemAs<TabControl>(CTopFormView::IDC_HEAD_TABS);
    ASSERT_EQ(tabs->GetItemCount(), 3);
    ASSERT_TRUE(input_->SelectItem(CTopFormView::IDC_HEAD_TABS, 0));
    EXPECT_EQ(CurrentWaveSlot(), 2);
    ASSERT_TRUE(input_->SelectItem(CTopFormView::IDC_HEAD_TABS, 2));
    EXPECT_EQ(CurrentWaveSlot(), -1);  // names no slot: nothing shown or edited
    EXPECT_TRUE(Curve().DrawCurve().empty);
}

TEST_F(WaveEditorFrameTest, BoardReadFillsSlotsButOpensNoFile) {
    // Two tables for more than two slots: they go to slots 0 and 1, and slot 2 repeats slot 0. The
    // table count follows the number of tables read.
    host_.boardTables = {WfmFixture(9, {}, Seg(100, 120, 25)), WfmFixture(9, {}, Seg(130, 140, 25))};
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_READ_BOARD));
    EXPECT_EQ(g_waveSegments[1], (std::vector<WaveSegment>{{V(130), V(140), 25}}));
    EXPECT_EQ(g_waveSegments[2], g_waveSegments[0]);
    EXPECT_EQ(Top().TableCount(), 2);
    // With no path set the view counts as having no file, and that is what makes the delete below
    // do nothing although the slots are filled.
    EXPECT_TRUE(Top().CurrentPath().empty());
    const std::vector<WaveSegment> before = g_waveSegments[0];
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_DELETE_NODE));  // no file open: nothing
    EXPECT_EQ(g_waveSegments[0], before);
}

TEST_F(WaveEditorFrameTest, ImportTakesTheFirstTableIntoTheCurrentSlotOnly) {
    OpenFixture();
    const std::string path = Top().CurrentPath();
    std::string bytes;
    // The two tables differ in user ID, 55 and 56, and in their segments, so the checks below can
    // tell that the first one was taken.
    ASSERT_TRUE(BuildWaveformFile({WfmFixture(55, {2, 9}, Seg(300, 310, 25)), WfmFixture(56, {}, Seg(1, 1, 1))}, true, bytes));
    WriteAll(Exe("one.wfm"), bytes);
    const auto others = g_waveSegments[1];
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("one.wfm")));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_IMPORT));
    EXPECT_EQ(g_waveSegments[0], (std::vector<WaveSegment>{{V(300), V(310), 25}}));
    EXPECT_EQ(g_waveMarkers[0], (std::set<double>{2, 9}));
    EXPECT_EQ(g_waveSegments[1], others);
    EXPECT_EQ(Text(CTopFormView::IDC_USER_ID), "55");
    // An import replaces the contents of the slot but not the identity of the open file, so the
    // path stays that of the fixture.
    EXPECT_EQ(Top().CurrentPath(), path);
    EXPECT_EQ(Top().UndoPosition(), 1);
    EXPECT_TRUE(Enabled(CTopFormView::IDC_UNDO));
    // A ".mif" file has no table with a check word: nothing is imported.
    std::string mif;
    ASSERT_TRUE(BuildWaveformFile({TableWords(false, {}, {}, Seg(200, 300, 100))}, false, mif));
    WriteAll(Exe("t.mif"), mif);
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("t.mif")));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_IMPORT));
    EXPECT_EQ(g_waveSegments[0], (std::vector<WaveSegment>{{V(300), V(310), 25}}));
    // The refused import must not change the kind of the open file either, although the chosen
    // name ends in .mif.
    EXPECT_TRUE(Top().IsWfm());
}

TEST_F(WaveEditorFrameTest, PackageBuilderAndNozzleCheckWorkWithoutAFile) {
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_NOZZLE_CHECK));
    EXPECT_EQ(host_.nozzleChecks, 1);
    int shownTemplate = 0;
    // Queued before the click so that it runs while the package dialog is open. It notes the
    // template of the child dialog and ends it; without EndDialog the click would not come back.
    loop_.Post([&] {
        for (Dialog* child : Top().GetChildDialogs()) {
            shownTemplate = child->GetTemplateId();
            child->EndDialog(IDCANCEL);
        }
    });
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_PACKAGE));
    EXPECT_EQ(shownTemplate, C5WaveConfig::kTemplateId);
}
