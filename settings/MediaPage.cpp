/*
 * Shows and stores the media settings held in the parameter message. OnInitDialog fills the
 * controls from it and OnBnClickedOk checks the edits, writes them back and then asks the owner to
 * apply them. Three number fields pass through the shared spin helpers, while the width has its
 * own pair of methods that convert between dots and millimetres with the X resolution. The owner
 * window and the messages must be bound before the page is initialised.
 */
#include "settings/MediaPage.h"

#include <string>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "settings/SpinEditLeave.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"

using namespace platform::ui;

namespace {
constexpr const char* kSensorType = "y_test_paper";
constexpr const char* kWidth = "m_material_width";
constexpr const char* kSensorDistance = "m_senser_printer_length";
constexpr const char* kInvalidDistance = "m_wuXiao_length";
constexpr const char* kPaperLength = "m_Remaining_paper_length";
}  // namespace

CPaperWidthDlg::CPaperWidthDlg(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent) {
    AddMessageMap({ON_CBN_SELCHANGE(IDC_SENSOR_TYPE, [this] { OnSensorTypeChanged(); }),
                   ON_MESSAGE(CNumEdit::kKillFocusMessage, [this](uintptr_t, intptr_t) -> intptr_t {
                       // The message does not say which edit was left, so all four are passed on
                       // and corrected together.
                       CNumEdit* const edits[] = {&widthEdit_, &sensorDistanceEdit_, &invalidDistanceEdit_,
                                                  &paperLengthEdit_};
                       settings::ReplaceOutOfRangeByMinimum(edits);
                       return 0;
                   })});
}

bool CPaperWidthDlg::OnInitDialog() {
    // Both lists name the choices in the same order, so a position means the same sensor type in
    // either language.
    settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(IDC_SENSOR_TYPE),
                                settings::IsEnglish(*this) ? "NULL;Low;High" : "无;低有效;高有效");
    // The edits and spins are tied to their template controls first; the range setup and the
    // values shown below work on these controls.
    widthEdit_.SubclassDlgItem(IDC_WIDTH, this);
    widthSpin_.SubclassDlgItem(IDC_WIDTH_SPIN, this);
    sensorDistanceEdit_.SubclassDlgItem(IDC_SENSOR_DISTANCE, this);
    sensorDistanceSpin_.SubclassDlgItem(IDC_SENSOR_DISTANCE_SPIN, this);
    invalidDistanceEdit_.SubclassDlgItem(IDC_INVALID_DISTANCE, this);
    invalidDistanceSpin_.SubclassDlgItem(IDC_INVALID_DISTANCE_SPIN, this);
    paperLengthEdit_.SubclassDlgItem(IDC_PAPER_LENGTH, this);
    paperLengthSpin_.SubclassDlgItem(IDC_PAPER_LENGTH_SPIN, this);
    // Of the four ranges, only the one for the sensor distance reaches below zero.
    InitNumSpinEdit(&widthSpin_, &widthEdit_, 0, 30000, 0, 1, 0.01, "");
    InitNumSpinEdit(&paperLengthSpin_, &paperLengthEdit_, 0, 3000000, 0, 1, 0.01, "");
    InitNumSpinEdit(&sensorDistanceSpin_, &sensorDistanceEdit_, -30000, 30000, 0, 1, 0.01, "");
    InitNumSpinEdit(&invalidDistanceSpin_, &invalidDistanceEdit_, 0, 30000, 0, 1, 0.01, "");

    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_SENSOR_TYPE), kSensorType, kEepromMessage, true);
    ShowSpinValue(&paperLengthSpin_, kPaperLength, kEepromMessage, 1.0);
    // The width pair keeps its own range: the field holds dots, the edit shows mm.
    widthSpin_.SetPos(GetMediaWidthMm(), 1.0);
    ShowSpinValue(&sensorDistanceSpin_, kSensorDistance, kEepromMessage, 1.0);
    ShowSpinValue(&invalidDistanceSpin_, kInvalidDistance, kEepromMessage, 1.0);
    // The wizard switches OK off while the boards are busy; the combo stays usable.
    RegisterControl(GetDlgItem(IDOK));
    return true;
}

double CPaperWidthDlg::GetMediaWidthMm() const {
    // Dots over dots per inch gives inches, times 25.4 gives mm: 7200 dots at 720 dpi are 10
    // inches, shown as 254 mm.
    const double mm = GetParameterValueByName(kEepromMessage, kWidth, 1.0) / GetXResolutionDpi() * 25.4;
    return mm == 0.0 ? kDefaultWidthMm : mm;
}

void CPaperWidthDlg::SaveMediaWidth() {
    // The edit's own text is read, not the spin's position, so what was typed is what gets
    // converted.
    const std::string text = platform::Utf16ToUtf8(widthEdit_.GetWindowText());
    // Text that is not a number reads 0; a width of 0 dots is stored as the default count of dots.
    const double mm = shell::ParseLeadingNumber(text).value_or(0.0);
    // The reverse of GetMediaWidthMm: 254 mm at 720 dpi gives 10 * 720 = 7200 dots.
    double dots = mm / 25.4 * GetXResolutionDpi();
    if (dots == 0.0) dots = kDefaultWidthDots;
    // The added half makes a later cut to a whole number round to the nearest: 7199.6 becomes
    // 7200.1, which cuts to 7200.
    SetParameterValue(kWidth, dots + 0.5, kEepromMessage);
}

void CPaperWidthDlg::OnBnClickedOk() {
    // Text that cannot be stored is named and nothing is written or sent.
    const bool english = settings::IsEnglish(*this);
    // The chain stops at the first field that fails, so one field is named at a time. The width is
    // not in it, since SaveMediaWidth has a fallback for text it cannot read.
    if (!CheckSpinInput(&paperLengthSpin_, english ? "Paper Length(m)" : "介质长度(m)") ||
        !CheckSpinInput(&sensorDistanceSpin_, english ? "Distance from Sensor to Head(mm)" : "传感器到喷头的距离(mm)") ||
        !CheckSpinInput(&invalidDistanceSpin_, english ? "Invalid distance(mm)" : "无效距离(mm)"))
        return;
    // Set only once the checks have passed, so a refused OK does not count as accepted.
    SetAccepted(true);
    // The width shows rounded mm (1800 for a stored 0): only an entered width is stored.
    if (widthEdit_.IsModified()) SaveMediaWidth();
    WriteSpinValue(&paperLengthSpin_, kPaperLength, kEepromMessage, 1.0);
    WriteSpinValue(&sensorDistanceSpin_, kSensorDistance, kEepromMessage, 1.0);
    WriteSpinValue(&invalidDistanceSpin_, kInvalidDistance, kEepromMessage, 1.0);
    // Sent after the writes, so the receiver finds the new values in place. Without an owner the
    // values are still written, but no one is asked to apply them.
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
}

void CPaperWidthDlg::OnSensorTypeChanged() {
    // No apply request is sent from here; a new type alone waits in the parameter for the next OK.
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_SENSOR_TYPE), kSensorType, kEepromMessage);
}
