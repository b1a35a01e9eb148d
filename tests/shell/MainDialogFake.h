#pragma once
// The main dialog on a headless loop and a fake clock, hosting a scripted main window; message
// boxes are scripted, the end of the process is recorded instead of taken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    // The text is built on the dialog's worker: set it with SetTitle.
    std::mutex titleLock;
    std::string title = "SimPrinter";
    // While set, the text waits as it does for a head board that never answers (at most 10 s).
    std::atomic<bool> holdText{false};
    std::atomic<int> textBuilds{0};
    int hotkeys = 0;
    size_t queue = 0;
    bool blockWrite = false;
    bool linkLost = false;
    bool cleaning = false;
    std::atomic<bool> jobRunning{false};
    bool jobEndsOnCancel = true;
    int jobCancels = 0;
    int parks = 0;
    int decodes = 0;
    int dayLogFiles = 0;
    int parksAfterDayLogFile = 0;
    std::vector<std::string> log;

    int BoardCount() override { return boards; }
    bool AreAllBoardsOpen() override { return open.load(); }
    void StartReadConfigThread() override { ++readStarts; }
    double ReadPercentage() override { return percentage; }
    void SetUiReady() override { ready = true; }
    void ShowMainWindow(bool show) override { shown = show; }
    void SetTitle(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(titleLock);
        title = text;
    }
    std::string PrinterTypeText() override
    {
        for (int i = 0; i < 1000 && holdText.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++textBuilds;
        std::lock_guard<std::mutex> hold(titleLock);
        return title;
    }
    void HotkeyToggleYMove(int) override { ++hotkeys; }
    size_t EepromQueueSize() override { return queue; }
    bool IsBlockWriteActive() override { return blockWrite; }
    bool IsLinkLost() override { return linkLost; }
    bool IsNozzleCleaning() override { return cleaning; }
    bool IsJobRunning() override { return jobRunning.load(); }
    void CancelJobsForClose() override
    {
        ++jobCancels;
        if (jobEndsOnCancel) jobRunning = false;
    }
    void ParkBeforeShutdown() override
    {
        ++parks;
        if (dayLogFiles > 0) ++parksAfterDayLogFile;
    }
    void DecodeEepromSettings(bool) override { ++decodes; }
    void WriteLogText(const std::string& text) override { log.push_back(text); }
    void WriteDayLogFile() override { ++dayLogFiles; }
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

    // Makes the dialog's window, shows it and then builds the main window (its start-up begins).
    void Open(int language = 1033)
    {
        ShowDialog(language);
        dialog->CreateMainWindow();
    }
    // Makes and shows the dialog's window only.
    void ShowDialog(int language = 1033)
    {
        g_englishMode = language == 1033;
        dialog = std::make_unique<CQuenloMFCDlg>(loop, prompts, language, [this](CQuenloMFCDlg&) -> MainDialogServices* {
            ++builds;
            return &window;
        });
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
    // Runs what is due, in real time, until the dialog's title is `text` (its worker built it).
    bool WaitTitle(const std::u16string& text)
    {
        for (int i = 0; i < 2000; ++i) {
            loop.RunPending();
            if (dialog->GetWindowText() == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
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
    int builds = 0;  // main windows the dialog asked for
    std::optional<int> exitCode;
    platform::ScopedExitHook exitHook{[this](int code) {
        if (!exitCode) exitCode = code;
    }};
    std::unique_ptr<CQuenloMFCDlg> dialog;
};

}  // namespace main_dialog_test
