/*
 * Collects three numbers for a spray and hands them back through getters after OK. The fields
 * start from a stored message, with its period converted to a frequency. The quantity's upper
 * limit is the current frequency, so the limit is renewed by a timer, when an edit loses focus and
 * again on OK. OnOK stores the results only after all three fields have passed both checks.
 */
#include "settings/FlashSprayDlg.h"

#include <cmath>
#include <span>

#include "codec/Decode.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "platform/os/TextCodec.h"
#include "settings/SpinEditLeave.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
constexpr const char* kSprayMessage = "闪喷参数";
// Index into every three-element array of this dialog, so the tables below must keep this order.
enum { kInterval, kQuantity, kFrequency };
constexpr std::array<int, 3> kEdits = {CSparyConfigWnd::IDC_INTERVAL, CSparyConfigWnd::IDC_QUANTITY,
                                       CSparyConfigWnd::IDC_FREQUENCY};
constexpr std::array<int, 3> kSpins = {CSparyConfigWnd::IDC_INTERVAL_SPIN, CSparyConfigWnd::IDC_QUANTITY_SPIN,
                                       CSparyConfigWnd::IDC_FREQUENCY_SPIN};
constexpr std::array<double, 3> kHigh = {10, 5000, 5000};
}  // namespace

CSparyConfigWnd::CSparyConfigWnd(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent)
{
    AddMessageMap({
        ON_WM_TIMER([this](uintptr_t id) {
            // The timer lets the quantity limit follow a frequency that is still being typed,
            // before its edit loses focus.
            if (id == kLimitTimer)
                LimitQuantity();
        }),
        // Only the edit left is corrected: a quantity above a frequency lowered elsewhere stays
        // visible for OK to name.
        ON_EN_KILLFOCUS(IDC_INTERVAL, [this] { LeaveEdit(kInterval); }),
        ON_EN_KILLFOCUS(IDC_QUANTITY, [this] { LeaveEdit(kQuantity); }),
        ON_EN_KILLFOCUS(IDC_FREQUENCY, [this] { LeaveEdit(kFrequency); }),
    });
}

bool CSparyConfigWnd::OnInitDialog()
{
    for (size_t i = 0; i < 3; ++i) {
        edits_[i].SubclassDlgItem(kEdits[i], this);
        spins_[i].SubclassDlgItem(kSpins[i], this);
        InitNumSpinEdit(&spins_[i], &edits_[i], 0, kHigh[i], 0, 1.0, 0, "");
    }
    _Message* spray = FindMessage(kSprayMessage);
    // If the message or the codec is missing, the fields keep their initial 0.
    if (spray && GetCodec()) {
        const double time = GetCodec()->getParmentResult(spray, "printtime");
        const double count = GetCodec()->getParmentResult(spray, "printcount");
        // Frequency is the reciprocal of the period, rounded to six decimals to hide
        // floating-point noise: 0.001 gives 1000 and 0.003 gives 333.333333.
        const double period = GetCodec()->getParmentResult(spray, "printperiod");
        spins_[kInterval].SetPos(time, 1.0);
        spins_[kQuantity].SetPos(count, 1.0);
        // A period of 0 has no frequency: the edit stays at 0.
        if (period > 0)
            spins_[kFrequency].SetPos(std::round(1.0 / period * 1e6) / 1e6, 1.0);
    }
    SetTimer(kLimitTimer, kLimitMs);
    return true;
}

void CSparyConfigWnd::LeaveEdit(size_t index)
{
    // Comes first so that the quantity is judged against the present frequency, not the one from
    // the last timer tick.
    LimitQuantity();
    CNumEdit* edit = &edits_[index];
    settings::ReplaceOutOfRangeByMinimum(std::span<CNumEdit* const>(&edit, 1));
}

bool CSparyConfigWnd::CheckShownValue(size_t index, const std::string& label)
{
    // The input check covers typed text only; a quantity the dialog showed can fall out of range
    // when the frequency is lowered, and must not pass as 0.
    CNumEdit& edit = edits_[index];
    const int verbose = edit.GetVerbose();
    // Verbose is off only during this test and is restored afterwards, since this function shows
    // its own message.
    edit.SetVerbose(0);
    const bool valid = edit.IsValid() == 0;
    edit.SetVerbose(verbose);
    if (valid)
        return true;
    double low = 0, high = 0;
    // This is the range in force now: with a frequency of 20, the message for the quantity says 0
    // to 20.
    edit.GetRange(low, high);
    const bool english = settings::IsEnglish(*this);
    const std::string range = shell::FormatDouble("%g", low) + (english ? " to " : " 到 ") + shell::FormatDouble("%g", high);
    const std::string text = english ? "The value of \"" + label + "\" is not valid: enter a number from " + range + "."
                                     : "“" + label + "”的数值无效：请输入 " + range + " 之间的数字。";
    shell::ShellMessageBox(platform::Utf8ToUtf16(text), std::u16string(), MB_ICONERROR | MB_OK | MB_TOPMOST, GetSafeHwnd());
    if (edit.GetControl())
        GotoDlgCtrl(edit.GetControl());
    return false;
}

void CSparyConfigWnd::LimitQuantity()
{
    // A frequency of 0 therefore leaves 0 as the only valid quantity.
    const double frequency = spins_[kFrequency].GetPos(1.0);
    spins_[kQuantity].SetRange(0, frequency);
}

void CSparyConfigWnd::OnOK()
{
    // The last timer tick can be up to half a second old, so the limit is renewed before checking.
    LimitQuantity();
    const bool english = settings::IsEnglish(*this);
    const std::array<const char*, 3> labels = {english ? "Interval(S)" : "间隔(秒)", english ? "Quantity" : "数量",
                                               english ? "Frequency(Hz)" : "频率(Hz)"};
    // Stops at the first field that fails, so the operator sees one message at a time and the
    // stored results stay unchanged.
    for (size_t i = 0; i < 3; ++i)
        if (!CheckSpinInput(&spins_[i], labels[i]) || !CheckShownValue(i, labels[i]))
            return;
    SetAccepted(true);
    interval_ = spins_[kInterval].GetPos(1.0);
    quantity_ = spins_[kQuantity].GetPos(1.0);
    frequency_ = spins_[kFrequency].GetPos(1.0);
    EndDialog(IDOK);
}
