// Segment words and back, the segment checks and the digest of a slot.
#include <gtest/gtest.h>

#include <cmath>

#include "common/DacTable.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/WaveSegments.h"

using namespace wave_editor_test;

namespace {

// The four words are the start code, the length, then the low and high halves of the slope.
std::vector<uint16_t> Words(const WaveSegment& s) {
    uint16_t w[4];
    EncodeWaveSegment(s, w);
    return {w[0], w[1], w[2], w[3]};
}

double V(int code) { return WaveCodeToVoltage(code); }

}  // namespace

// Checks each word against values worked out by hand, so that an error shared by encoder and
// decoder would still show.
TEST(WaveSegmentWords, EncodingTable) {
    struct Case {
        const char* name;
        WaveSegment segment;
        std::vector<uint16_t> words;
    };
    // For the fractional length, 2 x 2^21 / 12.5 is 335544.32, stored as 0x51EB8, or 0x1EB8 and
    // 0x0005, while the length word is 12. For the long one, 70000 - 65536 leaves 4464. A falling
    // slope has the same magnitude as a rising one, with the top bit added: 0x0066 becomes 0x8066.
    const Case cases[] = {
        // 400 codes over 125 units: 400 * 2^21 / 125 = 6710886.4 -> 0x666666
        {"rising", {V(100), V(500), 125}, {100, 125, 0x6666, 0x0066}},
        {"falling sets bit 31", {V(500), V(100), 125}, {500, 125, 0x6666, 0x8066}},
        {"flat has slope 0", {V(300), V(300), 40}, {300, 40, 0, 0}},
        {"flat of length 0", {V(300), V(300), 0}, {300, 0, 0, 0}},
        // the length word is truncated, the slope uses the exact length: 2 * 2^21 / 12.5
        {"fractional length", {V(200), V(202), 12.5}, {200, 12, 0x1EB8, 0x0005}},
        {"length beyond 16 bits keeps its low bits", {V(300), V(300), 70000}, {300, 4464, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Words(c.segment), c.words) << c.name;
}

// A segment's end is the start code of the next group, and the last one has to work out its end
// from its own slope. A failing segment stops the decoding, with the segments before it still in
// the output.
TEST(WaveSegmentWords, ChecksStopDecodingAndKeepWhatCameBefore) {
    const std::vector<uint16_t> good = Words({V(100), V(500), 125});
    struct Case {
        const char* name;
        std::vector<uint16_t> after;  // the groups after a good one ending at code 500
        WaveCheck check;
        size_t kept;
    };
    // In the case of an end below zero, the slope words mean falling by almost 1024 codes per
    // unit, so 100 units from code 500 end far below zero. In the length 0 case that is not flat,
    // the slope words are 0 and the jump shows only from the next group's start, 600.
    const Case cases[] = {
        // the next group's start is the good one's end, so an unknown start stops at the first
        {"start code beyond the table", {1025, 10, 0, 0}, WaveCheck::UnknownVoltage, 0},
        {"end code below zero", {500, 100, 0xFFFF, 0xFFFF}, WaveCheck::UnknownVoltage, 1},
        {"above 37.5 V", Words({V(500), V(1020), 1000}), WaveCheck::VoltageTooHigh, 1},
        {"steeper than 35 V/us", Words({V(500), V(600), 1}), WaveCheck::SlopeTooHigh, 1},
        {"length 0, not flat", {500, 0, 0, 0, 600, 10, 0, 0}, WaveCheck::SlopeTooHigh, 1},
        {"length 0, flat", {500, 0, 0, 0}, WaveCheck::Ok, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> words = good;
        words.insert(words.end(), c.after.begin(), c.after.end());
        std::vector<WaveSegment> out;
        EXPECT_EQ(DecodeWaveSegments(words, out), c.check) << c.name;
        ASSERT_EQ(out.size(), c.kept) << c.name;
        // With nothing kept there is no first element to compare.
        if (c.kept > 0) {
            EXPECT_EQ(out[0], (WaveSegment{V(100), V(500), 125})) << c.name;
        }
    }
    // The texts say in turn that the waveform has an unknown voltage, a voltage above the limit
    // and a slope above the limit.
    EXPECT_STREQ(WaveCheckText(WaveCheck::UnknownVoltage), "波形含有未知电压值");
    EXPECT_STREQ(WaveCheckText(WaveCheck::VoltageTooHigh), "波形含有大于限定电压值");
    EXPECT_STREQ(WaveCheckText(WaveCheck::SlopeTooHigh), "波形含有大于限定斜率值");
}

// The stored slope is a whole number, so the end comes back slightly off. For 7 codes over 250
// units, 7 x 2^21 / 250 is 58720.256; the stored 58720 gives back 6.99997 codes, which must still
// decode to 7 in both directions.
TEST(WaveSegmentWords, LastSegmentEndsByItsSlopeRisingOrFalling) {
    for (int n : {1, 7, 333}) {
        for (bool falling : {false, true}) {
            const int start = 400, end = falling ? start - n : start + n;
            std::vector<WaveSegment> out;
            ASSERT_EQ(DecodeWaveSegments(Words({V(start), V(end), 250}), out), WaveCheck::Ok);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(VoltageToWaveCode(out[0].endVoltage), end) << n << " falling " << falling;
        }
    }
}

TEST_F(WaveEditorTest, DigestIsTheMd5OfTheSlotImage) {
    std::vector<int32_t> header(20, 0);
    header[1] = 77;
    header[2] = 0x1234;
    header[3] = 0x5678;
    header[7] = 0x50;
    header[9] = 0x60;
    header[10] = 0x11;
    // Markers are fractional and listed out of order on purpose. The set sorts them and the digest
    // uses whole numbers, so the image below has 12 and then 30.
    const std::set<double> markers{30.7, 12.2};
    const std::vector<WaveSegment> segments{{V(100), V(500), 125}, {V(500), V(100), 250}};
    ASSERT_TRUE(ComputeWaveDigest(markers, segments, header));
    std::vector<uint16_t> segWords = Words(segments[0]);
    const std::vector<uint16_t> second = Words(segments[1]);
    segWords.insert(segWords.end(), second.begin(), second.end());
    // The expected hash is built from header words 6 to 9, the markers and the segment words,
    // without the editor's digest code.
    const uint32_t d = OpenSslDigestWord(DigestImage({0, 0x50, 0, 0x60}, {12, 30}, segWords));
    EXPECT_EQ(header[4], int32_t(d >> 16));
    EXPECT_EQ(header[5], int32_t(d & 0xFFFF));

    // The user ID, the version and the VSD code are not covered; a marker or a VSD word is.
    auto digestWith = [&](auto change) {
        // Each change is made on copies, so the changes do not add up. The copied header already
        // holds a digest in words 4 and 5, and getting the base value again shows that these words
        // are not hashed either.
        std::vector<int32_t> h = header;
        std::set<double> m = markers;
        change(h, m);
        EXPECT_TRUE(ComputeWaveDigest(m, segments, h));
        return std::make_pair(h[4], h[5]);
    };
    const auto base = std::make_pair(header[4], header[5]);
    EXPECT_EQ(digestWith([](auto& h, auto&) { h[1] = 9; }), base);
    EXPECT_EQ(digestWith([](auto& h, auto&) { h[2] = 0; h[3] = 1; }), base);
    EXPECT_EQ(digestWith([](auto& h, auto&) { h[10] = 0x33; }), base);
    // 30.7 counts as 30, so replacing it with 31 changes the marker word.
    EXPECT_NE(digestWith([](auto&, auto& m) { m.erase(30.7); m.insert(31); }), base);
    EXPECT_NE(digestWith([](auto& h, auto&) { h[7] = 0x51; }), base);
}

TEST_F(WaveEditorTest, DigestIsKeptWhenTheSlotCannotBeWritten) {
    std::vector<int32_t> header(20, 0);
    // These values stand out from any cleared word, so a refused computation that touched the
    // header would show.
    header[4] = 0xAAAA;
    header[5] = 0xBBBB;
    const std::vector<std::vector<WaveSegment>> refused = {
        {{V(100), V(1020), 1250}},             // above 37.5 V
        {{V(100), V(600), 2}},                 // too steep
        std::vector<WaveSegment>(57, {V(100), V(100), 10}),  // more than a table holds
    };
    // The header is shared by the rounds, so a change made by one refusal would also show in the
    // next.
    for (const auto& segments : refused) {
        EXPECT_FALSE(ComputeWaveDigest({}, segments, header));
        EXPECT_EQ(header[4], 0xAAAA);
        EXPECT_EQ(header[5], 0xBBBB);
    }
    // An empty header has no words 4 and 5 to take a digest, so even a valid segment is refused
    // and the header is not enlarged.
    std::vector<int32_t> none;
    EXPECT_FALSE(ComputeWaveDigest({}, {{V(100), V(100), 10}}, none));
    EXPECT_TRUE(none.empty());
}
