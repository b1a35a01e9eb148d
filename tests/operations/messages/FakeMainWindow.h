#pragma once
// The message display's side of a main window for tests: a headless UI thread whose message boxes
// are scripted and recorded (a hook runs while a box is open), watchdog values set by the test or
// read from board links, the day log beside the program, and the print-job side of
// tests/printjob.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/printjob/support/FakePrintJobWindow.h"
#include "common/CriticalSection.h"
#include "common/StopWatch.h"
#include "operations/messages/MainWindowServices.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UiThread.h"

class BoardLinkSet;

namespace msgtest {

// Scripted boxes; the hook runs on the UI thread while the box is open.
class HookedPrompts : public platform::ui::ScriptedPrompts {
public:
    using Hook = std::function<void(const platform::ui::MessageBoxRequest&)>;
    void SetHook(Hook hook);
    int ShowMessageBox(const platform::ui::MessageBoxRequest& request) override;

private:
    std::mutex lock_;
    Hook hook_;
};

class FakeMainWindow : public MainWindowServices {
public:
    FakeMainWindow();
    ~FakeMainWindow() override;

    PrintJobServices& GetPrintJobServices() override { return job; }
    std::atomic<uint8_t>& MessageBoxShownFlag() override { return boxShown; }
    std::atomic<uint8_t>& ErrorAlarmFlag() override { return *errorAlarm; }
    std::atomic<uint8_t>& WarningAlarmFlag() override { return *warningAlarm; }
    int GetMissedCycleCount() override;
    int GetSilentBoardIndex() override;
    bool IsLinkLost() override;
    bool IsAnyBoardLinkDown() override;
    void WriteLog(int code, const std::string& text) override;
    platform::ui::UiPrompts& Prompts() override { return *prompts; }
    platform::ui::WindowHandle GetMainWindowHandle() override { return 7; }
    platform::ui::UiLoop& GetUiLoop() override { return ui.Loop(); }
    StopWatch& AlarmRepeatWatch() override { return alarmRepeat; }

    // Watchdog values come from these links instead of the fields below.
    void UseLinks(BoardLinkSet* links) { links_ = links; }

    jobtest::FakePrintJobWindow job;
    std::atomic<uint8_t> boxShown{0};
    std::atomic<uint8_t> ownErrorAlarm{0};
    std::atomic<uint8_t> ownWarningAlarm{0};
    std::atomic<uint8_t>* errorAlarm = &ownErrorAlarm;
    std::atomic<uint8_t>* warningAlarm = &ownWarningAlarm;
    std::atomic<int> missedCycles{0};
    std::atomic<int> silentBoard{0};
    std::atomic<bool> linkLost{false};
    std::atomic<bool> linkDown{false};
    StopWatch alarmRepeat;

    platform::ui::UiThread ui;
    HookedPrompts boxes;
    std::unique_ptr<platform::ui::UiPrompts> prompts;

private:
    BoardLinkSet* links_ = nullptr;
    CriticalSection logLock_;
};

}  // namespace msgtest
