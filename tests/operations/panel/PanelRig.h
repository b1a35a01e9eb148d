/*
 * Stands between the code under test and a test in both directions: the code reads the fields a
 * test has set, and what it does is recorded for the test to check. Events are appended in order
 * or counted, while texts and colours keep only the last value per name. Recorded calls have no
 * further effect, so a click on the pause button does not pause the machine; a test sets the
 * resulting state itself. Time stands still unless a test changes the clock or the code sleeps.
 */
#pragma once
// A fake main window for the key-board panel's screens, menus and status step: key states,
// display lines, controls by name (texts, enabled states, the notifications they got), the
// machine flags and settings, and a fake clock.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boardlink/link/PanelKeys.h"
#include "boardlink/motion/MachineState.h"
#include "operations/panel/PanelHost.h"

struct FakePanelHost : PanelHost {
    // ---- what the tests set and read
    MachineState state;
    PanelJogFlags jog;
    // The tests use three states: 0 for idle, 1 for held, and 2 for let go but not yet handled.
    PanelKeys keys;
    int lineCount = 2;
    // Lines land here first and are copied to the published map by a flush. Line() reads this map,
    // so a test sees a row even when no flush followed.
    std::map<uint16_t, std::string> pending;
    std::map<uint16_t, std::string> published;
    std::vector<std::pair<int, std::string>> logs;
    std::map<std::string, std::string> texts;       // control texts
    // A name that is not listed counts as enabled, including one the test never mentions.
    std::set<std::string> disabled;                 // controls not enabled
    // Notifications to disabled controls are recorded too; a test that needs a real button's
    // behaviour must filter them, or override Notify.
    std::vector<std::pair<std::string, std::string>> notified;  // control, type
    std::map<std::string, std::string> postedTexts;
    std::map<std::string, uint32_t> colours;
    int refreshes = 0, disables = 0, enableInitOver = 0, pauseClicks = 0;
    bool linkLost = false, paper = true, pendulumOver = false, fault = false;
    // Keyed by board and sensor number. A missing entry reads 0, except sensor 6, which reads 1.
    std::map<std::pair<int, int>, uint8_t> sensors;
    int boards = 1, missedCycles = 0;
    // The defaults give the width the screens show: 31500 / 720 = 43.75 inches, times 25.4 =
    // 1111.25 mm, shown as 1111.
    double progress = 0, materialWidth = 31500, xResolution = 720;
    bool printedPose = false, v5 = false, keyboard = false, boardError = false;
    std::vector<int> boardErrorWrites;
    int stopX = 0, stopY = 0, jogKeys = 0, jogReleases = 0, cancels = 0;
    std::vector<uint32_t> hostMessages;
    std::vector<int> inkBarModes, speedItems, cleaningStarts;
    CleanProcedureTable procedures;
    std::vector<std::string> procedureNames;
    int cleaningScreens = 0;
    bool hasStatus = true;
    // Starts out connected and initialised, so a test only has to set what deviates from a working
    // machine.
    std::map<std::string, double> status{{"ConnectStatus", 1}, {"InitStatus", 1}};
    int ripPending = 0, ripRows = 0;
    // Stays set however often it is read, until TakeLinkUpEvents clears it.
    bool linkUp = false;
    int linkUpTakes = 0, reloads = 0, cameraLamps = 0;
    // In seconds, and advanced only by a test or by SleepMs.
    double now = 0;

    // Key helpers.
    void Press(PanelKey key) { keys.SetState(key, 1); }
    // Sets the state directly, with no press before it and no key word from a frame.
    void Release(PanelKey key) { keys.SetState(key, 2); }
    int Key(PanelKey key) const { return keys.State(key); }
    std::string Line(uint16_t address) const;
    size_t Count(const std::string& control, const std::string& type) const;
    size_t LogsWithCode(int code) const;

    // ---- PanelHost
    MachineState& State() override { return state; }
    PanelJogFlags& JogFlags() override { return jog; }
    PanelKeys* Keys() override { return &keys; }
    int GetPanelLineCount() override { return lineCount; }
    void SetPanelDisplayLine(uint16_t address, const std::string& text) override { pending[address] = text; }
    // Copies the whole map and keeps the pending lines, so rows written in earlier cycles are
    // published again.
    void FlushPanelDisplay() override { published = pending; }
    void WriteLog(int code, const std::string& text) override { logs.emplace_back(code, text); }
    std::string ControlText(const std::string& control) override;
    bool IsControlEnabled(const std::string& control) override { return !disabled.count(control); }
    void Notify(const std::string& control, const std::string& type) override { notified.emplace_back(control, type); }
    void PostSetText(const std::string& control, const std::string& text) override { postedTexts[control] = text; }
    void PostSetBkColor(const std::string& control, uint32_t argb) override { colours[control] = argb; }
    void RefreshToolbar() override { ++refreshes; }
    void DisableToolbar() override { ++disables; }
    void EnableAllButtonInitOver() override { ++enableInitOver; }
    // Counted apart from a "click" notification to Toolbar_Pause, which goes to the notified list.
    void ClickPauseButton() override { ++pauseClicks; }
    std::string TrimControlName() override { return "trim0"; }
    bool IsLinkLost() override { return linkLost; }
    int GetMissedCycleCount() override { return missedCycles; }
    bool IsPaperPresent() override { return paper; }
    bool IsStoragePendulumOverLimit() override { return pendulumOver; }
    uint8_t GetSensorState(int board, int sensor) override;
    int GetBoardCount() override { return boards; }
    bool HasBoardFault() override { return fault; }
    double GetPrintProgress() override { return progress; }
    double GetMaterialWidth() override { return materialWidth; }
    double GetXResolution() override { return xResolution; }
    bool GetPrintedPose() override { return printedPose; }
    bool IsV5() override { return v5; }
    bool HasKeyboardPanel() override { return keyboard; }
    bool HasBoardError() override { return boardError; }
    // Only records the value; HasBoardError keeps answering from its own flag.
    int SetBoardError(int value) override
    {
        boardErrorWrites.push_back(value);
        return 0;
    }
    void StopXJogOnRelease() override { ++stopX; }
    void StopYJogOnRelease() override { ++stopY; }
    void PanelJogKeys() override { ++jogKeys; }
    void PanelJogRelease() override { ++jogReleases; }
    void StartCancelFromPanel() override { ++cancels; }
    intptr_t SendHostMessage(uint32_t message) override
    {
        hostMessages.push_back(message);
        return 0;
    }
    void SetInkBarMode(int mode) override { inkBarModes.push_back(mode); }
    void SelectPrintSpeedItem(int index) override { speedItems.push_back(index); }
    // No thread is started: the procedure index is recorded, and the machine state stays as the
    // test set it.
    void StartCleaningThread(int procedure) override { cleaningStarts.push_back(procedure); }
    CleanProcedureTable GetCleanProcedures() override { return procedures; }
    std::string GetCleanProcedureName(int procedure) override;
    void PanelCleaningScreen() override { ++cleaningScreens; }
    bool HasBoardStatus() override { return hasStatus; }
    // A field that is not in the map reads 0 and is added to it by the lookup.
    double BoardStatus(const std::string& field) override { return status[field]; }
    void ShowCameraLamp() override { ++cameraLamps; }
    int GetRipPendingCount() override { return ripPending; }
    int GetRipReceivedRowCount() override { return ripRows; }
    bool AllBoardsReportedLinkUp() override { return linkUp; }
    // Clears the flag as well as counting, so the same link-up is not reported in the next cycle.
    void TakeLinkUpEvents() override
    {
        ++linkUpTakes;
        linkUp = false;
    }
    void StartLinkUpReload() override { ++reloads; }
    double Seconds() override { return now; }
    // Returns at once and moves the fake clock instead, so 50 ms adds 0.05. Dividing by 1000.0
    // keeps the fraction that an integer division would drop.
    void SleepMs(int ms) override { now += ms / 1000.0; }
};

// English texts for the duration of a test.
struct EnglishMode {
    EnglishMode();
    ~EnglishMode();
    // The value found at construction, put back at the end so that nested scopes and later tests
    // see the language they expect.
    bool was;
};
