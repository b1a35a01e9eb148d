/*
 * Lets the user pick one drive voltage as a percentage, by slider or by number box. OnInitDialog
 * counts the channels with a nonzero pulse width, then turns the reference channel's width into
 * the starting slider position. Slider moves are copied into the number box, and OnOK takes the
 * result from that box alone.
 */
#include "settings/HeadVoltageDlg.h"

#include <cmath>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/ui/DialogRange.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"

using namespace platform::ui;

namespace {
// The slider's release-capture notification (not among the platform's names).
constexpr uint32_t kReleasedCapture = 0u - 16u;
}  // namespace

int VoltagePercentOfPulseWidth(double w)
{
    // Both scales meet the same 0 to 100 range: width 20 gives 50.5 and so 50, and width 256 gives
    // 77 * 100 / 154 + 0.5, also 50. Widths just above 40 come out negative on the wide scale and
    // end as 0.
    const double p = w > 40 ? (w - 179) * 100 / 154 + 0.5 : w * 2.5 + 0.5;
    // Written as a negation so that a NaN width also gives 0 instead of reaching the integer cast.
    if (!(p > 0))
        return 0;
    return p >= 100 ? 100 : int(p);
}

int VoltageReferenceChannel(int channelCount, const std::vector<int>& socketMap, int referenceIndex)
{
    if (channelCount <= 1 || referenceIndex < 0 || size_t(referenceIndex) >= socketMap.size())
        return referenceIndex;
    // Maps socket 10 to channel 2; adding 8 keeps a negative entry in range, so -1 gives 7.
    return ((socketMap[size_t(referenceIndex)] % 8) + 8) % 8;
}

CPrinterVoltageConfig::CPrinterVoltageConfig(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent)
{
    AddMessageMap({
        ON_WM_HSCROLL([this](uint32_t, int, DialogControl*) { CopySliderToEdit(); }),
        ON_NOTIFY(kReleasedCapture, IDC_SLIDER, [this](NotifyHeader*, intptr_t*) { CopySliderToEdit(); }),
    });
}

double CPrinterVoltageConfig::ReadPulseWidth(int channel) const
{
    const auto& boards = GetBoards();
    // Only the first board is consulted. With no board or codec the width is 0, which OnInitDialog
    // counts as a dead channel.
    if (boards.empty() || !boards.front() || !GetCodec())
        return 0;
    _Message* status = boards.front()->GetMessage("电压状态");
    return status ? GetCodec()->getParmentResult(status, "PluseWidth" + std::to_string(channel)) : 0;
}

bool CPrinterVoltageConfig::OnInitDialog()
{
    channelCount_ = 0;
    for (int n = 0; n < 8; ++n)
        if (ReadPulseWidth(n) != 0)
            ++channelCount_;
    edit_.SubclassDlgItem(IDC_VOLTAGE, this);
    spin_.SubclassDlgItem(IDC_VOLTAGE_SPIN, this);
    InitNumSpinEdit(&spin_, &edit_, 0, 100, 5, 1.0, 1.0, "");
    // The range is set before ShowCurrentVoltage positions the slider, and the channel count is
    // ready by then because it decides which channel is read.
    if (auto* slider = GetDlgItemAs<SliderControl>(IDC_SLIDER))
        slider->SetRange32(0, 100);
    ShowCurrentVoltage();
    referenceIndex_ = 0;
    RegisterControl(GetDlgItem(IDOK));
    return true;
}

void CPrinterVoltageConfig::ShowCurrentVoltage()
{
    const int channel = VoltageReferenceChannel(channelCount_, socketMap_, referenceIndex_);
    auto* slider = GetDlgItemAs<SliderControl>(IDC_SLIDER);
    if (!slider)
        return;
    slider->SetPos(VoltagePercentOfPulseWidth(ReadPulseWidth(channel)));
    CopySliderToEdit();
}

void CPrinterVoltageConfig::CopySliderToEdit()
{
    if (auto* slider = GetDlgItemAs<SliderControl>(IDC_SLIDER))
        spin_.SetPos(slider->GetPos(), 1.0);
}

void CPrinterVoltageConfig::OnOK()
{
    // A failed check returns before anything is stored, so the result stays at -1 and the dialog
    // stays open.
    if (!CheckSpinInput(&spin_, settings::IsEnglish(*this) ? "Voltage(%)" : "电压(%)"))
        return;
    SetAccepted(true);
    result_ = spin_.GetPos(1.0);
    EndDialog(IDOK);
}
