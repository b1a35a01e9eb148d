// The waveform region of a small-core board between the simulated board and the link's image:
// the read with its CRC check, the copy to the board, and the board's "HB_crc_err" following it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "common/Crc.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// Builds a 2688-byte region with a matching CRC, seeds or writes it through the fixture, and
// compares the board's EEPROM with the link's image. The board works out its CRC flag by itself
// and the link learns it from status reports, so a test seeds first, waits for the flag, and then
// reads. Damage is made by flipping one bit of a covered word while the stored CRC stays as it
// was. The last test covers a board of the other kind, where the same calls must put nothing on
// the wire.
constexpr int32_t kFrom = 10112;
constexpr int32_t kTo = 12800;  // one past the region

// A region with random words and the CRC-32 of the words (little-endian order) at 10232.
std::vector<uint8_t> Region(unsigned seed)
{
    // A fixed seed gives the same bytes on each run, and different seeds give a test two
    // distinguishable regions.
    std::mt19937 random(seed);
    std::vector<uint8_t> region(size_t(kTo - kFrom));
    for (uint8_t& b : region) b = uint8_t(random());
    std::vector<uint8_t> words(2560);
    for (size_t i = 0; i < 1280; ++i) {
        // The CRC runs over each 16-bit word with its high byte first, while the region holds the
        // low byte first. Bytes 34 12 at 10240 are therefore fed in as 12 34.
        words[2 * i] = region[size_t(10240 - kFrom) + 2 * i + 1];
        words[2 * i + 1] = region[size_t(10240 - kFrom) + 2 * i];
    }
    const uint32_t crc = Crc32(0, words.data(), words.size());
    // The CRC goes in low byte first at offsets 120 to 123. That lies before the covered words,
    // which begin at offset 128, so storing it does not change the sum.
    for (int i = 0; i < 4; ++i) region[size_t(10232 - kFrom + i)] = uint8_t(crc >> (8 * i));
    return region;
}

class WaveRegion : public BoardSimLinkTest {
protected:
    void Start(bool smallCore)
    {
        BoardSimConfig config = DefaultConfig();
        config.headBoardCrc = true;
        if (smallCore) {
            config.headerType = 0;
            config.printerTypeAndCount = 5;
        }
        StartBoard(config);
        // The first status report must be in before a command is sent; the variant is known after
        // the acknowledgement below.
        ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("电压状态", "PluseWidth7") != 0; }));
        link_.SendStartPrintMessage();
        ASSERT_TRUE(Eventually([&] { return link_.GetParamValue("打印返回", "PrinterTypeAndCount") == config.printerTypeAndCount; }));
        ASSERT_EQ(bool(link_.IsSmallCoreBoard()), smallCore);
    }
    bool CrcFlagIs(int value)
    {
        return Eventually([&] { return link_.GetParamValue("板卡状态", "HB_crc_err") == value; }, 10);
    }
    // Reads the simulated EEPROM directly, so the write test does not depend on the link's own
    // read.
    std::vector<uint8_t> BoardRegion()
    {
        std::vector<uint8_t> out;
        for (int32_t a = kFrom; a < kTo; ++a) out.push_back(board_->EepromByte(uint32_t(a)));
        return out;
    }
};

TEST_F(WaveRegion, ReadChecksTheCrcAndBlanksTheHeaderOfADamagedRegion)
{
    Start(true);
    std::vector<uint8_t> region = Region(3);
    board_->SeedEeprom(region, kFrom);
    // The flag lags behind the seeding, so the link's verdict is tested after the report has
    // arrived.
    ASSERT_TRUE(CrcFlagIs(0));
    EXPECT_TRUE(link_.IsHeadBoardCrcOk());
    EXPECT_TRUE(link_.ReadEepromWaveRegion());
    EXPECT_TRUE(std::equal(region.begin(), region.end(), link_.WaveImage() + kFrom));

    region[1000] ^= 0x40;  // a byte of a waveform word (address 11112)
    board_->SeedEeprom(region, kFrom);
    ASSERT_TRUE(CrcFlagIs(1));
    EXPECT_FALSE(link_.IsHeadBoardCrcOk());
    EXPECT_FALSE(link_.ReadEepromWaveRegion());
    // A failed check blanks the twelve bytes 10228 to 10239, which include the stored CRC at
    // 10232. The waveform words from 10240 on stay as they were read.
    for (int32_t a = 10228; a < 10240; ++a) EXPECT_EQ(link_.WaveImage()[a], 0xFF) << a;
    EXPECT_EQ(link_.WaveImage()[10240], region[10240 - kFrom]);
}

TEST_F(WaveRegion, WriteCopiesAnImagesRegionAndTheFlagClears)
{
    Start(true);
    std::vector<uint8_t> damaged = Region(4);
    // Offset 200 is address 10312, inside the words the CRC covers, so one flipped bit is enough
    // to raise the flag.
    damaged[200] ^= 1;
    board_->SeedEeprom(damaged, kFrom);
    ASSERT_TRUE(CrcFlagIs(1));
    std::vector<uint8_t> image(Cwinpcap::kImageSize, 0);
    const std::vector<uint8_t> good = Region(5);
    std::copy(good.begin(), good.end(), image.begin() + kFrom);
    link_.WriteEepromHeadRange(image.data());
    EXPECT_EQ(BoardRegion(), good);
    EXPECT_TRUE(CrcFlagIs(0));
}

TEST_F(WaveRegion, OtherBoardsAreNeitherReadNorWritten)
{
    Start(false);
    // Drops the frames of the start-up, so the empty check below speaks for the write and the read
    // alone.
    TakeSent();
    std::vector<uint8_t> image(Cwinpcap::kImageSize, 0x11);
    link_.WriteEepromHeadRange(image.data());
    EXPECT_FALSE(link_.ReadEepromWaveRegion());
    EXPECT_TRUE(TakeSent().frames.empty());
}

}  // namespace
