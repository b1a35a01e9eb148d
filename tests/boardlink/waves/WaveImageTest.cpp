// The waveform header and blocks as the link lays them out, and the check of the common table,
// against bytes worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "common/Crc.h"

namespace {

// The 2560 bytes are five blocks of 512. The pattern repeats after 251 bytes, which does not
// divide 512, so each block starts at another point: byte 0 is 0, byte 512 is 3584 % 251 = 70.
// Swapped blocks or bytes therefore change the CRC.
std::vector<uint8_t> PatternTable() {
    std::vector<uint8_t> t(2560);
    for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i * 7 % 251);
    return t;
}

// The expected check sits in header bytes 8 to 11, low byte first: 0x13d5f2cc becomes cc f2 d5 13.
// The other bytes stay zero.
std::vector<uint8_t> HeaderWithTableCheck(uint32_t check) {
    std::vector<uint8_t> h(16, 0);
    for (int i = 0; i < 4; ++i) h[size_t(8 + i)] = uint8_t(check >> (8 * i));
    return h;
}

}  // namespace

TEST(WaveImage, TableCheckTakesBlocksOneToFourFirstAndWordsLittleEndian) {
    Cwinpcap link;
    const std::vector<uint8_t> table = PatternTable();
    struct Case {
        const char* name;
        uint32_t check;
        bool passes;
    } cases[] = {
        {"reordered and swapped (worked out with zlib)", 0x13d5f2cc, true},
        {"CRC of the table as stored", 0x868c80d8, false},
        {"off by one", 0x13d5f2cd, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(link.CheckWaveTableCrc(table.data(), HeaderWithTableCheck(c.check).data()), c.passes ? 1 : 0);
    }
}

TEST(WaveImage, BuildWaveImageStoresWordsBigEndianAndAHeaderOfCountAndBlockCheck) {
    Cwinpcap link;
    Waveform a, b;
    a[0] = 0x1234;
    a[255] = 0xFF00;
    b[1] = 0xBEEF;  // other words missing: they read 0
    link.SetWaveHeader(7, 3, 0xA1B2C3D4);
    link.BuildWaveImage({a, b});
    const uint8_t* image = link.DownloadImage();
    EXPECT_EQ(image[10240], 0x12);
    EXPECT_EQ(image[10241], 0x34);
    EXPECT_EQ(image[10240 + 510], 0xFF);
    EXPECT_EQ(image[10240 + 511], 0x00);
    EXPECT_EQ(image[10240 + 512 + 2], 0xBE);
    EXPECT_EQ(image[10240 + 512 + 3], 0xEF);
    EXPECT_EQ(image[10240 + 512 + 4], 0x00);
    // Two waveforms give 2 x 512 = 1024 bytes, and the block check covers exactly these, not the
    // header in front of them.
    const uint32_t crc = Crc32(0, image + 10240, 1024);
    // Every field is little-endian: block count 2, the values 7 and 3 from SetWaveHeader, a filler
    // of 0xFFFF, the table check, then the block check. The 16 bytes end right where the blocks
    // begin, at 10224 + 16 = 10240.
    const uint8_t header[16] = {2,    0,    7,    0,    3,    0,    0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1,
                                uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
    EXPECT_EQ(std::memcmp(image + 10224, header, 16), 0);
    // SetWaveHeader copied the header it wrote into the header copy.
    EXPECT_EQ(link.GetWaveHeaderCopy()[2], 7);
}

TEST(WaveImage, HeadWaveformsLeaveOutTheFiveCommonOnes) {
    Cwinpcap link;
    link.SetBoardNumber(2);
    // With the common waveforms starting at entry 2, entries 2 to 6 are the common five. Of the
    // nine, 0, 1, 7 and 8 remain as head waveforms, in their old order.
    link.SetHeadLayout(0, 4, 2, nullptr);
    std::vector<Waveform> set(9);
    for (size_t i = 0; i < set.size(); ++i) set[i][1] = uint16_t(i);
    link.DownloadWaveToEeprom(set, nullptr);  // no board answers: only the lists matter here
    const std::vector<Waveform> heads = link.GetHeadWaveforms();
    ASSERT_EQ(heads.size(), 4u);
    EXPECT_EQ(heads[0].at(1), 0);
    EXPECT_EQ(heads[1].at(1), 1);
    EXPECT_EQ(heads[2].at(1), 7);
    EXPECT_EQ(heads[3].at(1), 8);
    EXPECT_EQ(link.GetFullWaveforms().size(), 9u);
}

TEST(WaveImage, SelectWaveBlocksTakesTheBoardsHeadsThenTheCommonOnes) {
    std::vector<Waveform> full(13);
    for (size_t i = 0; i < full.size(); ++i) full[i][1] = uint16_t(i);
    struct Case {
        int number;
        int headOffset;
        int commonOffset;
        std::vector<int> ids;
    } cases[] = {
        {1, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // A board that reports nothing counts two heads; here from head 3.
        {2, 3, 0, {8, 9, 0, 1, 2, 3, 4}},
        // Entries past the end are left out.
        {2, 9, 10, {10, 11, 12}},
    };
    for (const Case& c : cases) {
        // The trace number joins both inputs, so the row with board 2 and head 3 shows as 203.
        SCOPED_TRACE(c.number * 100 + c.headOffset);
        Cwinpcap link;
        link.SetBoardNumber(c.number);
        link.SetHeadLayout(c.headOffset, 8, c.commonOffset, nullptr);
        std::vector<Waveform> out;
        link.SelectWaveBlocks(full, out);
        std::vector<int> ids;
        for (const Waveform& w : out) ids.push_back(w.at(1));
        EXPECT_EQ(ids, c.ids);
    }
}
