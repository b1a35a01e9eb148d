// The package upgrade against a simulated board in process: small-core boards take the header and
// the five tables into their EEPROM between the region codes, boards with narrow pulse widths take
// the tables as their block list, flash boards at their waveform slots, and a damaged package is
// refused before anything is sent.
#include <gtest/gtest.h>

#include <cstring>

#include "boardlink/link/LockFrame.h"
#include "boardlink/memory/CReadMIF.h"
#include "codec/Decode.h"
#include "common/CipherKeys.h"
#include "common/FileIO.h"
#include "platform/os/Files.h"
#include "common/WaveVoltage.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/common/LangModeGuard.h"
#include "waveform/WatPackage.h"
#include "waveform/WatUpgrade.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// Tables differ in words 30 and 34, 150 and 450 for the first, 180 and 451 for the second, so a
// table written to the wrong place is noticed. PrepareWatTable comes last, when the contents are
// complete, with the ID 77 that the packages use.
Waveform Table(int i) {
    Waveform w = FilledWaveform(0xFFFF);
    for (int p = 0; p < 20; ++p) w[uint16_t(p)] = 0;
    w[30] = uint16_t(150 + 30 * i);
    w[31] = 60;
    w[32] = 0;
    w[33] = 0;
    w[34] = uint16_t(450 + i);
    w[35] = 70;
    w[36] = 0;
    w[37] = 0;
    PrepareWatTable(w, 77);
    return w;
}

// Keeps what the upgrade reports. ProgressValue hands out the address of a member, so the upgrade
// writes progress directly and the view has to outlive it.
struct RecordingView : WatUpgradeView {
    void SetStatusText(const std::string& text) override { status = text; }
    double* ProgressValue() override { return &progress; }
    void EnableStartButton(bool enable) override { startEnabled = enable; }
    void RestoreCursor() override { ++cursorRestored; }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back(caption + ": " + text);
    }
    std::string status;
    double progress = 0;
    bool startEnabled = false;
    int cursorRestored = 0;
    std::vector<std::string> messages;
};

class WatUpgrade : public BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        // Packages are built and read within the same test, so any fixed key serves; TearDown
        // clears it again for later tests.
        uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
        SetDataKey(key);
    }
    void TearDown() override {
        SetDataKey(nullptr);
        BoardSimLinkTest::TearDown();
    }
    void StartWith(BoardSimConfig config) {
        StartBoard(config);
        link_.SendStartPrintMessage();
        // Waits until the status of every head has reached the link with the configured pulse
        // width. Starting an upgrade earlier would let it work with values the board has not
        // reported yet.
        ASSERT_TRUE(Eventually([&] {
            for (int h = 0; h < link_.GetHeadCount(); ++h)
                if (link_.GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) != config.pulseWidth) return false;
            return true;
        }));
    }
    std::string WritePackage(std::vector<uint8_t>* bytes = nullptr) {
        // Also fills tables_, which the tests compare with the board's memory afterwards, so this
        // has to run before those checks.
        for (int t = 0; t < 5; ++t) tables_[size_t(t)] = Table(t);
        std::vector<WatEntry> entries(5, WatEntry{"w.wfm", {1, 2, 3, 4}});
        std::vector<uint8_t> package;
        EXPECT_TRUE(BuildWatPackage(77, 0x0102, tables_, entries, package));
        const std::string path = Exe("p.wat");
        EXPECT_TRUE(WriteBinaryFile(path, package.data(), int32_t(package.size())));
        if (bytes != nullptr) *bytes = package;
        return path;
    }
    std::array<Waveform, 5> tables_;
};

BoardSimConfig Config(uint16_t headerType, uint16_t pulse, uint16_t variant = 1) {
    BoardSimConfig c;
    c.statusInterval = 0.01;
    c.headerType = headerType;
    c.printerTypeAndCount = variant;
    c.headCount = 4;
    c.pulseWidth = pulse;
    return c;
}

TEST_F(WatUpgrade, ASmallCoreBoardTakesTheHeaderAndTheFiveTablesBetweenTheRegionCodes) {
    StartWith(Config(0, 300, 3));
    const std::string path = WritePackage();
    WatPackage package;
    {
        std::string bytes;
        ASSERT_TRUE(platform::ReadFile(path, bytes));
        ASSERT_EQ(ReadWatPackage(std::vector<uint8_t>(bytes.begin(), bytes.end()), package), WatStatus::Ok);
    }
    RecordingView view;
    CReadMIF writer;
    // Discards the frames sent while connecting, so that the lock codes collected below belong to
    // the upgrade alone.
    TakeSent();
    LangModeGuard chinese(false);
    ASSERT_TRUE(UpgradeWatPackage(view, path, {&link_}, writer));
    // The 12 header bytes end at 10239 and the tables follow directly from 10240, 512 bytes each,
    // up to 12799.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(board_->EepromByte(uint32_t(10228 + i)), package.headerBytes[size_t(i)]) << i;
    for (int j = 0; j < 5; ++j) {
        const WaveBlock block = WaveformToBlock(tables_[size_t(j)]);
        // Samples every 37th byte, from 0 to 481, which is 14 bytes per table.
        for (int b = 0; b < 512; b += 37) EXPECT_EQ(board_->EepromByte(uint32_t(10240 + 512 * j + b)), block[size_t(b)]) << j;
    }
    std::vector<int> codes;
    for (const auto& f : TakeSent().LockFrames()) codes.push_back(LockFrame::GetCode(f.data()));
    // Three lock frames with code 5 and then three with code 10; both the number and the order are
    // part of the check.
    EXPECT_EQ(codes, (std::vector<int>{5, 5, 5, 10, 10, 10}));
    EXPECT_EQ(view.status, "升级成功");
    EXPECT_TRUE(view.startEnabled);
    EXPECT_EQ(view.progress, 1.0);
}

TEST_F(WatUpgrade, ABoardWithNarrowPulsesTakesThePackageAsItsBlockList) {
    link_.SetBoardNumber(1);
    StartWith(Config(0x1004, 30));
    link_.SetHeadLayout(0, 4, 4, link_.GetVoltageTable());
    // The receive thread stores the shared table's entries atomically; read them so.
    ASSERT_TRUE(Eventually([&] { return std::atomic_ref<double>(link_.GetVoltageTable()[3]).load() == 30.0; }));
    const std::string path = WritePackage();
    RecordingView view;
    CReadMIF writer;
    ASSERT_TRUE(UpgradeWatPackage(view, path, {&link_}, writer));
    // Five tables on a board of four heads of a four-head machine: the T + 1 row; head blocks
    // are forced to base 20 and shifted to 30 V.
    Waveform head = tables_[0];
    Waveform expected;
    // The expected block comes from the same adjustment to 30 V, not from the raw table, since the
    // board is to receive adjusted voltages.
    ASSERT_EQ(AdjustWaveVoltage(expected, head, 30.0, true), WaveAdjust::Done);
    const uint32_t flash = 0x90000 + 7168;
    std::vector<uint8_t> got(512);
    for (uint32_t b = 0; b < 512; ++b) got[b] = board_->FlashByte(flash + b);
    const WaveBlock want = WaveformToBlock(expected);
    EXPECT_EQ(got, std::vector<uint8_t>(want.begin(), want.end()));
    const auto header = link_.GetWaveHeaderCopy();
    // The ID goes into word 2, and the version 0x0102 is split with its low byte in word 4 and its
    // high byte in word 5.
    EXPECT_EQ(header[2], 77);
    EXPECT_EQ(header[4], 0x02);
    EXPECT_EQ(header[5], 0x01);
}

TEST_F(WatUpgrade, AFlashBoardTakesTheTablesAtItsSlots) {
    const std::string span = "500";
    ASSERT_TRUE(WriteBinaryFile(Exe("time_span.txt"), span.data(), 3));
    StartWith(Config(0x1004, 300));
    const std::string path = WritePackage();
    RecordingView view;
    CReadMIF writer;
    ASSERT_TRUE(UpgradeWatPackage(view, path, {&link_}, writer));
    for (int w = 0; w < 5; ++w) {
        // Words 2n and 2n+1 travel as one little-endian 32-bit value, high byte first.
        const uint32_t at = 0x80000 + 2048 * uint32_t(w + 1);
        // The value made of words 0 and 1 is sent from its top, so byte 0 is the high half of word
        // 1 and byte 3 the low half of word 0. Word 128 starts the value at byte 256, which puts
        // its high half at offset 2 there. The first table lies at 0x80800, the fifth at 0x82800.
        EXPECT_EQ(board_->FlashByte(at + 0), uint8_t(WaveWord(tables_[size_t(w)], 1) >> 8)) << w;
        EXPECT_EQ(board_->FlashByte(at + 3), uint8_t(WaveWord(tables_[size_t(w)], 0))) << w;
        EXPECT_EQ(board_->FlashByte(at + 256 + 2), uint8_t(WaveWord(tables_[size_t(w)], 128) >> 8)) << w;
    }
}

TEST_F(WatUpgrade, AnEntryNamedOutsideWatIsRefusedBeforeAnythingIsSent) {
    StartWith(Config(0, 300, 3));
    for (int t = 0; t < 5; ++t) tables_[size_t(t)] = Table(t);
    std::vector<WatEntry> entries(5, WatEntry{"w.wfm", {1, 2}});
    // The builder accepts this name and computes valid checks, so the refusal has to come from the
    // reader's look at the entry names.
    entries[3].name = "../x";
    std::vector<uint8_t> package;
    ASSERT_TRUE(BuildWatPackage(77, 1, tables_, entries, package));
    ASSERT_TRUE(WriteBinaryFile(Exe("bad.wat"), package.data(), int32_t(package.size())));
    RecordingView view;
    CReadMIF writer;
    TakeSent();
    LangModeGuard english(true);
    EXPECT_FALSE(UpgradeWatPackage(view, Exe("bad.wat"), {&link_}, writer));
    EXPECT_EQ(view.messages, std::vector<std::string>{"upgrade failure: Wat file error!"});
    EXPECT_EQ(TakeSent().frames.size(), 0u);
}

TEST_F(WatUpgrade, ADamagedPackageIsRefusedBeforeAnythingIsSent) {
    StartWith(Config(0, 300, 3));
    std::vector<uint8_t> bytes;
    const std::string path = WritePackage(&bytes);
    // Byte 2600 lies behind the tables, in the name field of the first entry, so the tables
    // themselves are undamaged and the package must still be refused as a whole.
    bytes[2600] ^= 1;
    ASSERT_TRUE(WriteBinaryFile(path, bytes.data(), int32_t(bytes.size())));
    RecordingView view;
    CReadMIF writer;
    TakeSent();
    LangModeGuard english(true);
    EXPECT_FALSE(UpgradeWatPackage(view, path, {&link_}, writer));
    EXPECT_EQ(view.messages, std::vector<std::string>{"upgrade failure: Wat file error!"});
    EXPECT_EQ(view.status, "upgrade failed");
    // A failed upgrade also ends at full progress with the start button enabled, so the user can
    // try again with another file.
    EXPECT_EQ(view.progress, 1.0);
    EXPECT_TRUE(view.startEnabled);
    EXPECT_EQ(TakeSent().frames.size(), 0u);
}

}  // namespace
