// Random field definitions and values: encoding then decoding gives the value back, and
// encoding a field touches nothing but its own bits and its sign flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Field;

namespace {

// Leaves room for any generated field: the last start is 23 and the longest field 8 bytes, so
// fields end at byte 30 or earlier.
constexpr int kFrameSize = 32;

// A random field together with the facts the test needs to choose values and tolerances, so that
// it need not parse them back from the field's texts.
struct Generated {
    Field field;
    bool unsignedValue = false;
    bool floating = false;
    // The number behind field.scale; 0 means that the field has no scale.
    double scale = 0;
};

// Bits of the smallest register of 1, 2, 4 or 8 bytes that holds n bytes: 3 bytes need 32 bits, 5
// bytes need 64.
int RegisterWidth(int n) { return n == 1 ? 8 : n == 2 ? 16 : n <= 4 ? 32 : 64; }

// Draws a field that is valid by construction, so a failure in the test points at the codec and
// not at an impossible definition. Each pick advances the shared generator, so adding or moving
// one changes all the fields and values that follow.
Generated RandomField(std::mt19937_64& rng)
{
    // Both ends are included, so pick(0, 1) is a coin toss.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Generated g;
    Field& f = g.field;
    f.start = pick(0, kFrameSize - 8 - 1);
    // 0 is plain magnitude with an optional sign flag, 1 is two's complement and 2 is floating
    // point.
    const int coding = pick(0, 2);
    if (coding == 2) {
        const bool single = pick(0, 1) == 0;
        f.coding = "浮点";
        f.order = pick(0, 1) ? "低字节在前" : "高字节在前";
        f.bytes = single ? 4 : 8;
        f.bits = single ? 32 : 64;
        f.type = single ? "FLOAT" : "DOUBLE";
        g.floating = true;
        if (pick(0, 1)) {
            // Powers of two, so the decimal text and the double are the same number and scaling
            // adds no rounding error of its own.
            g.scale = single ? 0.5 : 0.25;
            std::ostringstream s;
            s << g.scale;
            f.scale = s.str();
        }
        // Float fields fill their bytes completely, so they take no bit offset and no sign flag.
        return g;
    }
    // One integer field in ten uses this order, and then as a full 64-bit field from bit 0.
    if (pick(0, 9) == 0) {
        f.order = "低位在前";
        f.bytes = 8;
        f.bits = 64;
        f.startBit = 0;
    } else {
        f.order = pick(0, 1) ? "低字节在前" : "高字节在前";
        f.bytes = pick(1, 8);
        const int width = RegisterWidth(f.bytes);
        const int lowest = width - 8 * f.bytes;   // the field's bytes are the register's top bytes
        // With 3 bytes the register has 32 bits and lowest is 8, so up to 24 bits fit. A field of
        // 10 bits may then start at bits 8 to 22, which keeps its top at bit 31 or below.
        f.bits = pick(1, width - lowest);
        f.startBit = pick(lowest, width - f.bits);
    }
    // A double holds 53 significant bits. Staying at 50 leaves room for the fraction of a step, so
    // the half-step tolerance in the test still means something.
    const bool scaled = f.bits <= 50 && pick(0, 1);
    static const double kScales[] = {0.1, 0.5, 0.25, 2.0, 0.01, 0.16};
    if (scaled) {
        // The upper bound of the pick must follow the number of entries in kScales.
        g.scale = kScales[pick(0, 5)];
        std::ostringstream s;
        s << g.scale;
        f.scale = s.str();
        f.type = "DOUBLE";
    }
    if (coding == 1) {
        f.coding = "补码";
        if (!scaled)
            f.type = f.bits <= 8 ? "INT8" : f.bits <= 16 ? "INT16" : f.bits <= 32 ? "INT32" : "INT64";
    } else {
        f.coding = "原码";
        // A 64-bit magnitude with a separate sign would not fit the 64-bit value passed to the
        // codec, so such fields stay unsigned.
        const bool signFlag = f.bits < 64 && pick(0, 1);
        if (signFlag) {
            // a sign byte outside the field's own bytes
            int byte = pick(0, kFrameSize - 1);
            // Draws again while the byte falls inside the field, where the flag would overwrite
            // value bits. This ends because a field covers at most 8 of the 32 bytes.
            while (byte >= f.start && byte < f.start + f.bytes)
                byte = pick(0, kFrameSize - 1);
            // The definition counts sign bytes from 1, while start counts from 0; the sign bit
            // counts from 0.
            f.signByte = std::to_string(byte + 1);
            f.signBit = std::to_string(pick(0, 7));
            if (!scaled)
                f.type = "INT64";
        } else {
            g.unsignedValue = !scaled;
            if (!scaled)
                f.type = "UINT64";
        }
    }
    return g;
}

// Lists the whole definition for the failure trace, enough to rebuild the failing field by hand.
std::string Describe(const Field& f)
{
    std::ostringstream s;
    s << "start " << f.start << " bytes " << f.bytes << " order " << f.order << " coding " << f.coding << " bit "
      << f.startBit << "+" << f.bits << " sign " << f.signByte << "/" << f.signBit << " scale " << f.scale << " "
      << f.type;
    return s.str();
}

// For each random field this first works out which frame bits it may change, then sends eight
// values through a noisy frame and checks both those bits and the decoded value.
TEST(CodecProperty, EncodeDecodeRoundTripAndLocality)
{
    // The fixed seed makes a failing round come back on the next run. The engine's output is set
    // by the standard but that of the distributions is not, so another standard library may draw
    // other fields.
    std::mt19937_64 rng(20261214);
    for (int round = 0; round < 600; ++round) {
        const Generated g = RandomField(rng);
        const Field& f = g.field;
        SCOPED_TRACE(Describe(f));
        auto codec = CodecWith({f}, kFrameSize);
        _Message* m = codec->create_msg_by_Name("M");
        // Decoding goes into a separate message, so a value left in m cannot pass for a decoded
        // one.
        _Message* back = codec->create_msg_by_Name("M");
        ASSERT_NE(m, nullptr);

        // The bits the field may touch: its all-ones pattern, inside its own bytes.
        uint8_t allowed[kFrameSize] = {};
        // (a sign-flag field takes the magnitude: the largest positive value sets every field bit)
        codec->setValueUint64(m, "f", f.signByte != "无" ? ~uint64_t{0} >> 1 : ~uint64_t{0});
        // Encoding the all-ones value into a zeroed frame leaves exactly the field's bits set,
        // which then serve as the mask.
        if (!g.floating && g.scale == 0) {
            codec->recode_msg(m, allowed, 0);
        } else {
            // Scaled and float fields get their whole bytes as mask, so their locality is checked
            // by byte and not by bit. startByte counts from 1, hence the - 1.
            const _ParameterDescriptor& d = m->parm(0);
            for (int k = 0; k < d.byteCount; ++k)
                allowed[d.startByte - 1 + k] = 0xFF;   // float patterns are checked by the round trip
        }
        // Sign byte "5" with sign bit "3" becomes the value 0x08 in signFlag[4].
        uint8_t signFlag[kFrameSize] = {};
        if (f.signByte != "无")
            signFlag[std::stoi(f.signByte) - 1] = static_cast<uint8_t>(1u << std::stoi(f.signBit));
        // The spill check has to come before the flag is merged into the mask, as the flag lies
        // outside the field's bytes on purpose.
        for (int k = 0; k < kFrameSize; ++k) {
            if (k < f.start || k >= f.start + f.bytes) {
                ASSERT_EQ(allowed[k] & ~signFlag[k], 0) << "field pattern spills into byte " << k;
            }
            allowed[k] |= signFlag[k];
        }

        for (int v = 0; v < 8; ++v) {
            uint8_t frame[kFrameSize], before[kFrameSize];
            // Random bytes reveal neighbouring bits that are wrongly cleared as well as wrongly
            // set; a zeroed frame would hide the first kind.
            for (auto& b : frame)
                b = static_cast<uint8_t>(rng());
            std::memcpy(before, frame, sizeof frame);

            double expected = 0;
            uint64_t expectedBits = 0;
            if (g.floating) {
                expected = std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
                // Rounds to what a FLOAT can hold, so that the comparison measures the codec and
                // not the narrowing.
                if (f.type == "FLOAT")
                    expected = static_cast<float>(expected);
                codec->setValue(m, "f", expected);
            } else if (g.scale != 0) {
                // steps that stay inside the field after rounding
                double lo, hi;
                // lo and hi are counted in steps. For 4 bits, two's complement gives -7.5 to 6.5,
                // which rounds into -8 to 7, and a magnitude gives up to 14.5, which rounds to 15
                // at most.
                if (f.coding == "补码") {
                    hi = std::ldexp(1.0, f.bits - 1) - 1.5;
                    lo = -std::ldexp(1.0, f.bits - 1) + 0.5;
                } else {
                    hi = std::ldexp(1.0, f.bits) - 1.5;
                    lo = f.signByte != "无" ? -hi : 0;
                }
                // The distribution requires that lo is not above hi. A single two's complement bit
                // is the tightest case, with both at -0.5.
                if (hi < lo)
                    hi = lo;
                expected = std::uniform_real_distribution<double>(lo, hi)(rng) * g.scale;
                codec->setValue(m, "f", expected);
            } else {
                uint64_t raw = rng();
                // Shifting a 64-bit value by 64 is undefined in C++, so full-width fields skip the
                // masking here and the sign extension below.
                if (f.bits < 64)
                    raw &= (uint64_t{1} << f.bits) - 1;
                // In a 4-bit field the raw value 1010b has its top bit set and becomes
                // 0xFFFFFFFFFFFFFFFA, which is -6, the form in which decoding stores it.
                if (f.coding == "补码" && f.bits < 64 && (raw >> (f.bits - 1)) & 1)
                    raw |= ~uint64_t{0} << f.bits;   // sign-extended
                // Unsigned subtraction gives the two's complement of the magnitude. Zero stays
                // zero, so no negative zero is asked for.
                if (f.signByte != "无" && rng() % 2)
                    raw = 0 - raw;                  // negative magnitude
                expectedBits = raw;
                codec->setValueUint64(m, "f", raw);
            }
            ASSERT_EQ(codec->recode_msg(m, frame, 0), 0);
            // The XOR leaves the bits that encoding changed; none may lie outside the mask.
            for (int k = 0; k < kFrameSize; ++k)
                ASSERT_EQ((frame[k] ^ before[k]) & ~allowed[k], 0) << "byte " << k << " changed outside the field";

            codec->decode_msg(back, frame);
            if (g.floating) {
                const double tolerance = std::fabs(expected) * (f.type == "FLOAT" ? 1e-6 : 1e-12);
                ASSERT_NEAR(codec->getParmentValue(back, 0), expected, tolerance);
            } else if (g.scale != 0) {
                // Encoding rounds to the nearest step, so the result may be off by half a step;
                // 1e-9 covers the arithmetic on doubles.
                ASSERT_NEAR(codec->getParmentValue(back, 0), expected, g.scale * 0.5 + 1e-9);
            } else {
                // Compares the stored 64 bits and not a double, which could not tell apart all
                // values above 53 bits.
                ASSERT_EQ(back->number(0), expectedBits) << "value " << expectedBits;
            }
        }
    }
}

}  // namespace
