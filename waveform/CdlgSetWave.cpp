/*
 * Shows three numbers of the caller as text and, on OK, parses them back into the same variables.
 * The caller's pointers are read in OnInitDialog and written in OnOK, so they must be valid until
 * the dialog has ended.
 */
#include "waveform/CdlgSetWave.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/os/TextCodec.h"
#include "waveform/WaveEditorMessages.h"
#include "waveform/WaveSegments.h"

using namespace platform::ui;

CdlgSetWave::CdlgSetWave(UiLoop& loop, double* start, double* end, double* lengthUs, UiPrompts* prompts)
    : Dialog(loop, kTemplateId, nullptr), start_(start), end_(end), length_(lengthUs), prompts_(prompts) {}

bool CdlgSetWave::OnInitDialog() {
    const int ids[3] = {IDC_START, IDC_END, IDC_LENGTH};
    const double* values[3] = {start_, end_, length_};
    for (int i = 0; i < 3; ++i) {
        char text[64];
        // Three decimals are all that survives: 1.23456 is shown as 1.235, and OK without an edit
        // stores 1.235.
        std::snprintf(text, sizeof text, "%0.3f", *values[i]);
        SetDlgItemText(ids[i], platform::Utf8ToUtf16(text));
    }
    return true;
}

double CdlgSetWave::ReadNumber(int id) const {
    const std::string text = platform::Utf16ToUtf8(GetDlgItemText(id));
    return std::strtod(text.c_str(), nullptr);  // not a number reads as 0
}

void CdlgSetWave::OnOK() {
    const double start = ReadNumber(IDC_START), end = ReadNumber(IDC_END), length = ReadNumber(IDC_LENGTH);
    EndDialog(IDOK);
    *start_ = start;
    *end_ = end;
    *length_ = length;
    // Out-of-limit values are only warned about; the curve takes them.
    if (start > kMaxWaveVoltage || end > kMaxWaveVoltage) ShowWaveWarning(prompts_, WaveCheckText(WaveCheck::VoltageTooHigh));
    // From 0 V to 24 V in 4 µs is a slope of 6 V/µs. A flat segment skips the test, so 0/0 is not
    // formed; a sloped one of length 0 divides to infinity and is warned about.
    const double rise = std::fabs(start - end);
    if (rise != 0 && !(rise / length <= kMaxWaveSlope)) ShowWaveWarning(prompts_, WaveCheckText(WaveCheck::SlopeTooHigh));
}
