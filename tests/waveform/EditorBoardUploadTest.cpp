// The editor's upload against a simulated flash board in process: the edited file reaches the
// board's waveform slots with read-back under the progress window, and a board whose read-back
// differs is named.
#include <gtest/gtest.h>

#include "boardlink/memory/CReadMIF.h"
#include "common/FileIO.h"
#include "common/WaveformFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/CWaveSetMain.h"
#include "waveform/WaveEditorBoards.h"

using namespace platform::ui;
using namespace wave_editor_test;

namespace {

// The 256 bytes a flash half of a table holds: word pairs (2n, 2n+1) as one little-endian 32-bit
// value sent high byte first.
std::vector<uint8_t> FlashHalf(const Waveform& w, int k) {
    std::vector<uint8_t> out;
    // 64 passes of 4 bytes give the 256; half k starts at word 128 x k.
    for (int n = 0; n < 64; ++n) {
        const uint16_t lo = WaveWord(w, k * 128 + 2 * n), hi = WaveWord(w, k * 128 + 2 * n + 1);
        // The higher word goes first: with lo = 0x1234 and hi = 0xABCD the bytes are AB CD 12 34.
        out.insert(out.end(), {uint8_t(hi >> 8), uint8_t(hi), uint8_t(lo >> 8), uint8_t(lo)});
    }
    return out;
}

class EditorBoardUpload : public simlink::BoardSimLinkTest {
protected:
    // The order matters: the board must run and have reported its state before the host is built
    // on its link, and the prompt service must be in place before the frame opens.
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        ResetEditorSlots();
        g_headTabSlots.clear();
        BoardSimConfig c;
        c.statusInterval = 0.01;
        c.headerType = 0x1004;
        c.headCount = 4;
        c.pulseWidth = 300;  // wide pulses: the waveforms live in flash
        StartBoard(c);
        link_.SendStartPrintMessage();
        // Waits until the reported pulse width of each head has arrived. With a head count of 0
        // the loop would pass without checking anything, so the reported HeadCount must be nonzero
        // as well.
        ASSERT_TRUE(simlink::Eventually([&] {
            for (int h = 0; h < link_.GetHeadCount(); ++h)
                if (link_.GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) != c.pulseWidth) return false;
            return link_.GetParamValue("头板信息", "HeadCount") != 0;
        }));
        const std::string span = "500";
        ASSERT_TRUE(WriteBinaryFile(Exe("time_span.txt"), span.data(), int32_t(span.size())));
        // Collects the texts of the download's own message boxes; they do not go through the
        // scripted prompts.
        mif_.SetPrompt([this](const std::string& text, const std::string&) { downloadBoxes_.push_back(text); });
        // Of the hooks just the last is filled: it counts finished uploads, and Upload() waits for
        // that count.
        host_ = std::make_unique<BoardWaveEditorHost>(std::vector<Cwinpcap*>{&link_}, nullptr, mif_,
                                                      BoardWaveEditorHost::Hooks{{}, {}, {}, {}, [this] { ++ended_; }});
        prompts_ = std::make_unique<UiPrompts>(loop_, script_);
        SetFilePromptService(prompts_.get());
        frame_ = std::make_unique<CWaveSetMain>(loop_, prompts_.get());
        frame_->SetMainWindow(host_.get());
        ASSERT_TRUE(frame_->Open());
        frame_->OnSize(1200, 500);
    }
    // The frame goes first, as it was given pointers to the host and the prompts. The global
    // prompt service is cleared while prompts_ still exists, so it is not left pointing at a
    // destroyed object.
    void TearDown() override {
        frame_.reset();
        SetFilePromptService(nullptr);
        ResetEditorSlots();
        BoardSimLinkTest::TearDown();
    }
    // Opens a one-table ".wfm" and uploads it; the file as saved by the upload.
    Waveform Upload() {
        std::string bytes;
        EXPECT_TRUE(BuildWaveformFile({WfmFixture(77, {16}, Join({Seg(100, 500, 125), Seg(500, 100, 250)}))}, true, bytes));
        WriteAll(Exe("up.wfm"), bytes);
        // The answer is queued before the click, because opening asks for the file during the
        // click.
        script_.AnswerFile(platform::Utf8ToUtf16(Exe("up.wfm")));
        DialogInput(frame_->Top()).Click(CTopFormView::IDC_OPEN);
        frame_->Top().OnSendToBoards();  // the send button follows the store, which this rig lacks
        EXPECT_TRUE(loop_.IsMouseInputBlocked());
        // Runs the loop until the end hook has fired. ended_ is not reset here, so a second
        // Upload() in one test would not wait at this point.
        loop_.RunModal([&] { return ended_ > 0; });
        // The worker must be done before the file is read back.
        frame_->Top().WaitForUpload();
        const std::vector<Waveform> saved = LoadWaveforms(Exe("up.wfm"));
        // EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns a value;
        // hence the fallback to an empty table below.
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? Waveform{} : saved[0];
    }
    // Reads the simulated board's memory directly, without the link, so the comparison does not
    // depend on the read-back being tested.
    std::vector<uint8_t> Flash(uint32_t at, size_t n) {
        std::vector<uint8_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = board_->FlashByte(uint32_t(at + i));
        return out;
    }

    // Members are destroyed from the bottom up: frame_ before host_, host_ before mif_, and
    // prompts_ before the script_ and loop_ it was built on.
    PlainUiLoop loop_;
    ScriptedPrompts script_;
    std::unique_ptr<UiPrompts> prompts_;
    CReadMIF mif_;
    std::vector<std::string> downloadBoxes_;
    int ended_ = 0;
    std::unique_ptr<BoardWaveEditorHost> host_;
    std::unique_ptr<CWaveSetMain> frame_;
};

}  // namespace

TEST_F(EditorBoardUpload, TheEditedFileReachesTheBoardsWaveformSlot) {
    const Waveform table = Upload();
    EXPECT_FALSE(loop_.IsMouseInputBlocked());
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(frame_->Top().UploadProgress(), 1.0);
    // Half 0 is expected at 0x80800 and half 1 right behind it at 0x80900; both are computed from
    // the saved file, not from the one first written.
    for (int k = 0; k < 2; ++k) EXPECT_EQ(Flash(0x80000 + 2048 + 256 * uint32_t(k), 256), FlashHalf(table, k)) << k;
    EXPECT_EQ(downloadBoxes_, (std::vector<std::string>{"升级成功！"}));
}

TEST_F(EditorBoardUpload, ABoardThatReadsBackWrongIsNamed) {
    // Set after the connection is up and before the upload, so the flipped bit hits the upload's
    // writes.
    FaultPlan faults;
    faults.flipWriteBits = 1;
    faults.flipWriteOffset = 9;
    board_->SetFaults(faults);
    Upload();
    // A failed download still ends the upload once, or the wait in Upload() would not return.
    EXPECT_EQ(ended_, 1);
    // Boards are numbered from 1, so the sole link in the list is board 1.
    EXPECT_EQ(mif_.GetFailedBoards(), std::vector<int>{1});
    ASSERT_EQ(downloadBoxes_.size(), 1u);
    EXPECT_NE(downloadBoxes_[0].find("板卡 1"), std::string::npos);
}
