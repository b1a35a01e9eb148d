/*
 * Switches the toolbar and panel to one of six fixed states held in a table. Each public method
 * passes a ControlSet, whose numeric value selects the column to apply to every row. The jog sets
 * clear the idle mark and the start-up set raises it, while the printing set leaves it alone and
 * works out the trim buttons from the running job.
 */
#include "boardlink/motion/ToolbarState.h"

#include "boardlink/motion/ToolbarUi.h"

namespace {
// One row per control: its state in each set ('0' off, '1' on, '-' left as it is), in the order
// except MoveDown_Y, except MoveLeft, except MoveRight, except MoveUp_Y, init over, printing.
struct SetRow {
    const char* control;
    // Needs one character for each ControlSet value, six in all, since it is indexed without a
    // length check.
    const char* states;
};
constexpr SetRow kSets[] = {
    {"Toolbar_Option", "00001-"},
    {"Toolbar_CheckNozzle", "000010"},
    {"Toolbar_AutoMediaPosition", "000010"},
    {"Toolbar_StartPrint", "000010"},
    {"Toolbar_Pause", "000001"},
    {"Toolbar_MoveLeft", "0-0010"},
    {"Toolbar_MoveRight", "00-010"},
    {"Toolbar_MoveUp_Y", "000-10"},
    {"Toolbar_MoveDown_Y", "-00010"},
    {"y_move_btn", "-00010"},
    {"y_move_stop_btn", "-00010"},
    {"Toolbar_GotoOrigin_X", "000010"},
    {"Toolbar_GotoOrigin_Y", "000010"},
    {"Toolbar_GotoEnd_Y", "000010"},
    {"Toolbar_MoveUp_Z", "000010"},
    {"Toolbar_MoveDown_Z", "000010"},
    {"Toolbar_SetAsOrigin_X", "000010"},
    {"Toolbar_Clean", "000010"},
    {"Toolbar_Clean2", "000010"},
    {"printer_config", "000010"},
    {"spary_btn", "000010"},
    {"x_orgin", "000010"},
    {"m_print_speed", "000010"},
    {"network_config", "00001-"},
    {"m_print_feather_option", "00001-"},
    {"m_print_vsd", "000010"},
    {"m_print_pass", "000010"},
    {"m_print_material_type", "000010"},
    {"m_print_direction", "000010"},
    {"m_print_vsd_config", "----10"},
    {"custorm_persent", "---010"},
    {"trim_btn", "0000--"},
    {"adjusted_two_way_btn", "0000--"},
};
}  // namespace

// The order of the enum and of the characters must match. Printing has the value 5, so "000010"
// switches a control off, while "00001-" leaves it as it was.
void ToolbarState::ApplyControlSet(ControlSet set)
{
    const int column = static_cast<int>(set);
    for (const SetRow& row : kSets) {
        const char state = row.states[column];
        if (state != '-') Enable(row.control, state == '1');
    }
}

// The controls marked '-' are not switched on, they merely keep their state; for this set they
// include both y_move buttons.
void ToolbarState::DisableToolbarExceptMoveDownY()
{
    state_.idleMark = 0;
    ApplyControlSet(ControlSet::ExceptMoveDownY);
}

void ToolbarState::DisableToolbarExceptMoveLeft()
{
    state_.idleMark = 0;
    ApplyControlSet(ControlSet::ExceptMoveLeft);
}

void ToolbarState::DisableToolbarExceptMoveRight()
{
    state_.idleMark = 0;
    ApplyControlSet(ControlSet::ExceptMoveRight);
}

void ToolbarState::DisableToolbarExceptMoveUpY()
{
    state_.idleMark = 0;
    ApplyControlSet(ControlSet::ExceptMoveUpY);
}

void ToolbarState::EnableAllButtonInitOver()
{
    state_.idleMark = 1;
    ApplyControlSet(ControlSet::InitOver);
}

void ToolbarState::DisableToolbarForPrinting()
{
    // The start button goes first so that a second click cannot start the job twice.
    Enable("Toolbar_StartPrint", false);
    Enable("Toolbar_Pause", true);
    ApplyControlSet(ControlSet::Printing);
    // The table leaves both trim buttons alone in the printing set, because their state depends on
    // whether a pattern job is running.
    const bool off = (state_.patternJob.load() && state_.printJobRunning.load()) || state_.cleaningState.load();
    Enable("trim_btn", !off);
    Enable("adjusted_two_way_btn", !off);
}
