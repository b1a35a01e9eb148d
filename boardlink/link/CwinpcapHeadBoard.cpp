// The board link's head-board tests: every answer comes from headboard::Classify over the codes the
// board reports, so no other place interprets them.
#include <cmath>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/HeadBoardType.h"

namespace {

constexpr double kNarrowPulseWidthLimit = 40;

headboard::BoardClass ClassOf(Cwinpcap& link) {
    return headboard::Classify(headboard::HeaderTypeFromValue(link.GetParamValue("头板信息", "HeaderType")),
                               headboard::PrinterVariantFromValue(link.GetParamValue("打印返回", "PrinterTypeAndCount")));
}

}  // namespace

uint8_t Cwinpcap::IsSmallCoreBoard() const {
    // The live messages are created on first use, which is why the lookup is not const.
    const headboard::BoardClass c = ClassOf(const_cast<Cwinpcap&>(*this));
    if (c.eightHeadVariant) eightHeadVariant_ = 1;
    return c.smallCore ? 1 : 0;
}

int32_t Cwinpcap::GetHeadCount() {
    const headboard::BoardClass c = ClassOf(*this);
    if (c.twoHeadVariant) twoHeadVariant_ = 1;
    if (c.eightHeadVariant) eightHeadVariant_ = 1;
    return c.headCount;
}

uint8_t Cwinpcap::SupportsWaveUpgrade() { return ClassOf(*this).waveWritable ? 1 : 0; }

uint8_t Cwinpcap::UsesUpperFlashBank() { return ClassOf(*this).upperFlashBank ? 1 : 0; }

bool Cwinpcap::HasNarrowPulseWidths() {
    const int32_t heads = GetHeadCount();
    for (int32_t i = 0; i < heads; ++i)
        if (GetParamValue("电压状态", "PluseWidth" + std::to_string(i)) > kNarrowPulseWidthLimit) return false;
    return true;
}

uint8_t Cwinpcap::IsHeadBoardCrcOk() {
    if (!SupportsWaveUpgrade()) return 1;
    return GetParamValue("板卡状态", "HB_crc_err") == 0 ? 1 : 0;
}

int32_t Cwinpcap::GetPointType() {
    const double v = std::trunc(GetParamValue("电压设置值", "pointtype"));
    return std::isfinite(v) ? static_cast<int32_t>(v) : 0;
}

uint32_t Cwinpcap::GetHeadBoardNumber() const {
    const uint8_t* p = images_[0].get() + kHeadBoardNumberAt;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
