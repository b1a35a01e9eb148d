/*
 * Shows five sensor fields of the EEPROM message in drop-down lists and writes them back on OK.
 * Two tables bind each list to its field, one in load order and one in write order, and both
 * directions simply walk them. The lists must be filled before the values are shown in them.
 */
#include "settings/CNormalSenserConfigWnd.h"

#include <string>

#include "platform/ui/DialogComboBox.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {

struct Binding {
    int id;
    const char* field;
};
// Load order; OK writes 1015 and 1014 first.
constexpr Binding kLoadOrder[] = {{CNormalSenserConfigWnd::IDC_PAPER_SENSOR, "y_lack_paper"},
                                  {CNormalSenserConfigWnd::IDC_INK_SENSOR_TYPE, "m_ink_sensor_type1"},
                                  {CNormalSenserConfigWnd::IDC_INK_SENSOR, "m_ink_sensor_pose1"},
                                  {CNormalSenserConfigWnd::IDC_DOWN_SENSOR, "m_wave_type"},
                                  {CNormalSenserConfigWnd::IDC_AUTO_PAPER, "Exsit_Cover_Sensor"}};
// Picks from kLoadOrder by position, so reordering that table changes the write order too.
constexpr Binding kWriteOrder[] = {kLoadOrder[1], kLoadOrder[2], kLoadOrder[0], kLoadOrder[3], kLoadOrder[4]};

}  // namespace

CNormalSenserConfigWnd::CNormalSenserConfigWnd(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent) {}

bool CNormalSenserConfigWnd::OnInitDialog() {
    std::string inputs;
    // Gives "S1;S2;" and so on up to "S24;", which puts S1 at position 0.
    for (int n = 1; n <= kSensorInputs; ++n) inputs += "S" + std::to_string(n) + ";";
    settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(IDC_INK_SENSOR), inputs);
    const std::string levels = settings::IsEnglish(*this) ? "NULL;Low;High" : "无;低有效;高有效";
    for (int id : {IDC_PAPER_SENSOR, IDC_INK_SENSOR_TYPE, IDC_DOWN_SENSOR, IDC_AUTO_PAPER})
        settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(id), levels);
    for (const Binding& b : kLoadOrder) ShowComboValue(GetDlgItemAs<ComboBoxControl>(b.id), b.field, kEepromMessage, true);
    // The wizard switches the page off while the boards are busy.
    RegisterControl(GetDlgItem(IDOK));
    return true;
}

// All fields are written before the request, so the main dialog applies the complete set.
void CNormalSenserConfigWnd::OnBnClickedOk() {
    for (const Binding& b : kWriteOrder) WriteComboValue(GetDlgItemAs<ComboBoxControl>(b.id), b.field, kEepromMessage);
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
}
