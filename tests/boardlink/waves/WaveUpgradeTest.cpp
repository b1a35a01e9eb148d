// The waveform upgrade over a board list against simulated boards in process: flash boards (both
// banks) with read-back, small-core boards between their lock codes, boards with narrow pulse
// widths through their block list, read-back faults naming the board, and nine boards at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "boardlink/link/LockFrame.h"
#include "boardlink/memory/CReadMIF.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/WaveVoltage.h"
#include "common/WaveformFile.h"
#include "platform/os/Clock.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// A table as the editor writes it: segments from word 30, end word, check word.
Waveform TestTable(int i) {
    // The 0xFFFF fill supplies the end word: the two segments take words 30 to 37, and word 38 is
    // the first one after them still holding 0xFFFF.
    Waveform w = FilledWaveform(0xFFFF);
    for (int p = 0; p < 20; ++p) w[uint16_t(p)] = 0;
    // The index goes into the id and into both segments, so no two tables of a set are alike.
    // Table 1 has 110 in word 30 and 401 in word 34, table 2 has 120 and 402.
    w[1] = uint16_t(i);
    w[30] = uint16_t(100 + 10 * i);
    w[31] = 50;
    w[32] = 0;
    w[33] = 0;
    w[34] = uint16_t(400 + i);
    w[35] = 80;
    w[36] = 0;
    w[37] = 0;
    // The check word comes last because it is worked out from the words set above; a later change
    // to any of them would need it computed again.
    w[255] = ComputeWaveCheckWord(w);
    return w;
}

std::vector<Waveform> Tables(int n) {
    std::vector<Waveform> t;
    for (int i = 0; i < n; ++i) t.push_back(TestTable(i + 1));
    return t;
}

// The 256 bytes a flash half of a table holds: word pairs (2n, 2n+1) as one little-endian 32-bit
// value sent high byte first.
std::vector<uint8_t> FlashHalf(const Waveform& w, int k) {
    std::vector<uint8_t> out;
    for (int n = 0; n < 64; ++n) {
        // Half k starts at word 128 * k, and 64 pairs of four bytes fill its 256 bytes. For table
        // 1, pair 15 is words 30 and 31, 110 and 50, which gives the bytes 00 32 00 6E.
        const uint16_t lo = WaveWord(w, k * 128 + 2 * n), hi = WaveWord(w, k * 128 + 2 * n + 1);
        out.insert(out.end(), {uint8_t(hi >> 8), uint8_t(hi), uint8_t(lo >> 8), uint8_t(lo)});
    }
    return out;
}

BoardSimConfig FlashBoard(uint16_t headerType = 0x1004) {
    BoardSimConfig c;
    c.statusInterval = 0.01;
    c.headerType = headerType;
    c.headCount = 4;
    c.pulseWidth = 300;  // wide pulses: the waveforms live in flash
    return c;
}

BoardSimConfig SmallCore() {
    BoardSimConfig c;
    c.statusInterval = 0.01;
    c.headerType = 0;
    c.printerTypeAndCount = 3;
    c.headCount = 4;
    c.pulseWidth = 300;  // wide pulses: narrow ones would take the block-list download
    return c;
}

class WaveUpgrade : public BoardSimLinkTest {
protected:
    // Waits until the link has the pulse width of every head, since the width decides between the
    // flash and the block-list download. A config with header type 0 is not held up for a reported
    // HeadCount.
    void StartWith(BoardSimConfig config) {
        StartBoard(config);
        link_.SendStartPrintMessage();
        ASSERT_TRUE(Eventually([&] {
            for (int h = 0; h < link_.GetHeadCount(); ++h)
                if (link_.GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) != config.pulseWidth) return false;
            return link_.GetParamValue("头板信息", "HeadCount") != 0 || config.headerType == 0;
        }));
    }
    // Loads the file again right after saving it, so a fault in the file format shows here and not
    // as a failed upgrade later.
    std::string WriteWfm(const std::vector<Waveform>& tables) {
        const std::string path = Exe("set.wfm");
        EXPECT_EQ(SaveWaveformFile(path, tables, true), WaveFileStatus::Written);
        EXPECT_EQ(LoadWaveforms(path), tables);
        return path;
    }
    // Reads the simulator's memory directly and not through the link, so the result does not
    // depend on the read-back code under test.
    std::vector<uint8_t> Flash(uint32_t at, size_t n) {
        std::vector<uint8_t> out(n);
        for (size_t i = 0; i < n; ++i) out[i] = board_->FlashByte(uint32_t(at + i));
        return out;
    }
    void UpgradesOnBank(uint16_t headerType, uint32_t base);
    // The settling time after a write comes from this file. "500" rounds down to zero whole
    // seconds and keeps the tests short; without the file the default of 3000 means three seconds.
    void WriteTimeSpan(const std::string& text) {
        ASSERT_TRUE(WriteBinaryFile(Exe("time_span.txt"), text.data(), int32_t(text.size())));
    }
};

void WaveUpgrade::UpgradesOnBank(uint16_t headerType, uint32_t base) {
    StartWith(FlashBoard(headerType));
    WriteTimeSpan("500");
    const std::vector<Waveform> tables = Tables(2);
    const std::string path = WriteWfm(tables);
    CReadMIF mif;
    // Starts at 0.5 so that the 1.0 expected below can only come from the upgrade.
    double progress = 0.5;
    std::vector<std::string> boxes;
    mif.SetPrompt([&](const std::string& text, const std::string&) { boxes.push_back(text); });
    ASSERT_TRUE(mif.UpgradeWaveforms({&link_}, path, 1, &progress, nullptr));
    EXPECT_EQ(progress, 1.0);
    EXPECT_TRUE(mif.GetFailedBoards().empty());
    // Table w goes to slot w + 1, and slots are 2048 bytes apart. From base 0x80000, table 0 has
    // its halves at 0x80800 and 0x80900, and table 1 starts at 0x81000.
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(Flash(base + 2048 * uint32_t(w + 1) + 256 * uint32_t(k), 256), FlashHalf(tables[size_t(w)], k))
                << w << "/" << k;
    EXPECT_EQ(Flash(base, 16), std::vector<uint8_t>(16, 0xFF));  // slot 0 untouched
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "升级成功！");
}

TEST_F(WaveUpgrade, FlashBoardOnTheLowerBankGetsTableZeroAt0x80800AndReadsItBack) { UpgradesOnBank(0x1004, 0x80000); }

TEST_F(WaveUpgrade, FlashBoardOnTheUpperBankGetsTableZeroAt0x880800) { UpgradesOnBank(0x1124, 0x880000); }

TEST(WaveReadBack, SixtyThreeWordsOrAChangedWordFail) {
    // 64 words are the 256 bytes of one flash half. The largest value, 63 * 0x01010101 =
    // 0x3F3F3F3F, fits in 32 bits.
    std::vector<uint32_t> sent(64);
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = uint32_t(i * 0x01010101u);
    std::vector<uint32_t> changed = sent;
    // Changes a single bit of word 40, from 0x28282828 to 0x28282928, so the comparison has to
    // look at every byte of a word.
    changed[40] ^= 0x100;
    EXPECT_TRUE(CReadMIF::ReadBackMatches(sent, sent));
    EXPECT_FALSE(CReadMIF::ReadBackMatches(sent, std::vector<uint32_t>(sent.begin(), sent.end() - 1)));
    EXPECT_FALSE(CReadMIF::ReadBackMatches(sent, {}));
    EXPECT_FALSE(CReadMIF::ReadBackMatches(sent, changed));
}

TEST_F(WaveUpgrade, AReadBackWithAChangedByteFailsTheUpgradeNamingTheBoard) {
    StartWith(FlashBoard());
    WriteTimeSpan("500");
    const std::string path = WriteWfm(Tables(1));
    // The fault alters data on the board's side, so the write itself is answered as usual and only
    // reading the flash back can show the difference.
    FaultPlan faults;
    faults.flipWriteBits = 1;
    faults.flipWriteOffset = 9;
    board_->SetFaults(faults);
    CReadMIF mif;
    double progress = 0;
    std::vector<std::string> boxes;
    mif.SetPrompt([&](const std::string& text, const std::string&) { boxes.push_back(text); });
    EXPECT_FALSE(mif.UpgradeWaveforms({&link_}, path, 1, &progress, nullptr));
    EXPECT_EQ(mif.GetFailedBoards(), std::vector<int>{1});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("板卡 1"), std::string::npos);
    EXPECT_NE(DayLog().find("does not read back"), std::string::npos);
}

TEST_F(WaveUpgrade, AMissingFileReturnsFalseWithTheProgressUntouched) {
    StartWith(FlashBoard());
    CReadMIF mif;
    double progress = 0.25;
    // Takes out the frames of the start-up, so that the check at the end sees only what the
    // upgrade sent.
    TakeSent();
    EXPECT_FALSE(mif.UpgradeWaveforms({&link_}, Exe("none.wfm"), 1, &progress, nullptr));
    EXPECT_EQ(progress, 0.25);
    EXPECT_TRUE(TakeSent().LockFrames().empty());
}

TEST_F(WaveUpgrade, AFileWithoutAValidTableIsRefusedBeforeAnythingIsSent) {
    StartWith(FlashBoard());
    const std::string path = Exe("empty.wfm");
    ASSERT_TRUE(WriteBinaryFile(path, "not a waveform file", 19));
    CReadMIF mif;
    double progress = 0.25;
    TakeSent();
    EXPECT_FALSE(mif.UpgradeWaveforms({&link_}, path, 1, &progress, nullptr));
    EXPECT_EQ(progress, 0.25);
    // A file that exists but holds no valid table marks the board as failed, under its number
    // counted from 1. The progress stays untouched, as with a missing file.
    EXPECT_EQ(mif.GetFailedBoards(), std::vector<int>{1});
    EXPECT_TRUE(TakeSent().LockFrames().empty());
}

TEST_F(WaveUpgrade, ASmallCoreBoardIsWrittenBetweenItsRegionCodesInsideTheUnlock) {
    StartWith(SmallCore());
    const std::vector<Waveform> tables = Tables(1);
    const std::string path = WriteWfm(tables);
    CReadMIF mif;
    TakeSent();
    bool quiet = true;
    ASSERT_TRUE(mif.UpgradeWaveforms({&link_}, path, 1, nullptr, &quiet));
    std::vector<int> codes;
    for (const auto& f : TakeSent().LockFrames()) codes.push_back(LockFrame::GetCode(f.data()));
    // The writer's own keep-alive frames do not go to small-core boards.
    EXPECT_EQ(codes, (std::vector<int>{85, 85, 85, 5, 5, 5, 10, 10, 10, 0, 0, 0}));
    // The one table of the file lands in all four head blocks, at 10240, 10752, 11264 and 11776.
    // The first, a middle and the last byte of each are compared.
    const WaveBlock block = WaveformToBlock(tables[0]);
    for (int i = 0; i < 4; ++i)
        for (int b : {0, 100, 511}) EXPECT_EQ(board_->EepromByte(uint32_t(10240 + 512 * i + b)), block[size_t(b)]) << i;
}

TEST_F(WaveUpgrade, SettlingWaitsWholeSecondsOfTheTimeSpan) {
    struct Case {
        const char* text;
        int32_t span;
        int seconds;
        int keepAlives;  // one per 10 ms pause, and the first
    } cases[] = {{"2500", 2500, 2, 201}, {"500", 500, 0, 1}, {"", 3000, 3, 301},
                 {"0", 3000, 3, 301},   {"letters", 3000, 3, 301}};
    StartWith(FlashBoard());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CReadMIF::ParseTimeSpan(c.text), c.span);
        EXPECT_EQ(CReadMIF::SettleSeconds(c.span), c.seconds);
        // The link's receive thread reads the installed clock too: the clock outlives it.
        static platform::FakeClock clock;
        // The static clock carries over from row to row, so it is set back to 1000 before each
        // one; the end time below is counted from there.
        clock.SetSteady(1000);
        platform::ScopedClock use(clock);
        CReadMIF mif;
        // Sleeping only moves the fake clock forward, so the settling loop ends without any real
        // waiting.
        mif.SetSleep([&](int ms) { clock.Advance(uint64_t(ms)); });
        EXPECT_EQ(mif.SettleAfterWrite(&link_, c.seconds), c.keepAlives);
        EXPECT_EQ(clock.SteadyMillis(), 1000u + 1000u * uint64_t(c.seconds));
    }
    // Without a file the time span is the default.
    CReadMIF mif;
    EXPECT_EQ(mif.GetTimeSpan(), 3000);
}

TEST_F(WaveUpgrade, BlockListsFollowTheTableCountRows) {
    StartWith(FlashBoard(0x1002));  // two heads
    const std::vector<Waveform> t = Tables(6);
    std::vector<Waveform> blocks;
    // Set to the opposite of what the first call must leave, so an untouched flag would fail the
    // test.
    bool force = true;
    link_.SetHeadLayout(0, 2, 2, nullptr);
    ASSERT_TRUE(link_.BuildWaveSetBlocks({t[0]}, blocks, force));
    // One table serves everything: two heads and five common blocks make seven copies.
    EXPECT_EQ(blocks, std::vector<Waveform>(7, t[0]));
    EXPECT_FALSE(force);
    // T = 4 (this board's heads are 2 and 3 of the machine): five tables take the T + 1 row.
    link_.SetHeadLayout(2, 4, 2, nullptr);
    const std::vector<Waveform> five(t.begin(), t.begin() + 5);
    ASSERT_TRUE(link_.BuildWaveSetBlocks(five, blocks, force));
    EXPECT_TRUE(force);
    // Heads 2 and 3 take t[2] and t[3]. The fifth table, t[4], becomes the first of the five
    // common blocks, and the other four are filled with t[0].
    EXPECT_EQ(blocks, (std::vector<Waveform>{t[2], t[3], t[4], t[0], t[0], t[0], t[0]}));
    // Three tables match no row: nothing built.
    blocks.clear();
    EXPECT_FALSE(link_.BuildWaveSetBlocks({t[0], t[1], t[2]}, blocks, force));
    EXPECT_TRUE(blocks.empty());
}

// ---- nine boards, one simulated board each on its own in-memory adapter

class NineBoards : public ProgramFolderTest {
protected:
    // Members are destroyed in reverse order, so the link goes first, then the board, then the
    // port and the codecs they were built on. Keep that order when adding a field. Host and board
    // each have their own codec, so the two sides share none.
    struct Rig {
        std::unique_ptr<Decode> hostCodec, simCodec;
        std::unique_ptr<RawPort> port;
        std::unique_ptr<BoardSim> board;
        std::unique_ptr<Cwinpcap> link;
    };
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        for (int i = 0; i < 9; ++i) {
            auto rig = std::make_unique<Rig>();
            const std::string adapter = "mem" + std::to_string(i);
            rig->hostCodec = LoadBoardDefinitions();
            rig->simCodec = LoadBoardDefinitions();
            rig->port = net_.Attach(adapter);
            BoardSimConfig config = FlashBoard();
            // The board byte and the link's index count from 0, the board number from 1: the last
            // rig has index 8 and number 9.
            config.boardByte = uint8_t(i);
            rig->board = std::make_unique<BoardSim>(*rig->port, *rig->simCodec, config);
            rig->board->Start();
            rig->link = std::make_unique<Cwinpcap>();
            rig->link->SetPortFactory(net_.Factory());
            // The adapter name is captured by value because the link asks for it after this pass
            // of the loop has ended.
            rig->link->SetAdapterSource([adapter] { return std::vector<std::string>{adapter}; });
            rig->link->SetLinkSpeedSource([](const std::string&) { return 0.0; });
            rig->link->SetBoardIndex(i);
            rig->link->SetBoardNumber(i + 1);
            rig->link->SetCodec(rig->hostCodec.get());
            rig->link->SetTimeout(5.0);
            rig->link->StartReceiveThread();
            rigs_.push_back(std::move(rig));
        }
        // Connecting is a second loop, so all nine boards and receive threads are already running
        // side by side while each link is awaited.
        for (auto& r : rigs_) {
            Cwinpcap* link = r->link.get();
            ASSERT_TRUE(Eventually([link] { return link->IsConnected() != 0; }));
            link->SendStartPrintMessage();
            ASSERT_TRUE(Eventually([link] {
                return link->GetParamValue("头板信息", "HeadCount") != 0 &&
                       link->GetParamValue("电压状态", "PluseWidth0") == 300;
            }));
        }
    }
    // Threads on both sides are stopped before any rig is destroyed, the receive thread ahead of
    // the board that answers it. The rigs go before net_, which their ports are attached to.
    void TearDown() override {
        for (auto& r : rigs_) {
            r->link->StopReceiveThread();
            r->board->Stop();
        }
        rigs_.clear();
        ProgramFolderTest::TearDown();
    }
    MemoryNetwork net_;
    std::vector<std::unique_ptr<Rig>> rigs_;
};

TEST_F(NineBoards, EveryBoardIsWrittenAndOneFailingBoardIsNamed) {
    const std::string text = "500";
    ASSERT_TRUE(WriteBinaryFile(Exe("time_span.txt"), text.data(), 3));
    const std::vector<Waveform> tables = Tables(1);
    ASSERT_EQ(SaveWaveformFile(Exe("set.wfm"), tables, true), WaveFileStatus::Written);
    std::vector<Cwinpcap*> links;
    for (auto& r : rigs_) links.push_back(r->link.get());
    FaultPlan flip;
    flip.flipWriteBits = 1;
    // Only the last rig gets the fault. The other eight must still be written, and the failure
    // must be listed as board number 9.
    rigs_[8]->board->SetFaults(flip);
    CReadMIF mif;
    double progress = 0;
    EXPECT_FALSE(mif.UpgradeWaveforms(links, Exe("set.wfm"), 1, &progress, nullptr));
    EXPECT_EQ(mif.GetFailedBoards(), std::vector<int>{9});
    // Compares the first half of table 0 on each good board, the 256 bytes from 0x80800.
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> half(256);
        for (uint32_t b = 0; b < 256; ++b) half[b] = rigs_[size_t(i)]->board->FlashByte(0x80800 + b);
        EXPECT_EQ(half, FlashHalf(tables[0], 0)) << i;
    }
    // The progress runs to the end even though one board failed, so callers must go by the return
    // value and the list of failed boards.
    EXPECT_EQ(progress, 1.0);
}

}  // namespace

namespace {

class WaveSetDownload : public WaveUpgrade {};

TEST_F(WaveSetDownload, HeadBlocksAreShiftedToTheirVoltagesAndCommonBlocksKept) {
    BoardSimConfig config = FlashBoard();
    config.pulseWidth = 30;  // narrow pulses: 30 V on every head
    link_.SetBoardNumber(1);  // the shared head voltage table
    StartWith(config);
    // Four heads with the common blocks from entry 4 on make nine blocks. The last argument hands
    // over the voltages by which the head blocks are shifted.
    link_.SetHeadLayout(0, 4, 4, link_.GetVoltageTable());
    // The receive thread stores the shared table's entries atomically; read them so.
    ASSERT_TRUE(Eventually([&] { return std::atomic_ref<double>(link_.GetVoltageTable()[3]).load() == 30.0; }));
    const std::vector<Waveform> tables = Tables(1);
    const std::string path = WriteWfm(tables);
    ASSERT_TRUE(link_.DownloadWaveSet(path, nullptr, nullptr));
    Waveform head = tables[0];
    Waveform expected;
    ASSERT_EQ(AdjustWaveVoltage(expected, head, 30.0, false), WaveAdjust::Done);
    // Guards the test itself: if the shift to 30 V changed nothing, the block comparison below
    // could not tell a shifted block from an unshifted one.
    ASSERT_NE(expected, tables[0]);
    const uint32_t flash = 0x90000 + 7168;
    // Blocks follow each other from 0x91C00 in steps of 512. Blocks 0 to 3 belong to the heads and
    // carry the shifted table, blocks 4 to 8 are common and carry the table as in the file.
    for (int k = 0; k < 9; ++k) {
        std::vector<uint8_t> got(512);
        for (uint32_t b = 0; b < 512; ++b) got[b] = board_->FlashByte(flash + 512 * uint32_t(k) + b);
        const WaveBlock want = WaveformToBlock(k < 4 ? expected : tables[0]);
        EXPECT_EQ(got, std::vector<uint8_t>(want.begin(), want.end())) << k;
    }
    // Without a package the header says "no package".
    const auto header = link_.GetWaveHeaderCopy();
    EXPECT_EQ(header[2], 0xFF);
    EXPECT_EQ(header[3], 0xFF);
}

TEST_F(WaveSetDownload, ATableWithoutItsEndWordOrAMissingRowSendsNothing) {
    BoardSimConfig config = FlashBoard();
    config.pulseWidth = 30;
    link_.SetBoardNumber(1);
    StartWith(config);
    link_.SetHeadLayout(0, 4, 4, link_.GetVoltageTable());
    Waveform open = FilledWaveform(300);  // segments through word 255
    // The check word is made valid, which leaves the missing end word as the reason for the
    // refusal.
    open[255] = ComputeWaveCheckWord(open);
    struct Case {
        const char* name;
        std::vector<Waveform> tables;
    } cases[] = {{"no end word", {open}}, {"three tables", Tables(3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakeSent();
        EXPECT_FALSE(link_.DownloadWaveSet("", nullptr, &c.tables));
        // Counts frames of every kind, not just lock frames, so the refusal has to come before any
        // traffic at all.
        EXPECT_EQ(TakeSent().frames.size(), 0u);
    }
}

}  // namespace
