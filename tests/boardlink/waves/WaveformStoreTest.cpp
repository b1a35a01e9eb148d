// Waveform sets on a simulated board: downloads to the parameter flash and the EEPROM area, the
// checks that read them back, corrupted blocks and blank headers, the small-core point-type repair
// from the backup file, the read-back of the active waveform, and faults that end a download.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "boardlink/memory/CReadMIF.h"
#include "boardlink/link/LockFrame.h"
#include "boardlink/waves/WaveVerify.h"
#include "boardlink/waves/WaveformChecks.h"
#include "codec/Decode.h"
#include "common/Crc.h"
#include "common/DataCipher.h"
#include "common/FileIO.h"
#include "common/WaveformFile.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// Block k of the set lies at this address plus 512 * k. The sum is 0x91C00.
constexpr uint32_t kParamFlash = 0x90000 + 7168;
constexpr uint32_t kEepromWrite = 0x04800000u;

// Waveform i of a set: its id in word 1, a pattern, and a valid check word.
Waveform SetWave(int i) {
    Waveform w;
    // Word p of waveform i is i * 1000 + 3 * p, so a block in the wrong place is noticed: word 2
    // is 6 in waveform 0 and 3006 in waveform 3. With 13 waveforms the values stay far below
    // 65536.
    for (int p = 0; p < 256; ++p) w[uint16_t(p)] = uint16_t(i * 1000 + p * 3);
    w[1] = uint16_t(0x100 + i);
    w[255] = ComputeWaveCheckWord(w);
    return w;
}

std::vector<Waveform> WaveSet(int n) {
    std::vector<Waveform> set;
    for (int i = 0; i < n; ++i) set.push_back(SetWave(i));
    return set;
}

// The table check of the five common blocks of a set, worked out as the header wants it.
uint32_t TableCheck(const std::vector<Waveform>& set) {
    std::vector<uint8_t> ordered;
    // The set must hold at least five waveforms, or this unsigned subtraction wraps around. For 13
    // waveforms first is 8, and the blocks are taken in the order 9, 10, 11, 12, 8.
    const size_t first = set.size() - 5;
    for (size_t k : {first + 1, first + 2, first + 3, first + 4, first}) {
        const WaveBlock b = WaveformToBlock(set[k]);
        // A block holds its words high byte first, while the check wants them low byte first, so
        // each pair is swapped: 12 34 goes in as 34 12.
        for (int i = 0; i < 512; i += 2) {
            ordered.push_back(b[size_t(i + 1)]);
            ordered.push_back(b[size_t(i)]);
        }
    }
    return Crc32(0, ordered.data(), ordered.size());
}

std::vector<uint8_t> Bytes(const WaveBlock& b) { return std::vector<uint8_t>(b.begin(), b.end()); }

class WaveformStore : public BoardSimLinkTest {
protected:
    void StartWith(BoardSimConfig config) {
        StartBoard(config);
        link_.SendStartPrintMessage();  // the print return carries the printer variant
        WaitForPulseWidths(config.pulseWidth);
        ASSERT_TRUE(platform::MakeDirs(Data("temp/Wfm")));
    }
    // Waits for every head's width, because the width selects where a set is stored and read. The
    // HeadCount condition also keeps a link that knows no heads yet, and so skips the loop, from
    // passing as ready.
    void WaitForPulseWidths(double width) {
        ASSERT_TRUE(Eventually([&] {
            for (int h = 0; h < link_.GetHeadCount(); ++h)
                if (link_.GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) != width) return false;
            return link_.GetParamValue("头板信息", "HeadCount") != 0;
        }));
    }
    std::vector<uint8_t> Eeprom(uint32_t at, size_t n) {
        std::vector<uint8_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = board_->EepromByte(uint32_t(at + i));
        return out;
    }
    std::vector<uint8_t> Flash(uint32_t at, size_t n) {
        std::vector<uint8_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = board_->FlashByte(uint32_t(at + i));
        return out;
    }
    // Header type 0 together with printer type 3 makes the link treat the board as small-core. The
    // pulse width then decides between a set in EEPROM (30 in these tests) and one block per point
    // type (50).
    static BoardSimConfig SmallCore(uint16_t pulseWidth) {
        BoardSimConfig config = DefaultConfig();
        config.headerType = 0;          // no known head board:
        config.printerTypeAndCount = 3; // a small-core board of four heads
        config.headCount = 4;
        config.pulseWidth = pulseWidth;
        return config;
    }
    // The message is cleared first, then given its value, then encoded into rawbuf, which is what
    // gets sent. Waiting for the link to report the new type matters, as the type picks the block
    // that later loads read.
    void SetPointType(int p) {
        _Message* m = link_.GetMessage("点类型");
        ASSERT_NE(m, nullptr);
        hostCodec_->InitMessage(m);
        hostCodec_->setValue(m, "pointtype", p);
        hostCodec_->recode_msg(m, m->rawbuf);
        ASSERT_EQ(link_.SendPacketWithRetry(m->rawbuf, uint32_t(hostCodec_->getMsgRawLength(m))), 0);
        ASSERT_TRUE(Eventually([&] { return link_.GetPointType() == p; }));
    }
};

// ---- parameter flash (boards that are not small-core)

TEST_F(WaveformStore, FlashDownloadWritesTheSetAndReadsBackValid) {
    StartWith(DefaultConfig());  // eight heads, writable, narrow pulse widths, board number 1
    link_.SetHeadLayout(0, 8, 0, nullptr);
    const std::vector<Waveform> set = WaveSet(13);
    // The header has to be set before the download, which writes it along with the blocks. Eight
    // heads and five common waveforms give the 13 blocks.
    link_.SetWaveHeader(0x55, 2, TableCheck(set));
    ASSERT_EQ(link_.DownloadWaveToFlash(set, nullptr), 1);

    for (int k = 0; k < 13; ++k)
        ASSERT_EQ(Flash(kParamFlash + 512 * k, 512), Bytes(WaveformToBlock(set[size_t(k)]))) << k;
    // In flash the header follows the blocks: 13 * 512 + 112 = 6768 bytes in, the last 16 bytes of
    // a 128-byte page. Its first two bytes are the block count, low byte first.
    const std::vector<uint8_t> header = Flash(kParamFlash + 13 * 512 + 112, 16);
    EXPECT_EQ(header[0], 13);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[2], 0x55);

    ASSERT_EQ(link_.LoadBoardWaveform(-1, 0), 1);
    EXPECT_EQ(link_.GetStoredWaveValidFlag(), 1);
    EXPECT_EQ(link_.IsWaveformValid(), 1);
    const auto copy = link_.GetWaveHeaderCopy();
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), header.begin()));
    // The id is word 1 of block 0, which SetWave(0) sets to 0x100.
    EXPECT_EQ(link_.GetWaveId(), 0x100);
    EXPECT_NE(DayLog().find("UpdataWave 1 End"), std::string::npos);
}

TEST_F(WaveformStore, FlashCorruptionsMakeTheSetInvalid) {
    struct Case {
        const char* name;
        uint32_t at;      // flash address to spoil
        uint8_t value;
        bool headerCopyBlank;
    } cases[] = {
        {"one byte of block 7", kParamFlash + 7 * 512 + 100, 0x5A, false},
        {"a blank header", kParamFlash + 13 * 512 + 112, 0xFF, true},
    };
    StartWith(DefaultConfig());
    link_.SetHeadLayout(0, 8, 0, nullptr);
    const std::vector<Waveform> set = WaveSet(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh and proven download, since the row before it left the flash
        // spoiled.
        link_.SetWaveHeader(0x55, 2, TableCheck(set));
        ASSERT_EQ(link_.DownloadWaveToFlash(set, nullptr), 1);
        ASSERT_EQ(link_.LoadBoardWaveform(-1, 0), 1);
        ASSERT_EQ(link_.IsWaveformValid(), 1);
        // The value 0xFF marks the header row, where all 16 bytes are blanked; the other row
        // changes one byte.
        board_->SeedFlash(std::vector<uint8_t>(c.value == 0xFF ? 16 : 1, c.value), c.at);
        // The result 1 only says that the reading went through. Whether the set is good is told by
        // the flags below.
        EXPECT_EQ(link_.LoadBoardWaveform(-1, 0), 1);
        EXPECT_EQ(link_.GetStoredWaveValidFlag(), 0);
        EXPECT_EQ(link_.IsWaveformValid(), 0);
        EXPECT_EQ(link_.WaveImage()[10240], 0xFF);  // the image reads blank
        if (c.headerCopyBlank) {
            EXPECT_EQ(link_.GetWaveHeaderCopy()[0], 0xFF);
        }
    }
}

TEST_F(WaveformStore, AWrongTableCheckKeepsTheSetValidButBlanksTheHeaderCopy) {
    StartWith(DefaultConfig());
    link_.SetHeadLayout(0, 8, 0, nullptr);
    const std::vector<Waveform> set = WaveSet(13);
    // One flipped bit spoils the check of the common table only. The blocks still match their own
    // check, so the set stays valid and just the header copy is blanked.
    link_.SetWaveHeader(0x55, 2, TableCheck(set) ^ 1);
    ASSERT_EQ(link_.DownloadWaveToFlash(set, nullptr), 1);
    ASSERT_EQ(link_.LoadBoardWaveform(-1, 0), 1);
    EXPECT_EQ(link_.GetStoredWaveValidFlag(), 1);
    EXPECT_EQ(link_.GetWaveHeaderCopy()[2], 0xFF);
}

// ---- EEPROM waveform area (board number 1 and small-core boards)

TEST_F(WaveformStore, EepromDownloadOfBoardOneCoversTheAreaAndReadsBackValid) {
    StartWith(DefaultConfig());
    // The id names the backup file read further down, 42.wfm.
    link_.SetBoardId(42);
    link_.SetHeadLayout(0, 8, 0, nullptr);  // two boards of four heads would give the same 13 blocks
    const std::vector<Waveform> set = WaveSet(13);
    link_.SetWaveHeader(9, 1, TableCheck(set));
    TakeSent();
    ASSERT_TRUE(link_.DownloadWaveToEeprom(set, nullptr));
    // 10112 to 16895: the header page and 13 blocks in 106 writes of 64 bytes.
    const auto sent = TakeSent();
    size_t writes = 0;
    // Only the top nine bits tell an EEPROM write from other commands. The low 23 bits differ from
    // write to write and are masked off.
    for (uint32_t w : sent.CommandWords())
        if ((w & 0xFF800000u) == kEepromWrite) ++writes;
    EXPECT_EQ(writes, 106u);
    for (int k = 0; k < 13; ++k)
        ASSERT_EQ(Eeprom(10240 + 512 * k, 512), Bytes(WaveformToBlock(set[size_t(k)]))) << k;

    ASSERT_EQ(link_.LoadWaveTableImage(), 1);
    EXPECT_EQ(link_.IsWaveTableValid(), 1);
    EXPECT_EQ(link_.GetFullWaveforms(), set);
    EXPECT_EQ(link_.GetWaveHeaderCopy()[2], 9);
    // The whole-area backup: (5 + 8) x 512 + 128 bytes from 10112, enciphered.
    int32_t length = 0;
    auto backup = ReadBinaryFile(Data("temp/Wfm/42.wfm"), length);
    ASSERT_TRUE(backup);
    ASSERT_EQ(length, 6784);
    std::vector<uint8_t> plain(backup.get(), backup.get() + length);
    AesDecryptBuffer(plain.data(), length);
    // The backup is compared with the board's EEPROM itself, so the file has to hold the header
    // page as well as the blocks.
    EXPECT_EQ(plain, Eeprom(10112, 6784));
}

TEST_F(WaveformStore, EepromAreaChecksFailOnCountBlockAndBlankHeader) {
    struct Case {
        const char* name;
        // An empty list leaves the board as it is; that row fails through the head layout instead,
        // as 5 + 9 = 14 does not match the stored count of 13.
        std::vector<uint8_t> spoil;
        uint32_t at;
        int headsPerBoard;
        bool noSetStored;  // a count above 45: the image reads blank, the header copy stays
    } cases[] = {
        {"one corrupted block byte", {0x00}, 10240 + 512 * 12 + 7, 8, false},
        {"blank header page (count 0xFFFF)", std::vector<uint8_t>(128, 0xFF), 10112, 8, true},
        {"count 46", {46, 0}, 10224, 8, true},
        {"a count other than 5 + heads", {}, 0, 9, false},
    };
    StartWith(DefaultConfig());
    const std::vector<Waveform> set = WaveSet(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link_.SetHeadLayout(0, 8, 0, nullptr);
        link_.SetWaveHeader(9, 1, TableCheck(set));
        ASSERT_TRUE(link_.DownloadWaveToEeprom(set, nullptr));
        ASSERT_EQ(link_.LoadWaveTableImage(), 1);
        if (!c.spoil.empty()) board_->SeedEeprom(c.spoil, c.at);
        // Set after the download, so that the set was stored for eight heads and only the check
        // sees the row's own number.
        link_.SetHeadLayout(0, c.headsPerBoard, 0, nullptr);
        const auto copyBefore = link_.GetWaveHeaderCopy();
        ASSERT_EQ(copyBefore[2], 9);
        EXPECT_EQ(link_.LoadWaveTableImage(), 0);
        EXPECT_EQ(link_.IsWaveTableValid(), 0);
        if (c.noSetStored) {
            EXPECT_EQ(link_.GetWaveHeaderCopy(), copyBefore);
            // Samples the blanked image at the start of the area, the header, the first block and
            // the very last byte, 16895.
            for (uint32_t at : {10112u, 10224u, 10240u, 10240u + 512 * 12 + 511})
                EXPECT_EQ(link_.EepromWaveImage()[at], 0xFF) << at;
        } else {
            EXPECT_EQ(link_.GetWaveHeaderCopy()[0], 0xFF);
        }
    }
}

TEST_F(WaveformStore, ASmallCoreBoardWithNarrowPulsesKeepsItsSetInEepromAndOpensTheRegions) {
    StartWith(SmallCore(30));
    link_.SetBoardNumber(2);
    // Four heads and the five common waveforms.
    ASSERT_EQ(link_.GetWaveBlockCount(), 9);
    const std::vector<Waveform> set = WaveSet(9);
    link_.SetWaveHeader(3, 1, TableCheck(set));
    TakeSent();
    ASSERT_TRUE(link_.DownloadWaveToEeprom(set, nullptr));
    // After the writes, the two waveform regions are opened, in this order.
    const auto locks = TakeSent().LockFrames();
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(LockFrame::GetCode(locks[0].data()), 5);
    EXPECT_EQ(LockFrame::GetCode(locks[1].data()), 10);
    EXPECT_NE(DayLog().find("UpdataWave 2 Start"), std::string::npos);

    ASSERT_EQ(link_.LoadWaveTableImage(), 1);
    EXPECT_EQ(link_.IsWaveTableValid(), 1);
    EXPECT_EQ(link_.LoadBoardWaveform(-1, 0), 1);  // nothing more to read on such a board
    // The board's own image holds the area as read; its id comes from block 0.
    EXPECT_EQ(std::memcmp(link_.WaveImage(), link_.EepromWaveImage(), Cwinpcap::kImageSize), 0);
    EXPECT_EQ(link_.GetWaveId(), 0x100);
}

// ---- small-core point-type blocks

class SmallCoreRestore : public WaveformStore {};

TEST_F(SmallCoreRestore, ACorruptPointTypeBlockIsRestoredFromItsBackupAndCheckedAgain) {
    StartWith(SmallCore(50));  // wide pulse widths: point-type blocks
    ASSERT_EQ(link_.IsSmallCoreBoard(), 1);
    link_.SetBoardId(7);
    // Point type 2 selects the block at 10240 + 2 * 512 = 11264, and together with board id 7 it
    // gives the backup its name, 7_2.wfm.
    SetPointType(2);
    const WaveBlock good = WaveformToBlock(SetWave(3));
    board_->SeedEeprom(Bytes(good), 10240 + 2 * 512);
    ASSERT_EQ(link_.LoadBoardWaveform(-1, 0), 1);  // a good block is backed up
    ASSERT_TRUE(FileExists(Data("temp/Wfm/7_2.wfm")));
    EXPECT_EQ(link_.GetWaveId(), 0x103);

    struct Case {
        const char* name;
        const char* boardFile;  // "board.txt"
        bool keepBackup;
        uint8_t result;
        bool repaired;
    } cases[] = {
        {"restored from the backup", "1", true, 1, true},
        {"no backup file", "1", false, 0, false},
        {"several boards: nothing restored", "2", true, 0, false},
    };
    const std::string backup = Data("temp/Wfm/7_2.wfm");
    int32_t length = 0;
    // The backup is kept in memory because the second row deletes the file and the third needs it
    // again.
    auto saved = ReadBinaryFile(backup, length);
    ASSERT_EQ(length, 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBinaryFile(Exe("board.txt"), c.boardFile, 1));
        if (c.keepBackup)
            ASSERT_TRUE(WriteBinaryFile(backup, saved.get(), length));
        else
            std::remove(backup.c_str());
        // Starts from the good block each time, as the board may hold a repaired or a broken one
        // after the row before. The flipped bit in byte 200 makes the stored check word wrong.
        std::vector<uint8_t> bad = Bytes(good);
        bad[200] ^= 0x10;
        board_->SeedEeprom(bad, 10240 + 2 * 512);
        EXPECT_EQ(link_.LoadBoardWaveform(-1, 0), c.result);
        // Reads the board itself: a repair has to reach the EEPROM and not just the link's image.
        EXPECT_EQ(Eeprom(10240 + 2 * 512, 512) == Bytes(good), c.repaired);
        if (!c.repaired) {
            EXPECT_EQ(link_.WaveImage()[0], 0xFF);
        }
    }
}

TEST_F(SmallCoreRestore, SendWaveFilesPutsTheFilesFirstTableIntoAllFourBlocks) {
    StartWith(SmallCore(50));
    const Waveform table = [] {
        Waveform w = FilledWaveform(0xFFFF);
        for (int i = 0; i < 20; ++i) w[uint16_t(i)] = 0;
        w[1] = 77;
        w[30] = 0x100;
        w[31] = 25;
        w[32] = 0;
        w[33] = 0;
        w[255] = ComputeWaveCheckWord(w);
        return w;
    }();
    // A second valid table with another id shows that the first one is used for all blocks. Its
    // check word is redone because the id changed.
    Waveform second = table;
    second[1] = 78;
    second[255] = ComputeWaveCheckWord(second);
    ASSERT_EQ(SaveWaveformFile(Exe("a.wfm"), {table, second}, true), WaveFileStatus::Written);
    // With -1 all four blocks are written; the call further down names block 1 only.
    EXPECT_EQ(link_.SendWaveFiles(Exe("a.wfm"), -1, false), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Eeprom(10240 + 512 * i, 512), Bytes(WaveformToBlock(table))) << i;
    // A file without a valid table writes nothing.
    ASSERT_TRUE(WriteBinaryFile(Exe("bad.wfm"), "CONTENT BEGIN\n", 14));
    // The 0x11 fill is a marker: if it is still there after the refused file, the block was not
    // written.
    board_->SeedEeprom(std::vector<uint8_t>(512, 0x11), 10240 + 512);
    EXPECT_EQ(link_.SendWaveFiles(Exe("bad.wfm"), 1, true), 0);
    EXPECT_EQ(board_->EepromByte(10240 + 512), 0x11);
}

// ---- the read-back of the active waveform

class ActiveWaveform : public WaveformStore {
protected:
    void SetUp() override {
        WaveformStore::SetUp();
        // Shortens the wait for replies, which would otherwise add up over the thirty tries of the
        // bad block. TearDown puts the default back so that later tests do not inherit the short
        // wait.
        SetActiveWaveReplyWait(10);
    }
    void TearDown() override {
        SetActiveWaveReplyWait(CReadMIF::kReplyWaitMs);
        WaveformStore::TearDown();
    }
    // The board keeps its active waveform with 16-bit words little-endian.
    void SeedActiveBlock(int k, WaveBlock block) {
        // WaveformToBlock gives words high byte first, so each pair is swapped. The block is taken
        // by value and the caller's copy stays as it was. Slot 1 lies at 0x80800.
        for (int i = 0; i < 512; i += 2) std::swap(block[size_t(i)], block[size_t(i + 1)]);
        board_->SeedFlash(Bytes(block), 0x80000 + 2048 * uint32_t(k));
    }
};

TEST_F(ActiveWaveform, ABlockThatReadsBackWithItsCrcPasses) {
    StartWith([] {
        BoardSimConfig c = DefaultConfig();
        c.pulseWidth = 50;  // wide pulse widths: the active region is read
        return c;
    }());
    SeedActiveBlock(1, WaveformToBlock(SetWave(4)));
    CReadMIF downloader;
    EXPECT_EQ(downloader.VerifyWaveBlock({&link_}, 1), 1);
    EXPECT_EQ(link_.GetWaveId(), 0x104);
    // Through the main window's check: only when every board takes waveform upgrades.
    WaveformChecks checks;
    checks.SetBoards({&link_});
    checks.SetDownloader(&downloader);
    int commands = 0;
    checks.SetPrintCommand([&](Cwinpcap*) { return ++commands; });
    checks.SetCanUpgradeTest([] { return false; });
    EXPECT_EQ(checks.CheckWaveIfUpgradable(), 0);
    EXPECT_EQ(commands, 0);
    checks.SetCanUpgradeTest([] { return true; });
    EXPECT_EQ(checks.CheckWaveIfUpgradable(), 1);
    EXPECT_EQ(commands, 1);
}

TEST_F(ActiveWaveform, ABadBlockGivesUpAfterThirtyTriesLeavingADumpEach) {
    StartWith([] {
        BoardSimConfig c = DefaultConfig();
        c.pulseWidth = 50;
        return c;
    }());
    // The dumps are looked for in this folder, so it is made before the check runs.
    ASSERT_TRUE(platform::MakeDir(Exe("wave_temp")));
    WaveBlock bad = WaveformToBlock(SetWave(4));
    // Flips a bit in the low byte of word 4 and leaves the check word alone, so the block fails on
    // every try.
    bad[9] ^= 1;
    SeedActiveBlock(1, bad);
    CReadMIF downloader;
    WaveformChecks checks;
    checks.SetBoards({&link_});
    checks.SetDownloader(&downloader);
    std::vector<std::string> shown;
    checks.SetMessageBox([&](const std::string& zh, const std::string&) { shown.push_back(zh); });
    EXPECT_EQ(checks.VerifyBoardWaveforms(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "波形错误，请重新升级波形!");
    std::vector<platform::DirEntry> dumps;
    ASSERT_TRUE(platform::ListDir(Exe("wave_temp"), dumps));
    // One dump per try, but a single message box after the last one.
    EXPECT_EQ(dumps.size(), 30u);
    for (const platform::DirEntry& d : dumps) EXPECT_EQ(GetFileLength(Exe("wave_temp/") + d.name), 1024);
}

// ---- the checks of all boards

TEST_F(WaveformStore, CheckWaveformsLogsWaveOkOnlyWhenEveryTestPasses) {
    StartWith(DefaultConfig());
    link_.SetHeadLayout(0, 8, 0, nullptr);
    const std::vector<Waveform> set = WaveSet(13);
    link_.SetWaveHeader(9, 1, TableCheck(set));
    // The set is stored in both the EEPROM area and the parameter flash; the spoiled EEPROM byte
    // below is then enough to keep WaveOK out of the log.
    ASSERT_TRUE(link_.DownloadWaveToEeprom(set, nullptr));
    ASSERT_EQ(link_.DownloadWaveToFlash(set, nullptr), 1);
    WaveformChecks checks;
    checks.SetBoards({&link_});
    double progress = 0.5;
    checks.SetProgress(&progress);
    EXPECT_EQ(checks.CheckWaveforms(), 1);
    EXPECT_EQ(progress, 1.0);
    EXPECT_NE(DayLog().find(": 9674 WaveOK"), std::string::npos);

    // Byte 3 is the low byte of word 1 in block 0, which was 0x00.
    board_->SeedEeprom({0x5A}, 10240 + 3);
    progress = 0.5;
    // The log keeps growing, so later searches start from this length. Otherwise the WaveOK of the
    // first run would be found again.
    const size_t before = DayLog().size();
    // The return value is 1 here too. The failed check shows only in the log and in the progress,
    // which stays at 0.5.
    EXPECT_EQ(checks.CheckWaveforms(), 1);
    EXPECT_EQ(progress, 0.5);
    EXPECT_EQ(DayLog().find("WaveOK", before), std::string::npos);
    EXPECT_NE(DayLog().find(": 9643 CheckWaveMB", before), std::string::npos);

    // While a job prints and a flash spray runs, nothing is checked.
    checks.SetPrintingTest([] { return true; });
    checks.SetFlashSprayTest([] { return true; });
    const size_t later = DayLog().size();
    EXPECT_EQ(checks.CheckWaveforms(), 1);
    EXPECT_EQ(DayLog().find("CheckWaveMB", later), std::string::npos);
}

// ---- faults

TEST_F(WaveformStore, ADownloadToABoardThatFallsSilentEndsInBoundedTime) {
    StartWith(DefaultConfig());
    link_.SetHeadLayout(0, 8, 0, nullptr);
    link_.SetTimeout(1.0);
    FaultPlan faults;
    faults.silent = true;
    board_->SetFaults(faults);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_.DownloadWaveToFlash(WaveSet(13), nullptr), 0);
    EXPECT_FALSE(link_.DownloadWaveToEeprom(WaveSet(13), nullptr));
    // The limit covers both downloads together, with the reply timeout cut to one second above.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(WaveformStore, LostRepliesAreResentAndTheSetArrivesWhole) {
    StartWith(DefaultConfig());
    link_.SetHeadLayout(0, 8, 0, nullptr);
    FaultPlan faults;
    // Lost and damaged replies are both played, so the link has to send again in either case. The
    // flash is then compared block by block, since repeated writes must leave the same data.
    faults.dropReplies = 6;
    faults.corruptReplies = 3;
    board_->SetFaults(faults);
    const std::vector<Waveform> set = WaveSet(13);
    ASSERT_EQ(link_.DownloadWaveToFlash(set, nullptr), 1);
    for (int k = 0; k < 13; ++k)
        ASSERT_EQ(Flash(kParamFlash + 512 * k, 512), Bytes(WaveformToBlock(set[size_t(k)]))) << k;
    ASSERT_EQ(link_.LoadBoardWaveform(-1, 0), 1);
    EXPECT_EQ(link_.GetStoredWaveValidFlag(), 1);
}

}  // namespace
