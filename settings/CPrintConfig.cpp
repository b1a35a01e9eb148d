/*
 * Edits one job through two records: the snapshot follows the fields as they change, and OnOK
 * copies the fields into the live job. Copies, gaps and area determine the printed length and
 * width, and typing a length or width works backwards to a copy count. Both directions store their
 * result in the snapshot and then ask the owner window to refresh its job information. SetJob has
 * to come before OnInitDialog, because the change handlers stay idle until that has filled the
 * fields from a job.
 */
#include "settings/CPrintConfig.h"

#include <cmath>

#include "boardlink/writeback/SettingsWriteBack.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "settings/PrintConfigRules.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {

// One numeric field: its edit and spin control IDs, followed by the limits and increments handed
// to InitNumSpinEdit.
struct FieldSpec {
    int edit, spin;
    double low, high, delta, step;
};

// Indexed by Field, so the rows must stay in the order of that enum; a swapped row would tie a
// value to the wrong control. Length and Width are in metres, the gaps and area fields in
// millimetres.
constexpr std::array<FieldSpec, CPrintConfig::kFields> kSpecs{{
    {CPrintConfig::IDC_COPY_X, 1049, 0.001, 1e9, 1, 0.001},
    {CPrintConfig::IDC_COPY_Y, 1053, 0.001, 1e9, 1, 0.001},
    {CPrintConfig::IDC_SPACE_X, 1051, 0, 100000, 1, 0.01},
    {CPrintConfig::IDC_SPACE_Y, 1055, 0, 100000, 1, 1},
    {CPrintConfig::IDC_LENGTH, 1071, 0, 1000000, 1, 0.001},
    {CPrintConfig::IDC_WIDTH, 3073, 0, 1000000, 1, 0.001},
    {CPrintConfig::IDC_FEATHER, 1065, 0, 100, 0.5, 0.1},
    {CPrintConfig::IDC_AREA_X, 1057, 0, 100000, 1, 0.001},
    {CPrintConfig::IDC_AREA_Y, 1059, 0, 1000000, 1, 0.001},
    {CPrintConfig::IDC_AREA_W, 1061, 0, 100000, 1, 0.001},
    {CPrintConfig::IDC_AREA_H, 1063, 0, 1000000, 1, 0.001},
}};

// Controls that are usable only while area printing is checked.
constexpr std::array<int, 5> kAreaControls{CPrintConfig::IDC_SET_AREA, CPrintConfig::IDC_AREA_X,
                                           CPrintConfig::IDC_AREA_Y, CPrintConfig::IDC_AREA_W,
                                           CPrintConfig::IDC_AREA_H};

}  // namespace

CPrintConfig::CPrintConfig(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent)
{
    // Pass and feather have no handler here: they do not reach the snapshot and are read only in
    // OnOK.
    AddMessageMap({
        ON_BN_CLICKED(IDC_SET_AREA, [this] { OnSetArea(); }),
        ON_BN_CLICKED(IDC_AREA_PRINT, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_COPY_X, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_COPY_Y, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_SPACE_X, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_SPACE_Y, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_AREA_X, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_AREA_Y, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_AREA_W, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_AREA_H, [this] { OnFieldsChanged(); }),
        ON_EN_CHANGE(IDC_LENGTH, [this] { OnLengthChanged(); }),
        ON_EN_CHANGE(IDC_WIDTH, [this] { OnWidthChanged(); }),
        ON_MESSAGE(kAreaPicked, [this](uintptr_t, intptr_t) -> intptr_t {
            OnAreaPicked();
            return 0;
        }),
    });
}

void CPrintConfig::SetJob(TaskInfo* live, TaskInfo* snapshot, double bigDropFactor)
{
    live_ = live;
    snapshot_ = snapshot;
    bigDrop_ = bigDropFactor;
}

double CPrintConfig::FieldValue(Field field) const { return spins_[field].GetPos(1.0); }

void CPrintConfig::ShowField(Field field, double value) { spins_[field].SetPos(value, 1.0); }

void CPrintConfig::ShowArea(const TaskInfo& job)
{
    ShowField(AreaX, job.area_x_mm);
    ShowField(AreaY, job.area_y_mm);
    ShowField(AreaW, job.area_width_mm);
    ShowField(AreaH, job.area_height_mm);
}

void CPrintConfig::ShowPrintedSize(TaskInfo& job)
{
    // The job gives millimetres and the fields show metres, so 2500 mm appears as 2.5.
    ShowField(Length, job.GetPrintLengthMm() / 1000);
    ShowField(Width, job.GetPrintWidthMm() / 1000);
}

void CPrintConfig::ShowInkEstimate()
{
    const double ml = snapshot_ ? EstimateInkConsumption(*snapshot_, bigDrop_) : 0.0;
    SetDlgItemText(IDC_INK, platform::Utf8ToUtf16(DoubleToFixedString(ml) + "mL"));
}

void CPrintConfig::EnableAreaControls(bool enable)
{
    for (int id : kAreaControls)
        if (DialogControl* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void CPrintConfig::SendRequest(uint32_t message)
{
    // A dialog without an owner window has nobody to inform, and the request is dropped.
    if (GetOwnerWindow() != 0)
        Loop().SendMessage(GetOwnerWindow(), message);
}

bool CPrintConfig::OnInitDialog()
{
    // Filling the fields can raise change messages. While this is false the handlers ignore them,
    // so half-filled fields are not copied into the snapshot.
    initialised_ = false;
    for (size_t i = 0; i < kFields; ++i) {
        edits_[i].SubclassDlgItem(kSpecs[i].edit, this);
        spins_[i].SubclassDlgItem(kSpecs[i].spin, this);
        InitNumSpinEdit(&spins_[i], &edits_[i], kSpecs[i].low, kSpecs[i].high, 0, kSpecs[i].delta, kSpecs[i].step, "");
    }
    // Without both records the dialog still opens, but initialised_ stays false and edits have no
    // effect on a snapshot.
    if (!live_ || !snapshot_)
        return true;
    TaskInfo& job = *live_;
    // Depends on the image resolution as well as on machine settings, so it is worked out anew for
    // each job before the pass list is built from it.
    smallestPass_ = SmallestPassCount(job.header.xDpi, job.header.yDpi, GetXPrintResolutionDpi(), GetGroupCount(),
                                      GetPrinterTypeEntry());
    auto* pass = GetDlgItemAs<ComboBoxControl>(IDC_PASS);
    settings::FillComboFromList(pass, PassListText(smallestPass_));
    if (pass)
        pass->SetCurSel(job.pass_setting);
    ShowField(CopyX, job.copies_x);
    ShowField(CopyY, job.copies_y);
    ShowField(SpaceY, job.space_y_mm);
    ShowField(SpaceX, job.space_x_mm);
    // Has to run before ShowArea, so that the fields show an area that has been fitted to the
    // image.
    ClampAreaToImage(job);
    ShowArea(job);
    CheckDlgButton(IDC_AREA_PRINT, job.area_print ? 1 : 0);
    if (!job.area_print)
        EnableAreaControls(false);
    ShowPrintedSize(job);
    ShowField(Feather, job.feather);
    ShowInkEstimate();
    initialised_ = true;
    return true;
}

// Compares the fields with the snapshot first, so that a message without a real change causes no
// refresh of the owner.
void CPrintConfig::OnFieldsChanged()
{
    if (!initialised_ || !snapshot_)
        return;
    TaskInfo& s = *snapshot_;
    const bool area = IsDlgButtonChecked(IDC_AREA_PRINT) == 1;
    const std::array<std::pair<Field, double*>, 8> fields{{{CopyX, &s.copies_x},
                                                           {CopyY, &s.copies_y},
                                                           {AreaX, &s.area_x_mm},
                                                           {AreaY, &s.area_y_mm},
                                                           {AreaW, &s.area_width_mm},
                                                           {AreaH, &s.area_height_mm},
                                                           {SpaceX, &s.space_x_mm},
                                                           {SpaceY, &s.space_y_mm}}};
    bool unchanged = area == (s.area_print != 0);
    // Differences below 0.1 do not count as a change: 10 against 10.05 leaves the snapshot alone.
    // As soon as one field differs by 0.1 or more, or the check box differs, all eight values are
    // copied.
    for (const auto& [field, value] : fields)
        unchanged = unchanged && std::fabs(FieldValue(field) - *value) < 0.1;
    if (!unchanged) {
        s.area_print = area ? 1 : 0;
        for (const auto& [field, value] : fields)
            *value = FieldValue(field);
        ShowPrintedSize(s);
        SendRequest(request::kJobInfo);
    }
    EnableAreaControls(s.area_print != 0);
    ShowInkEstimate();
}

// Shared by length and width: along selects the length with copies_y and space_y_mm, otherwise the
// width with copies_x and space_x_mm is used.
void CPrintConfig::ExtentTyped(Field extent, Field copies, bool along)
{
    // Only the operator's typing counts: the dialog's own writes happen with the focus elsewhere.
    const DialogControl* focus = GetFocus();
    if (!initialised_ || !snapshot_ || !focus || focus != GetDlgItem(kSpecs[extent].edit))
        return;
    TaskInfo& s = *snapshot_;
    const double metres = FieldValue(extent);
    const double printed = (along ? s.GetPrintLengthMm() : s.GetPrintWidthMm()) / 1000;
    // The limit is 0.0001 m, or 0.1 mm, so retyping the size already shown does not alter the copy
    // count. Written as a negation, the test also returns for NaN.
    if (!(std::fabs(metres - printed) > 0.0001))
        return;
    const double usable = along ? GetAreaLengthMm(s) : GetAreaWidthMm(s);
    // An empty image or area has no copy count for any length.
    if (!(usable > 0))
        return;
    // A reference into the snapshot, so the new count is stored before ShowField runs. A change
    // message raised by that write then finds field and snapshot in agreement, and OnFieldsChanged
    // does not overwrite the size being typed.
    double& count = along ? s.copies_y : s.copies_x;
    count = CopiesForExtent(metres, along ? s.space_y_mm : s.space_x_mm, usable);
    ShowField(copies, count);
    SendRequest(request::kJobInfo);
}

void CPrintConfig::OnLengthChanged() { ExtentTyped(Length, CopyY, true); }
void CPrintConfig::OnWidthChanged() { ExtentTyped(Width, CopyX, false); }

void CPrintConfig::OnSetArea()
{
    SendRequest(request::kPrintAreaSelect);
    // Compares the fields with the snapshot again after the request, and brings the area controls
    // and ink estimate up to date.
    OnFieldsChanged();
}

void CPrintConfig::OnAreaPicked()
{
    if (!snapshot_)
        return;
    // Clamping works on a copy; the snapshot itself is changed only through OnFieldsChanged when
    // the fields differ from it.
    TaskInfo area = *snapshot_;
    ClampAreaToImage(area);
    ShowArea(area);
}

void CPrintConfig::OnOK()
{
    // Everything is read from the controls, not from the snapshot, so changes too small for
    // OnFieldsChanged are still stored here.
    if (live_) {
        TaskInfo& job = *live_;
        job.copies_x = FieldValue(CopyX);
        job.copies_y = FieldValue(CopyY);
        job.area_print = IsDlgButtonChecked(IDC_AREA_PRINT) == 1 ? 1 : 0;
        job.area_x_mm = FieldValue(AreaX);
        job.area_y_mm = FieldValue(AreaY);
        job.area_width_mm = FieldValue(AreaW);
        job.area_height_mm = FieldValue(AreaH);
        // Needs the area flag and all four area values in place, so it comes after those
        // assignments.
        ApplyAreaOnOk(job);
        job.space_x_mm = FieldValue(SpaceX);
        job.space_y_mm = FieldValue(SpaceY);
        // A job whose pass choice the list does not hold keeps it unless one is picked.
        if (const auto* pass = GetDlgItemAs<ComboBoxControl>(IDC_PASS); pass && pass->GetCurSel() >= 0)
            job.pass_setting = pass->GetCurSel();
        job.feather = FieldValue(Feather);
    }
    SetAccepted(true);
    EndDialog(IDOK);
}
