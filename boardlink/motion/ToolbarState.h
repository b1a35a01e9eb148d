#pragma once
// The enabled state of the main window's toolbar and settings panel, the synthetic click on the
// pause button, the renaming of the panel's per-index edit controls and the task-list column
// layout. Control changes go through the deferred UI commands or run on the UI thread, so every
// operation may be called from any thread.
#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "boardlink/motion/MachineState.h"

class CParamStore;
class MessageSet;
class ToolbarUi;

// Assigns the value to the key, inserting the key when absent.
void SetMapEntry(std::map<std::string, std::string>& map, std::string key, std::string value);

class ToolbarState {
public:
    ToolbarState(MachineState& state, CParamStore& store, MessageSet& messages, ToolbarUi& ui);

    // The guards of the refresh that belong to the board link and the motion control.
    void SetLinkLostTest(std::function<bool()> test) { linkLost_ = std::move(test); }
    void SetMotionBusyTest(std::function<int()> test) { motionBusy_ = std::move(test); }

    void DisableToolbar();
    void RefreshToolbar();
    bool RestoreToolbarAfterJob(bool enableStart);
    void ClickPauseButton();
    // The fixed control sets (ToolbarStateSets.cpp): a jog held, the boards' start-up over, a job
    // starting to print.
    void DisableToolbarExceptMoveDownY();
    void DisableToolbarExceptMoveLeft();
    void DisableToolbarExceptMoveRight();
    void DisableToolbarExceptMoveUpY();
    void EnableAllButtonInitOver();
    void DisableToolbarForPrinting();
    void RenameControl(std::string oldName, std::string newName);
    void SyncTwoWayControlName();
    std::string GetTwoWayControlName() const;
    std::string GetTrimControlName() const;
    int GetSelectedPrnChannel();
    void LayoutTaskListColumns();

    int GetTwoWayIndex() const { return twoWayIndex_.load(); }
    int GetTrimIndex() const { return trimIndex_.load(); }

private:
    void Enable(const char* control, bool enable);
    void EnableTrimButtons();
    enum class ControlSet { ExceptMoveDownY, ExceptMoveLeft, ExceptMoveRight, ExceptMoveUpY, InitOver, Printing };
    void ApplyControlSet(ControlSet set);

    MachineState& state_;
    CParamStore& store_;
    MessageSet& messages_;
    ToolbarUi& ui_;
    std::function<bool()> linkLost_;
    std::function<int()> motionBusy_;
    std::atomic<int> twoWayIndex_{0};
    std::atomic<int> trimIndex_{0};
};
