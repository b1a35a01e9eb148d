/*
 * Decides from a package's type byte, path and size whether a board may take it and where in flash
 * it goes. MapFirmwareType comes first, because the other checks work on the target or base it
 * yields. Nothing here talks to a board or keeps state.
 */
#include "updater/FirmwarePackage.h"

namespace {

constexpr size_t kHeaderBytes = 64;
constexpr uint32_t kBlockBytes = 256;
constexpr uint64_t kAddressLimit = 0xFFFFFF;

}  // namespace

FirmwareTarget MapFirmwareType(uint8_t rawType, const FirmwareBoardTraits& board)
{
    FirmwareTarget target;
    target.t = rawType;
    switch (rawType) {
        case 6:
        case 7:
        case 8:
            // Type 6 is not refused here. The target is filled in even on refusal, so callers must
            // test refused themselves.
            if ((rawType == 7 && !board.motionVerE) || (rawType == 8 && !board.upperFlashBank)) target.refused = true;
            // Types 6, 7 and 8 become areas 0, 1 and 2.
            target.t = rawType % 3;
            target.base = 0x400000;
            break;
        case 10:
            target.t = 0;
            target.s = 3;
            target.f = 1;
            break;
        case 11:
        case 12:
            // On other head types t stays 11 or 12 without extended, which BoardKindAccepts then
            // turns down.
            if (board.headType98Or1118) {
                target.t = 2;
                target.base = rawType == 11 ? 0x200000 : 0x600000;
            }
            break;
        case 13: case 14: case 15: case 16: case 19: case 20: case 21: case 22: case 23:
            target.extended = true;
            break;
        default:
            break;
    }
    return target;
}

bool HeadTagsMatch(uint8_t rawType, const FirmwareTarget& target, const std::string& path, int headCount)
{
    if (target.t != 2 && !target.extended) return true;
    if (rawType == 15 || rawType == 16 || rawType == 20 || rawType == 22) return true;
    auto has = [&](const char* tag) { return path.find(tag) != std::string::npos; };
    switch (headCount) {
        case 2: return !(has("4H") || has("8H"));
        case 4: return !(has("1H") || has("2H") || has("8H"));
        case 8: return !(has("1H") || has("2H") || has("4H"));
        default: return true;
    }
}

bool BoardKindAccepts(const FirmwareTarget& target, bool addressKind1)
{
    if (addressKind1) return target.t == 1 || target.t == 2;
    return target.t <= 3 || target.extended;
}

bool FirmwareHeaderValid(const std::string& bytes, uint32_t base)
{
    if (bytes.size() <= kHeaderBytes) return false;
    for (size_t i = 1; i < kHeaderBytes; ++i)
        if (bytes[i] != 0) return false;
    // Rounds up to whole blocks: 300 image bytes give 2 blocks, so from base 0 the last address is
    // 511.
    const uint64_t blocks = (bytes.size() - kHeaderBytes + kBlockBytes - 1) / kBlockBytes;
    return uint64_t(base) + kBlockBytes * blocks - 1 <= kAddressLimit;
}
