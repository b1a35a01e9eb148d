#include "printdata/BandFrame.h"

#include <cstring>

namespace {

void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t GetBe32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

void BandFrame::Init(uint8_t* record, uint8_t boardByte, uint32_t bandIndex, uint32_t frameIndex,
                     uint32_t addressWord)
{
    PutLe32(record + 8, kFrameBytes);
    PutLe32(record + 12, kFrameBytes);
    record[16] = boardByte;
    record[17] = 0x34;
    record[18] = 0x56;
    record[19] = 0x78;
    PutLe32(record + 20, addressWord);
    record[24] = 0xFC;
    record[25] = 0x98;
    record[26] = 0x10;
    record[27] = 0x99;
    record[28] = static_cast<uint8_t>(kFrameBytes >> 8);
    record[29] = static_cast<uint8_t>(kFrameBytes & 0xFF);
    record[30] = 0;
    record[31] = 0;
    PutBe32(record + 32, bandIndex);
    PutBe32(record + 36, frameIndex);
}

void BandFrame::Reset(uint8_t* record, uint8_t boardByte, uint32_t bandIndex, uint32_t frameIndex,
                      uint32_t addressWord)
{
    std::memset(record, 0, kRecordBytes);
    Init(record, boardByte, bandIndex, frameIndex, addressWord);
}

void SetBandFrameChecksum(uint8_t* record, uint32_t length)
{
    if (length < 8)
        return;
    uint8_t* frame = record + BandFrame::kHeaderBytes;
    uint32_t words = length / 4;
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 1 < words; ++i)
        sum += GetBe32(frame + 4 * i);
    PutBe32(frame + 4 * (words - 1), 0u - sum);
}

void StepBandFrameTimestamp(uint8_t* record, BandFrameClock* out, BandFrameClock clock, uint32_t step)
{
    PutLe32(record + 0, clock.seconds);
    PutLe32(record + 4, clock.micros);
    uint64_t micros = uint64_t{clock.micros} + step;
    clock.seconds += static_cast<uint32_t>(micros / 1000000);
    clock.micros = static_cast<uint32_t>(micros % 1000000);
    if (out)
        *out = clock;
}
