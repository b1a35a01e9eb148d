#pragma once
// What the key-board panel's screens, menus and board-status step need of the main window: board
// 0's key states and status, the display line store, the window's controls by name (texts read
// under the model lock, changes through the UI command queue, notifications synchronous through
// the kit so the window's own handlers run), the machine state and settings, and the actions the
// menus start. The main window implements it; operations/ never includes the window.
#include <atomic>
#include <cstdint>
#include <string>

#include "boardlink/cleaning/CleanTable.h"

class PanelKeys;
struct MachineState;

// Jogs the panel started on an enabled toolbar button; the toolbar's "mouseup" clears them.
struct PanelJogFlags {
    std::atomic<uint8_t> yUp{0};
    std::atomic<uint8_t> xLeft{0};
    std::atomic<uint8_t> xRight{0};
};

class PanelHost {
public:
    virtual ~PanelHost() = default;

    // ---- panel
    virtual MachineState& State() = 0;
    virtual PanelJogFlags& JogFlags() = 0;
    // Board 0's key states; null while there is no board.
    virtual PanelKeys* Keys() = 0;
    virtual int GetPanelLineCount() = 0;
    virtual void SetPanelDisplayLine(uint16_t address, const std::string& text) = 0;
    virtual void FlushPanelDisplay() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;

    // ---- controls of the main window, by name
    // The displayed text (empty for a control the skin lacks).
    virtual std::string ControlText(const std::string& control) = 0;
    virtual bool IsControlEnabled(const std::string& control) = 0;
    // A kit notification ("click", "mousedown", ...), synchronous: the window's handlers have run
    // when it returns.
    virtual void Notify(const std::string& control, const std::string& type) = 0;
    virtual void PostSetText(const std::string& control, const std::string& text) = 0;
    virtual void PostSetBkColor(const std::string& control, uint32_t argb) = 0;
    virtual void RefreshToolbar() = 0;
    virtual void DisableToolbar() = 0;
    virtual void EnableAllButtonInitOver() = 0;
    virtual void ClickPauseButton() = 0;
    // The trim edit of the current material ("trim" and the material index).
    virtual std::string TrimControlName() = 0;

    // ---- machine
    virtual bool IsLinkLost() = 0;
    virtual int GetMissedCycleCount() = 0;
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    virtual uint8_t GetSensorState(int board, int sensor) = 0;
    virtual int GetBoardCount() = 0;
    virtual bool HasBoardFault() = 0;
    virtual double GetPrintProgress() = 0;
    // Settings of "EEPROM设置" and the parameter store.
    virtual double GetMaterialWidth() = 0;
    virtual double GetXResolution() = 0;
    virtual bool GetPrintedPose() = 0;
    virtual bool IsV5() = 0;
    virtual bool HasKeyboardPanel() = 0;
    virtual bool HasBoardError() = 0;
    virtual int SetBoardError(int value) = 0;

    // ---- jog handling (stop on release, the print screen's jog keys)
    virtual void StopXJogOnRelease() = 0;
    virtual void StopYJogOnRelease() = 0;
    virtual void PanelJogKeys() = 0;
    virtual void PanelJogRelease() = 0;

    // ---- actions
    // The panel's cancel of the running job, on a thread of its own.
    virtual void StartCancelFromPanel() = 0;
    // A window message to the main dialog, waiting for its answer.
    virtual intptr_t SendHostMessage(uint32_t message) = 0;
    // "m_ink_bar_mode" of "EEPROM设置" (recorded as changed; nothing is sent).
    virtual void SetInkBarMode(int mode) = 0;
    virtual void SelectPrintSpeedItem(int index) = 0;
    virtual void StartCleaningThread(int procedure) = 0;
    virtual CleanProcedureTable GetCleanProcedures() = 0;
    // A procedure's name in the current language.
    virtual std::string GetCleanProcedureName(int procedure) = 0;
    virtual void PanelCleaningScreen() = 0;

    // ---- board status of board 0 ("板卡状态")
    // False before board 0's first status frame.
    virtual bool HasBoardStatus() = 0;
    virtual double BoardStatus(const std::string& field) = 0;
    virtual void ShowCameraLamp() = 0;
    virtual int GetRipPendingCount() = 0;
    virtual int GetRipReceivedRowCount() = 0;
    virtual bool AllBoardsReportedLinkUp() = 0;
    virtual void TakeLinkUpEvents() = 0;
    // The configuration read after a reconnection, on a thread of its own.
    virtual void StartLinkUpReload() = 0;

    // ---- time (a fake clock in tests)
    virtual double Seconds() = 0;
    virtual void SleepMs(int ms) = 0;
};
