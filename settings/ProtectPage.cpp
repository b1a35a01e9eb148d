/*
 * Shows ten stored settings, eight numbers and two choices, and writes them back on OK. One table
 * drives the numbers: row i of kPairs belongs to edits_[i] and spins_[i] for setup, loading,
 * checking and writing. OnInitDialog binds and fills the controls, OnBnClickedOk checks all
 * numbers before it writes the first, then sends two requests to the owner window.
 */
#include "settings/ProtectPage.h"

#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "settings/SpinEditLeave.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {
constexpr const char* kMethod = "auto_wet_type";
constexpr const char* kFrequency = "auto_wet_spray_frequency";
// Index of the spray time in kPairs: it is written after the combos.
constexpr size_t kSprayTime = 7;
}  // namespace

// Load and write order; the spray time comes last.
const std::array<CPrinterProtect::Pair, 8> CPrinterProtect::kPairs{{
    {IDC_SPRAY_SPAN, IDC_SPRAY_SPAN_SPIN, "auto_wet_spray_span", 0, 10000, 10, "Interval(S)", "闪喷间隔(秒)"},
    {IDC_STRENGTH, IDC_STRENGTH_SPIN, "auto_wet_spray_strength", 0, 100, 10, "Strength(%)", "闪喷强度(%)"},
    {IDC_SUCK_SPAN, IDC_SUCK_SPAN_SPIN, "auto_wet_ink_suck_span", 0, 10000, 10, "Interval(S)", "间隔(秒)"},
    {IDC_SUCK_TIME, IDC_SUCK_TIME_SPIN, "auto_wet_ink_suck_time", 0, 10000, 10, "Time(S)", "持续时间(秒)"},
    {IDC_PAD_HEIGHT, IDC_PAD_HEIGHT_SPIN, "auto_wet_spray_mn", 0, 100000, 10, "M3 Height(Pulse)", "墨垫高度(脉冲)"},
    {IDC_SCRAPER1, IDC_SCRAPER1_SPIN, "m_scrape_pose1", 0, 100000, 10, "Scraper1 Move(Pulse)", "刮片1移动(脉冲)"},
    {IDC_SCRAPER2, IDC_SCRAPER2_SPIN, "m_scrape_pose2", 0, 100000, 10, "Scraper2 Move(Pulse)", "刮片2移动(脉冲)"},
    {IDC_SPRAY_TIME, IDC_SPRAY_TIME_SPIN, "m_orgin_spary_wet_timeout", 60, 3600, 600, "Spray Time(S)", "闪喷时间(秒)"},
}};

CPrinterProtect::CPrinterProtect(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent) {
    // The message's arguments are ignored, so leaving one edit checks all eight. The pointers are
    // collected afresh for each message and aim at members of this page.
    AddMessageMap({ON_MESSAGE(CNumEdit::kKillFocusMessage, [this](uintptr_t, intptr_t) -> intptr_t {
        std::array<CNumEdit*, 8> edits{};
        for (size_t i = 0; i < edits.size(); ++i) edits[i] = &edits_[i];
        settings::ReplaceOutOfRangeByMinimum(edits);
        return 0;
    })});
}

bool CPrinterProtect::OnInitDialog() {
    // Edit and spin must both be bound to their controls before InitNumSpinEdit joins them and
    // sets the row's range and start value; the stored values are loaded over that start value
    // further down.
    for (size_t i = 0; i < kPairs.size(); ++i) {
        edits_[i].SubclassDlgItem(kPairs[i].edit, this);
        spins_[i].SubclassDlgItem(kPairs[i].spin, this);
        InitNumSpinEdit(&spins_[i], &edits_[i], kPairs[i].low, kPairs[i].high, kPairs[i].start, 1, 1, "");
    }
    // The lists are filled before ShowComboValue runs, so that there are entries to select from.
    // Only the method list depends on the language.
    settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(IDC_METHOD),
                                settings::IsEnglish(*this) ? kMethodsEnglish : kMethodsChinese);
    settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(IDC_FREQUENCY), kFrequencies);
    for (size_t i = 0; i < kPairs.size(); ++i) ShowSpinValue(&spins_[i], kPairs[i].field, kEepromMessage, 1.0);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_FREQUENCY), kFrequency, kEepromMessage, true);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_METHOD), kMethod, kEepromMessage, true);
    RegisterControl(GetDlgItem(IDOK));
    return true;
}

void CPrinterProtect::OnBnClickedOk() {
    // Text that cannot be stored is named and nothing is written or sent.
    const bool english = settings::IsEnglish(*this);
    // The check has a loop of its own: done inside the write loop, a bad fifth value would leave
    // the first four already written.
    for (size_t i = 0; i < kPairs.size(); ++i)
        if (!CheckSpinInput(&spins_[i], english ? kPairs[i].labelEn : kPairs[i].labelZh)) return;
    // Stops before index 7, the spray time, which is written after both combos. A new row
    // therefore goes in front of the spray time, and kSprayTime and the array sizes of 8 change
    // with it.
    for (size_t i = 0; i < kSprayTime; ++i) WriteSpinValue(&spins_[i], kPairs[i].field, kEepromMessage, 1.0);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_FREQUENCY), kFrequency, kEepromMessage);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_METHOD), kMethod, kEepromMessage);
    WriteSpinValue(&spins_[kSprayTime], kPairs[kSprayTime].field, kEepromMessage, 1.0);
    // Without an owner the values are still written, but nobody is asked to apply them.
    if (GetOwnerWindow() == 0) return;
    // Apply goes first, so that the second request acts on the method just chosen and not on the
    // previous one.
    Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
    Loop().SendMessage(GetOwnerWindow(), request::kPrinterProtect);
}
