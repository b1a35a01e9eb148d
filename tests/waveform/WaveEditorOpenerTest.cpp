// The main dialog's waveform editor on a main window over a simulated board: one window however
// often it is opened, the window's file and busy state reach the editor, and an upload goes
// through the window's own board link and ends with the main dialog's request 1226.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "common/WaveformFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/FileDialogs.h"
#include "shell/MainDialogRequests.h"
#include "tests/mainwindow/QuenloFixture.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/CWaveSetMain.h"
#include "waveform/WaveEditorOpener.h"

namespace quenlotest {
namespace {

using namespace platform::ui;
using namespace wave_editor_test;

// The main dialog as the editor reaches it: counts request 1226.
class MainDialogStandIn : public MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t) override {
        if (message == request::kWaveUpgradable) ++upgradeChecks;
        return 0;
    }
    // Atomic because messages are handled on the UI loop while the test body polls the count from
    // outside it.
    std::atomic<int> upgradeChecks{0};
};

// Connects a main window to one simulated board and builds the opener on the UI loop. Window work
// goes through Loop().Send, while the test body waits and compares flash contents outside it.
class WaveEditorOpenerTest : public QuenloTest {
protected:
    void SetUp() override {
        QuenloTest::SetUp();
        ResetEditorSlots();
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        // The link has to be up before a test starts, since an upload goes to the board through
        // it.
        ASSERT_TRUE(WaitForLinks(*window_));
        SetFilePromptService(prompts_.get());
        ASSERT_TRUE(ui_->Loop().Send([this] {
            // The dialog is registered first because the opener is given its handle.
            dialog_ = ui_->Loop().RegisterWindow(&mainDialog_);
            opener_ = std::make_unique<WaveEditorOpener>(
                WaveEditorOpener::FromWindow(*window_, ui_->Loop(), dialog_, prompts_.get()));
        }));
    }
    void TearDown() override {
        // The opener, and the editor with it, is destroyed on the loop before the dialog's handle
        // is unregistered, and before the base TearDown takes away the main window it was built
        // from.
        ui_->Loop().Send([this] {
            opener_.reset();
            ui_->Loop().UnregisterWindow(dialog_);
        });
        SetFilePromptService(nullptr);
        ResetEditorSlots();
        QuenloTest::TearDown();
    }
    // A one-table ".wfm" beside the program, opened in the editor.
    std::string OpenFile(CWaveSetMain& editor) {
        std::string bytes;
        EXPECT_TRUE(BuildWaveformFile({WfmFixture(77, {16}, Join({Seg(100, 500, 125), Seg(500, 100, 250)}))}, true, bytes));
        const std::string path = Exe("up.wfm");
        WriteAll(path, bytes);
        // The dialog's answer has to be waiting before the click that asks for it.
        script_.AnswerFile(platform::Utf8ToUtf16(path));
        EXPECT_TRUE(DialogInput(editor.Top()).Click(CTopFormView::IDC_OPEN));
        return path;
    }
    // The board's waveform area of flash.
    std::vector<uint8_t> Flash() const {
        // Copies 0x20000 bytes from 0x80000 on, so that a test can compare the contents before and
        // after an upload.
        std::vector<uint8_t> bytes(0x20000);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = sims_[0]->FlashByte(uint32_t(0x80000 + i));
        return bytes;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const ShownPrompt& shown : script_.Shown())
            if (shown.kind == ShownPrompt::Kind::MessageBox) texts.push_back(platform::Utf16ToUtf8(shown.box.text));
        return texts;
    }

    MainDialogStandIn mainDialog_;
    WindowHandle dialog_ = 0;
    std::unique_ptr<WaveEditorOpener> opener_;
};

TEST_F(WaveEditorOpenerTest, EveryOpenShowsTheOneWindowWithItsState) {
    // An ASSERT inside the lambda leaves just the lambda, not the test, so here the whole sequence
    // of steps is in one call.
    ASSERT_TRUE(ui_->Loop().Send([&] {
        EXPECT_EQ(opener_->Window(), nullptr);
        ASSERT_TRUE(opener_->Open());
        CWaveSetMain* first = opener_->Window();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsWindowVisible());
        const std::string path = OpenFile(*first);
        EXPECT_EQ(window_->GetLoadedWaveFile(), path) << "the main window keeps the opened file";
        // Escape hides the window without destroying it, which is why the pointer in first can
        // still be used and compared below.
        ASSERT_TRUE(DialogInput(*first).PressEscape());
        EXPECT_FALSE(first->IsWindowVisible());

        ASSERT_TRUE(opener_->Open());
        EXPECT_EQ(opener_->Window(), first);
        EXPECT_TRUE(first->IsWindowVisible());
        EXPECT_EQ(first->Top().CurrentPath(), path) << "the editor's file is still open";
        // This time the window is already visible, and opening it must still give the same one.
        ASSERT_TRUE(opener_->Open());
        EXPECT_EQ(opener_->Window(), first);
    }));
}

TEST_F(WaveEditorOpenerTest, UploadGoesThroughTheWindowsLinkAndAsksTheMainDialogToCheck) {
    // The upload is judged by the change in flash, so the contents are taken before it starts.
    const std::vector<uint8_t> before = Flash();
    ASSERT_TRUE(ui_->Loop().Send([&] {
        ASSERT_TRUE(opener_->Open());
        OpenFile(*opener_->Window());
        opener_->Window()->Top().OnSendToBoards();
    }));
    // The wait is outside Loop().Send, which leaves the loop free to handle the request that
    // raises the count.
    EXPECT_TRUE(Eventually([&] { return mainDialog_.upgradeChecks.load() == 1; }));
    // The upload is waited for before flash, failed boards and progress are read, so that they are
    // final.
    ui_->Loop().Send([&] { opener_->Window()->Top().WaitForUpload(); });
    EXPECT_NE(Flash(), before) << "the waveforms went to the window's board";
    EXPECT_TRUE(window_->Downloader()->GetFailedBoards().empty()) << "read back as written";
    EXPECT_EQ(opener_->Window()->Top().UploadProgress(), 1.0);
}

// A refused upload still sends the main dialog its one request, shows a message box and leaves
// flash as it was.
TEST_F(WaveEditorOpenerTest, UploadWhileCleaningIsRefusedButStillEnds) {
    const std::vector<uint8_t> before = Flash();
    // A cleaning state other than 0 makes the main window count as busy. It is set before the
    // editor tries to send.
    window_->State().cleaningState = 1;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        ASSERT_TRUE(opener_->Open());
        OpenFile(*opener_->Window());
        opener_->Window()->Top().OnSendToBoards();
    }));
    EXPECT_TRUE(Eventually([&] { return mainDialog_.upgradeChecks.load() == 1; }));
    ui_->Loop().Send([&] { opener_->Window()->Top().WaitForUpload(); });
    const std::vector<std::string> boxes = Boxes();
    // The expected text says that the printer is working and that updating waveforms is forbidden.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "打印机正在工作，禁止更新波形"), boxes.end());
    EXPECT_EQ(Flash(), before);
    window_->State().cleaningState = 0;
}

}  // namespace
}  // namespace quenlotest
