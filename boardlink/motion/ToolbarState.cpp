/*
 * Decides which toolbar and panel controls the operator can use, from the machine state flags.
 * Enable requests are posted by control name, while reads and changes of the controls themselves
 * run on the UI thread with the caller waiting. DisableToolbar locks the controls, RefreshToolbar
 * opens them again once nothing stands in the way, and RestoreToolbarAfterJob clears the pause
 * flags before doing so. The rest keeps the indexed control name in step with the stored setting
 * and fits the task list columns to the window.
 */
#include "boardlink/motion/ToolbarState.h"

#include <cmath>
#include <cstdio>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/ToolbarUi.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "common/ResString.h"

namespace {
// The four print-setting boxes kept by the main window.
const char* const kPrintBoxes[] = {"m_print_vsd", "m_print_pass", "m_print_material_type", "m_print_direction"};
// While a job runs, RefreshToolbar allows these only during a pause.
const char* const kJobButtons[] = {"Toolbar_Clean", "Toolbar_Clean2", "Toolbar_MoveLeft", "Toolbar_MoveRight",
                                   "Toolbar_GotoOrigin_X"};

std::string Numbered(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
}  // namespace

// The strings are taken by value and moved in, so a caller can hand over temporaries without a
// copy. An existing entry is overwritten.
void SetMapEntry(std::map<std::string, std::string>& map, std::string key, std::string value)
{
    map[std::move(key)] = std::move(value);
}

ToolbarState::ToolbarState(MachineState& state, CParamStore& store, MessageSet& messages, ToolbarUi& ui)
    : state_(state), store_(store), messages_(messages), ui_(ui)
{
}

// Only queues the change; the control may still have its old state when this returns.
void ToolbarState::Enable(const char* control, bool enable) { ui_.PostEnable(control, enable); }

void ToolbarState::DisableToolbar()
{
    state_.idleMark = 0;
    static const char* const kList[] = {
        "Toolbar_Option", "Toolbar_CheckNozzle", "Toolbar_AutoMediaPosition", "Toolbar_StartPrint",
        "Toolbar_StartPrint", "Toolbar_MoveLeft", "Toolbar_MoveRight", "Toolbar_GotoOrigin_X",
        "Toolbar_GotoOrigin_Y", "Toolbar_GotoEnd_Y", "Toolbar_MoveUp_Z", "Toolbar_MoveDown_Z",
        "Toolbar_SetAsOrigin_X", "Toolbar_MoveUp_Y", "Toolbar_MoveDown_Y", "y_move_btn", "y_move_stop_btn",
        "Toolbar_Clean", "Toolbar_Clean2", "Toolbar_Pause", "printer_config", "network_config", "spary_btn",
        "m_print_feather_option", "x_orgin", "m_print_speed"};
    for (const char* name : kList) Enable(name, false);
    for (const char* name : kPrintBoxes) Enable(name, false);
    Enable("Toolbar_AutoMediaPosition", false);
    Enable("trim_btn", false);
    Enable("adjusted_two_way_btn", false);
}

// Both buttons are off while a pattern job is printing or a cleaning runs. A pattern job that is
// not running yet leaves them on.
void ToolbarState::EnableTrimButtons()
{
    const bool off = (state_.patternJob.load() && state_.printJobRunning.load()) || state_.cleaningRunning.load();
    Enable("trim_btn", !off);
    Enable("adjusted_two_way_btn", !off);
}

// Changes nothing while a pause, a cancel or a movement is pending, so that it does not open
// controls which the running procedure has locked. After that a running job and an idle machine
// get different sets.
void ToolbarState::RefreshToolbar()
{
    if (!state_.ready.load()) return;
    if (state_.pauseRequest.load() || state_.cancelRequest.load() || state_.raiseInProgress.load() ||
        state_.jogRunning.load() || state_.inkStackMoveRunning.load() || state_.toolbarProcedureRunning.load())
        return;
    // A test that has not been set counts as no obstacle, here and for the motion below.
    if (linkLost_ && linkLost_()) return;
    if (motionBusy_ && motionBusy_() == 1) return;

    EnableTrimButtons();
    if (state_.printJobRunning.load()) {
        const bool paused = state_.paused.load() != 0;
        for (const char* name : kJobButtons) Enable(name, paused);
        Enable("Toolbar_Pause", true);
        return;
    }
    Enable("Toolbar_Pause", false);
    const int selected = ui_.GetSelectedTaskIndex();
    // Start is only ever switched on here, and only for a selected index inside the task list:
    // with 3 tasks, 0 to 2 qualify. Without a selection it keeps its present state.
    if (selected >= 0 && selected < ui_.GetTaskCount()) Enable("Toolbar_StartPrint", true);
    state_.idleMark = 1;
    static const char* const kIdle[] = {
        "Toolbar_Clean", "Toolbar_Clean2", "Toolbar_MoveLeft", "Toolbar_MoveRight", "Toolbar_GotoOrigin_X",
        "Toolbar_GotoOrigin_Y", "Toolbar_GotoEnd_Y", "Toolbar_MoveUp_Z", "Toolbar_MoveDown_Z",
        "Toolbar_SetAsOrigin_X", "Toolbar_MoveUp_Y", "Toolbar_MoveDown_Y", "y_move_btn", "y_move_stop_btn",
        "m_print_feather_option", "Toolbar_CheckNozzle", "Toolbar_AutoMediaPosition", "Toolbar_Option",
        "printer_config", "network_config", "spary_btn", "custorm_persent", "x_orgin", "m_print_speed"};
    for (const char* name : kIdle) Enable(name, true);
    for (const char* name : kPrintBoxes) Enable(name, true);
    Enable("m_print_vsd_config", true);
}

bool ToolbarState::RestoreToolbarAfterJob(bool enableStart)
{
    // The requests are cleared first because RefreshToolbar returns early while a pause request is
    // set.
    state_.pauseRequest = 0;
    state_.resumeRequest = 0;
    state_.paused = 0;
    state_.alarmPause = 0;
    Enable("Toolbar_Pause", false);
    Enable("Toolbar_StartPrint", enableStart);
    static const char* const kList[] = {
        "Toolbar_CheckNozzle", "Toolbar_GotoOrigin_X", "Toolbar_GotoOrigin_Y", "Toolbar_GotoEnd_Y",
        "Toolbar_MoveUp_Z", "Toolbar_MoveDown_Z", "Toolbar_SetAsOrigin_X", "Toolbar_Clean", "Toolbar_Clean2",
        "Toolbar_MoveLeft", "Toolbar_MoveRight", "Toolbar_MoveUp_Y", "Toolbar_MoveDown_Y",
        "Toolbar_AutoMediaPosition", "printer_config", "network_config", "spary_btn", "x_orgin", "m_print_speed"};
    for (const char* name : kList) Enable(name, true);
    for (const char* name : kPrintBoxes) Enable(name, true);
    Enable("m_print_vsd_config", true);
    // Reads the job and cleaning flags as they stand now, so the trim buttons may stay off when
    // the rest is switched on.
    EnableTrimButtons();
    Enable("Toolbar_Pause", false);
    std::string tip = "Pause printing";
    if (!g_englishMode.load()) {
        tip = LoadResStringAsString(218);
        // An empty resource string falls back to the built-in text, so the button does not end up
        // with a blank tip.
        if (tip.empty()) tip = "暂停打印";
    }
    ui_.PostToolTip("Toolbar_Pause", tip);
    return true;
}

void ToolbarState::ClickPauseButton() { ui_.SendClick("Toolbar_Pause"); }

void ToolbarState::RenameControl(std::string oldName, std::string newName)
{
    // Capturing the names by reference works because RunOnUiThread returns only after the body has
    // run.
    ui_.RunOnUiThread([&] {
        if (ui_.HasControl(oldName)) ui_.SetControlName(oldName, newName);
    });
}

std::string ToolbarState::GetTwoWayControlName() const { return Numbered("adjusted_two_way%d", twoWayIndex_.load()); }

std::string ToolbarState::GetTrimControlName() const { return Numbered("trim%d", trimIndex_.load()); }

// Moves the control from the name for the old index to the name for the current setting. The index
// changes even if no control has the old name.
void ToolbarState::SyncTwoWayControlName()
{
    // Must be read before the index changes, since the name is built from it: going from 2 to 3
    // renames adjusted_two_way2 to adjusted_two_way3.
    const std::string oldName = GetTwoWayControlName();
    double vsd = store_.GetPrintVsd();
    // Written as a negated comparison so that NaN is caught along with negative values; converting
    // NaN to int is undefined. The conversion below drops the fraction, so 2.7 gives 2.
    if (!(vsd >= 0.0)) vsd = 0.0;
    int index = int(vsd);
    if (index < 0) index = 0;
    twoWayIndex_ = index;
    RenameControl(oldName, GetTwoWayControlName());
}

int ToolbarState::GetSelectedPrnChannel()
{
    // Stays -1 if the body does not run, the same value the combo box gives for no selection.
    int selected = -1;
    ui_.RunOnUiThread([&] { selected = ui_.GetComboSelection("m_prn_channel"); });
    return selected;
}

void ToolbarState::LayoutTaskListColumns()
{
    static const char* const kList = "task_list";
    auto fraction = [this](int i) {
        // Widths are stored in ten-thousandths of the list width: 2500 is a quarter, or 200 pixels
        // in a list of 800.
        return store_.GetValue(Numbered("list_element_width%d", i), CParamStore::kSettingsMessage) / 10000.0;
    };
    ui_.RunOnUiThread([&] {
        const int width = ui_.GetControlWidth("h_task_list");
        // A list that is not laid out yet has nothing to size.
        if (width <= 0) return;
        const double w = width;
        // Column 1 stands for the whole layout: if it is within 2% of the list width from its
        // target, nothing is touched. In a list of 1000, a target of 250 and an actual 240 differ
        // by 1%.
        if (std::fabs(fraction(1) * w - ui_.GetHeaderItemWidth(kList, 1)) / w <= 0.02) return;
        ui_.SetHeaderItemFixedWidth(kList, 0, 30);
        Decode* codec = messages_.GetCodec();
        _Message* settings = messages_.GetMessage(CParamStore::kSettingsMessage);
        const int count = ui_.GetHeaderItemCount(kList);
        // Starts at 1 because column 0 has its fixed 30 pixels and no stored fraction.
        for (int i = 1; i < count; ++i) {
            double f = fraction(i);
            if (f > 0.9) {
                // A column that would hide the others gets one thirteenth and keeps it.
                f = 1.0 / 13.0;
                // Writes the replacement back, about 769 ten-thousandths, so the next layout reads
                // a usable fraction. Without the codec or the message the width still applies this
                // time.
                if (codec && settings) codec->setValue(settings, Numbered("list_element_width%d", i), f * 10000.0);
            } else if (std::fabs(f * w - ui_.GetHeaderItemWidth(kList, i)) / w <= 0.02) {
                continue;
            }
            ui_.SetHeaderItemFixedWidth(kList, i, int(f * w));
        }
        // Done once after the loop, when all the new widths are in place.
        ui_.RelayoutHeader(kList);
    });
}
