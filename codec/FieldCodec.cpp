/*
 * Moves a parameter's value between frame bytes and an integer by way of a register of 8, 16, 32
 * or 64 bits. Reading places each frame byte in the register according to the byte order, then
 * masks the field's bits and shifts them down; packing goes the opposite way. Packing only sets
 * bits, so ClearField has to run first wherever old bits may remain. The frame functions do no
 * bounds checks: FieldFits must have accepted the field, and it may have at most 8 bytes. The code
 * keeps no state between calls.
 */
#include "codec/FieldCodec.h"

#include <bit>
#include <cmath>
#include <limits>

namespace codec {

namespace {

uint64_t LowMask(int bits)
{
    if (bits <= 0)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, so the full mask needs its own case.
    if (bits >= 64)
        return ~uint64_t{0};
    return (uint64_t{1} << bits) - 1;
}

int RegisterBytes(const _ParameterDescriptor& d) { return RegisterWidth(d.byteCount) / 8; }

// Shift of frame byte k of the field inside the register.
int ByteShift(const _ParameterDescriptor& d, int k)
{
    const int n = d.byteCount;
    // A field narrower than its register sits at the upper end. Three bytes in a 32-bit register
    // get the shifts 24, 16, 8 in big-endian order and 8, 16, 24 otherwise, so register bits 0 to
    // 7 stay empty and lowBit must count them.
    const int regBytes = RegisterBytes(d);
    if (n == 1 || d.byteOrder == BO_BIG_ENDIAN)
        return 8 * (regBytes - 1 - k);
    // little-endian and low-bit-first: frame byte 0 is the least significant field byte
    return 8 * (regBytes - n + k);
}

bool Mirrored(const _ParameterDescriptor& d) { return d.byteOrder == BO_LOW_BIT_FIRST && d.byteCount > 1; }

// The register-relative mask of the field's bits, in frame register terms.
uint64_t FieldMask(const _ParameterDescriptor& d)
{
    // A shift by 64 or more is undefined; such a field has no bits in the register.
    if (d.lowBit >= 64)
        return 0;
    uint64_t mask = LowMask(d.bitCount) << d.lowBit;
    mask &= LowMask(RegisterWidth(d.byteCount));
    if (Mirrored(d))
        mask = ReverseBits(mask, d.lowBit, d.highBit);
    return mask;
}

}  // namespace

int RegisterWidth(int byteCount)
{
    if (byteCount <= 1)
        return 8;
    if (byteCount == 2)
        return 16;
    if (byteCount <= 4)
        return 32;
    return 64;
}

uint64_t ReverseBits(uint64_t word, int low, int high)
{
    uint64_t out = 0;
    for (int p = low < 0 ? 0 : low; p <= high && p < 64; ++p)
        if (word & (uint64_t{1} << p))
            out |= uint64_t{1} << (63 - p);
    return out;
}

bool FieldFits(const _ParameterDescriptor& d, std::size_t limit)
{
    // startByte counts from 1, so 0 means the parameter has no bytes of its own. It fits only if
    // its size is 0 and it has no sign flag byte to reach.
    if (d.startByte < 1)
        return d.byteCount == 0 && !(d.coding == CODING_SIGN_MAGNITUDE && d.signByte > 0);
    // The sum is the number of frame bytes needed: start 9 with 2 bytes needs 10 and fits a limit
    // of 10. Working in size_t keeps it from wrapping at 16 bits.
    if (std::size_t{d.startByte} - 1 + d.byteCount > limit)
        return false;
    if (d.isNumericField() && d.coding == CODING_SIGN_MAGNITUDE && d.signByte != -1) {
        if (d.signByte < 1 || static_cast<std::size_t>(d.signByte) > limit)
            return false;
    }
    return true;
}

uint64_t ReadRegister(const _ParameterDescriptor& d, const uint8_t* frame)
{
    const uint8_t* p = frame + d.startByte - 1;
    uint64_t reg = 0;
    for (int k = 0; k < d.byteCount; ++k)
        reg |= uint64_t{p[k]} << ByteShift(d, k);
    if (Mirrored(d))
        reg = ReverseBits(reg, d.lowBit, d.highBit);
    return reg;
}

uint64_t ExtractField(const _ParameterDescriptor& d, const uint8_t* frame)
{
    const uint64_t reg = ReadRegister(d, frame);
    // Cuts the bits above highBit before the shift removes those below lowBit. For the single byte
    // 0xA5 with bits 4 to 7 the result is 0xA.
    const uint64_t mask = LowMask(RegisterWidth(d.byteCount)) & LowMask(d.highBit + 1);
    return d.lowBit >= 64 ? 0 : (reg & mask) >> d.lowBit;
}

void ClearField(const _ParameterDescriptor& d, uint8_t* frame)
{
    const uint64_t mask = FieldMask(d);
    uint8_t* p = frame + d.startByte - 1;
    // Uses the same byte shifts as PackField, so the cleared bits are the ones that packing sets,
    // and neighbouring fields in shared bytes survive.
    for (int k = 0; k < d.byteCount; ++k)
        p[k] &= static_cast<uint8_t>(~(mask >> ByteShift(d, k)));
}

void PackField(const _ParameterDescriptor& d, uint64_t value, uint8_t* frame)
{
    if (d.lowBit >= 64)
        return;
    // Bits of value beyond bitCount are dropped so they cannot spill into the next field: 0x1A in
    // 4 bits at lowBit 4 gives 0xA0.
    uint64_t reg = (value & LowMask(d.bitCount)) << d.lowBit;
    reg &= LowMask(RegisterWidth(d.byteCount));
    if (Mirrored(d))
        reg = ReverseBits(reg, d.lowBit, d.highBit);
    uint8_t* p = frame + d.startByte - 1;
    for (int k = 0; k < d.byteCount; ++k)
        p[k] |= static_cast<uint8_t>(reg >> ByteShift(d, k));
}

int64_t SignExtend(uint64_t value, int bits)
{
    if (bits <= 0 || bits >= 64)
        return static_cast<int64_t>(value);
    const uint64_t sign = uint64_t{1} << (bits - 1);
    value &= LowMask(bits);
    // Flipping the sign bit and subtracting it spreads it upwards: for 4 bits, 0xB ^ 8 is 3, and 3
    // - 8 is -5.
    return static_cast<int64_t>((value ^ sign) - sign);
}

int64_t TruncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    // As a double this constant is rounded up to 2^63, so the test catches each value whose cast
    // would overflow, which would be undefined.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

uint64_t TruncToUint64(double v)
{
    // Values of -1 or below keep their two's complement pattern, so -5 gives 2^64 - 5. NaN and
    // fractions between -1 and 0 give 0.
    if (std::isnan(v) || v <= 0)
        return v <= -1.0 ? static_cast<uint64_t>(TruncToInt64(v)) : 0;
    if (v >= 18446744073709551615.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
}

int32_t TruncToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int64_t RoundToInt64(double v) { return TruncToInt64(std::round(v)); }

uint64_t DoubleBits(double v) { return std::bit_cast<uint64_t>(v); }
double BitsDouble(uint64_t bits) { return std::bit_cast<double>(bits); }
uint64_t FloatBits(float v) { return std::bit_cast<uint32_t>(v); }
float BitsFloat(uint64_t bits) { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }

}  // namespace codec
