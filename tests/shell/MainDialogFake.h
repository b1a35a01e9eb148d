#pragma once
// The main dialog on a headless loop and a fake clock, hosting a scripted main window; message
// boxes are scripted, the end of the process is recorded instead of taken.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/LangText.h"
#include "platform/os/Clock.h"
#include "platform/os/ProcessExit.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/CQuenloMFCDlg.h"

namespace main_dialog_test {

using namespace platform::ui;

struct FakeMainWindow : MainDialogServices {
    int boards = 1;
    std::atomic<bool> open{false};
    int readStarts = 0;
    double percentage = 0;
    bool ready = false;
    bool shown = false;
    std::string title = "SimPrinter";
    int hotkeys = 0;
    size_t queue = 0;
    bool blockWrite = false;
    bool linkLost = false;
    bool cleaning = false;
    int parks = 0;
    int decodes = 0;
    std::vector<std::string> log;

    int BoardCount() override { return boards; }
    bool AreAllBoardsOpen() override { return open.load(); }
    void StartReadConfigThread() override { ++readStarts; }
    double ReadPercentage() override { return percentage; }
    void SetUiReady() override { ready = true; }
    void ShowMainWindow(bool show) override { shown = show; }
    std::string PrinterTypeText() override { return title; }
    void HotkeyToggleYMove(int) override { ++hotkeys; }
    size_t EepromQueueSize() override { return queue; }
    bool IsBlockWriteActive() override { return blockWrite; }
    bool IsLinkLost() override { return linkLost; }
    bool IsNozzleCleaning() override { return cleaning; }
    void ParkBeforeShutdown() override { ++parks; }
    void DecodeEepromSettings(bool) override { ++decodes; }
    void WriteLogText(const std::string& text) override { log.push_back(text); }
    std::vector<std::string> PendingSettings() override
    {
        return {"board 0: address 120 = 7"};
    }
};

class MainDialogFixture : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override
    {
        dialog.reset();
        platform::SetClock(nullptr);
        g_englishMode = false;
    }

    // Makes the dialog's window (its start-up begins).
    void Open(int language = 1033)
    {
        g_englishMode = language == 1033;
        dialog = std::make_unique<CQuenloMFCDlg>(loop, prompts, language,
                                                 [this](CQuenloMFCDlg&) -> MainDialogServices* { return &window; });
        ASSERT_TRUE(dialog->Create()) << dialog->GetLastError();
        dialog->ShowWindow(SW_SHOW);
    }
    // Moves the clock in steps of 10 ms and runs what is due.
    void Run(uint64_t millis)
    {
        for (uint64_t t = 0; t < millis; t += 10) {
            clock.Advance(10);
            loop.RunPending();
        }
    }
    // Online start-up to the ready state.
    void StartReady()
    {
        Open();
        window.open = true;
        Run(20);
        window.percentage = 100;
        Run(20);
        ASSERT_EQ(dialog->GetStartupState(), CQuenloMFCDlg::StartupState::Ready);
    }
    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> texts;
        for (const ShownPrompt& p : backend.Shown()) texts.push_back(p.box.text);
        return texts;
    }

    platform::FakeClock clock{1000};
    PlainUiLoop loop{&clock};
    ScriptedPrompts backend;
    UiPrompts prompts{loop, backend};
    FakeMainWindow window;
    std::optional<int> exitCode;
    platform::ScopedExitHook exitHook{[this](int code) {
        if (!exitCode) exitCode = code;
    }};
    std::unique_ptr<CQuenloMFCDlg> dialog;
};

}  // namespace main_dialog_test
