/*
 * Builds and recognises the lock frame. Build starts from zeroed bytes and computes the checksum
 * last, because it must cover the mode and code; the readers use the same offsets.
 */
#include "boardlink/link/LockFrame.h"

#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"

#include <cstring>

uint32_t LockFrame::ModeFor(uint8_t code)
{
    return (code == kCodeRegionA || code == kCodeRegionB) ? kModeRegion : kModeDefault;
}

std::array<uint8_t, LockFrame::kSize> LockFrame::Build(uint32_t mode, uint8_t code)
{
    std::array<uint8_t, kSize> f{};
    std::memcpy(f.data(), NetPacketHeader::kBasePattern, sizeof NetPacketHeader::kBasePattern);
    f[12] = 0x00;
    f[13] = uint8_t(kSize);
    f[14] = 0x00;
    f[15] = 0x01;
    wire::PutBe32(f.data() + 24, kCommandWord);
    wire::PutBe32(f.data() + 28, mode);
    f[35] = code;
    NetPacketHeader::SetChecksum(f.data(), int32_t(kSize));
    return f;
}

bool LockFrame::IsLockFrame(const uint8_t* frame, size_t length)
{
    // The size test comes first so the later reads stay in bounds. GetLength masks the flag bits,
    // so a frame stamped with the length flag still matches.
    return length >= kSize && NetPacketHeader::GetLength(frame) == kSize &&
           NetPacketHeader::GetType(frame) == NetPacketHeader::kTypeToBoard &&
           NetPacketHeader::GetCommandWord(frame) == kCommandWord;
}

uint32_t LockFrame::GetMode(const uint8_t* frame)
{
    return wire::GetBe32(frame + 28);
}
