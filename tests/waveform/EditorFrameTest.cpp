// The editor's window: edit notifications as undo snapshots, hiding, resizing, the upload.
#include <gtest/gtest.h>

#include <dirent.h>

#include "common/FileIO.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogTab.h"
#include "shell/COperationProgress.h"
#include "tests/waveform/WaveEditorFrameFixture.h"

using namespace platform::ui;
using namespace wave_editor_test;

namespace {

// Names in the folder without those that start with a dot, which also drops "." and "..". A
// missing folder gives an empty list, just like an empty one, and the order is whatever readdir()
// returns.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

}  // namespace

TEST_F(WaveEditorFrameTest, EachCurveEditWritesOneSnapshot) {
    OpenFixture();
    // Opening the file already writes the first snapshot, so the counts below start from 1.
    ASSERT_EQ(SnapshotFiles(), 1);
    Curve().OnLButtonDown(300, 10);  // a marker
    EXPECT_EQ(SnapshotFiles(), 2);
    EXPECT_EQ(Top().UndoPosition(), 2);
    // The markers are a sorted set, so this is the one furthest to the right. It is read back
    // because the click's pixel was turned into time units.
    const double marker = *g_waveMarkers[0].rbegin();
    // Turning the marker into a pixel again loses less than one pixel, well within the five units
    // a right click reaches.
    Curve().OnRButtonDown(Curve().X(marker), 10);  // removed again
    EXPECT_EQ(SnapshotFiles(), 3);
    // Changes the start voltage and leaves the other two values as they came in; true accepts the
    // edit.
    Curve().SetSegmentEditor([](double& s, double&, double&) {
        s = 3;
        return true;
    });
    Curve().OnLButtonDblClk(Curve().X(0), Curve().Y(g_waveSegments[0][0].startVoltage));
    EXPECT_EQ(SnapshotFiles(), 4);
    // Row 200 is below the ruler, so this sets no marker. Selecting and zooming leave the waveform
    // as it is and write no snapshot.
    Curve().OnLButtonDown(300, 200);  // a selection only
    Curve().OnMouseWheel(120, false);
    EXPECT_EQ(SnapshotFiles(), 4);
}

TEST_F(WaveEditorFrameTest, ClosingHidesAndShowingAgainKeepsEverything) {
    OpenFixture();
    host_.heads = 2;
    ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_TABLE_COUNT, u"2"));
    Curve().OnMouseWheel(120, false);
    // A copy, to compare with the global slots after the window has been closed and opened again.
    const auto segments = g_waveSegments;
    // Cancel hides the window and does not destroy it, so the state checked below survives.
    frame_->OnCancel();
    EXPECT_FALSE(frame_->IsWindowVisible());
    ASSERT_TRUE(frame_->Open());
    EXPECT_TRUE(frame_->IsWindowVisible());
    EXPECT_EQ(g_waveSegments, segments);
    // One notch up from the starting zoom of 4.
    EXPECT_EQ(Curve().ZoomX(), 5);
    EXPECT_EQ(Top().GetDlgItemAs<TabControl>(CTopFormView::IDC_HEAD_TABS)->GetItemCount(), 2);
    EXPECT_EQ(Top().CurrentPath(), Exe("wave.wfm"));
}

// The upper row is at least 100 pixels high; on a window narrower than its form its controls
// wrap, and the row grows so that every one of them lies inside it. The curve takes the rest.
TEST_F(WaveEditorFrameTest, ResizingKeepsTheUpperRowWholeAndAtLeast100Pixels) {
    // A wide window, a middling one, one narrower but tall, and one so low that the upper row
    // takes nearly everything.
    for (auto [w, h] : {std::pair{2000, 500}, std::pair{1200, 500}, std::pair{800, 900}, std::pair{640, 105}}) {
        frame_->OnSize(w, h);
        const UiRect top = frame_->TopPane();
        EXPECT_EQ(top.left, 0);
        EXPECT_EQ(top.top, 0);
        EXPECT_EQ(top.right, w);
        EXPECT_GE(top.bottom, 100);
        for (DialogControl* control : Top().GetControls()) {
            const UiRect r = control->GetRect();
            EXPECT_TRUE(r.left >= 0 && r.right <= w && r.bottom <= top.Height())
                << w << ": control " << control->GetDlgCtrlID() << " at " << r.left << "," << r.top;
        }
        // The curve gets at least 10 pixels. At 640 x 105 the row is 100 or more high, which
        // leaves 5 at most, so the curve pane reaches below the window's edge.
        EXPECT_EQ(frame_->CurvePane(), (UiRect{0, top.bottom, w, top.bottom + std::max(h - top.bottom, 10)}));
        EXPECT_EQ(Curve().ClientWidth(), w);
        EXPECT_EQ(Curve().ClientHeight(), std::max(h - top.bottom, 10));
    }
}

TEST_F(WaveEditorFrameTest, UploadWhileBusyIsRefusedButStillEnds) {
    const std::string path = OpenFixture();
    const std::string before = ReadAll(path);
    host_.busy = true;
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_SEND));
    // The refusal is reported by the same end call as a finished upload; without it this loop
    // would not return.
    loop_.RunModal([&] { return host_.uploadsEnded > 0; });
    Top().WaitForUpload();
    EXPECT_EQ(host_.uploadsEnded, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"打印机正在工作，禁止更新波形"}));
    EXPECT_TRUE(host_.upgradedPath.empty());
    // Refused before anything is written: no history copy, and the file keeps its bytes.
    EXPECT_TRUE(FilesIn(Exe("wave_history")).empty());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(loop_.IsMouseInputBlocked());
}

TEST_F(WaveEditorFrameTest, UploadSavesKeepsAHistoryCopyAndDownloadsOnAWorker) {
    const std::string path = OpenFixture();
    ASSERT_TRUE(input_->EnterText(CTopFormView::IDC_USER_ID, u"4321"));
    host_.hold = true;
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_SEND));
    const auto slots = CopyWaveSlots();  // header fields applied, the worker started
    ASSERT_NE(Top().Progress(), nullptr);
    EXPECT_TRUE(Top().Progress()->IsWindowVisible());
    // Waits until the worker has entered the upgrade; the mouse is checked in the middle of the
    // download.
    loop_.RunModal([&] { return host_.inside.load(); });
    EXPECT_TRUE(loop_.IsMouseInputBlocked());
    host_.hold = false;
    loop_.RunModal([&] { return host_.uploadsEnded > 0; });
    Top().WaitForUpload();
    EXPECT_FALSE(loop_.IsMouseInputBlocked());
    // A different thread id proves that the download did not run on the window's thread.
    EXPECT_NE(host_.upgradeThread, std::this_thread::get_id());
    EXPECT_EQ(host_.upgradedPath, path);
    EXPECT_EQ(Top().UploadProgress(), 1.0);
    // The file now carries the typed user ID; the history copy is the same file.
    const std::vector<Waveform> saved = LoadWaveforms(path);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(WaveWord(saved[0], 1), 4321);
    const std::vector<std::string> history = FilesIn(Exe("wave_history"));
    ASSERT_EQ(history.size(), 1u);
    char digest[32];
    // The copy's name holds words 4 and 5 of the table as four hex digits each: 0x00AB and 0x1234
    // would give "(00AB1234)-wave.wfm". That is 19 characters and the closing zero, which fits the
    // 32 bytes.
    std::snprintf(digest, sizeof digest, "(%04X%04X)-wave.wfm", unsigned(WaveWord(saved[0], 4)), unsigned(WaveWord(saved[0], 5)));
    EXPECT_NE(history[0].find(digest), std::string::npos) << history[0];
    EXPECT_EQ(ReadAll(Exe("wave_history/" + history[0])), ReadAll(path));
    // The host saw the bytes that are now in the file, so saving came before the download.
    EXPECT_EQ(host_.upgradedBytes, ReadAll(path));
    // The worker wrote into its copy only; the header words were applied before it started.
    EXPECT_EQ(g_waveSegments, slots.segments);
    EXPECT_EQ(g_waveHeaders, slots.headers);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(WaveEditorFrameTest, UploadNeedsAVsdAndAFile) {
    ASSERT_FALSE(Enabled(CTopFormView::IDC_SEND));
    // The button is disabled without a file, so the handler is called directly to test its own
    // check.
    Top().OnSendToBoards();  // no file: nothing
    EXPECT_TRUE(Boxes().empty());
    OpenFixture();
    // Cleared after opening, since the open file is what makes the send button usable.
    Top().GetDlgItemAs<platform::ui::ComboBoxControl>(CTopFormView::IDC_VSD)->SetCurSel(-1);
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_SEND));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"请设置VSD!"}));
    // No upload was begun, so none ends, unlike the refusal by a busy printer, which counts as
    // one.
    EXPECT_EQ(host_.uploadsEnded, 0);
    EXPECT_FALSE(loop_.IsMouseInputBlocked());
}
