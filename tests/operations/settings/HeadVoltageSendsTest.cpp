// The head voltage and spray settings sends against a simulated board in process: codes by board
// kind, EEPROM bytes, the voltage-change records (read back by the history suite's Python
// reader), list indexes, heads beyond all boards, refusal while printing, the waveform rewrite of
// boards with narrow pulse widths, and the spray span in 8 ns ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "common/WaveVoltage.h"
#include "history/HistoryPaths.h"
#include "operations/settings/HeadVoltageSends.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/history/PythonReader.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

BoardSimConfig Board(uint16_t pulse) {
    BoardSimConfig c;
    // Frequent status reports keep the waits in StartWith and the tests short.
    c.statusInterval = 0.01;
    c.headerType = 0x1004;  // four heads, waveforms writable
    c.headCount = 4;
    c.pulseWidth = pulse;
    return c;
}

class VoltageSends : public BoardSimLinkTest {
protected:
    // Brings up one simulated board and builds the sender around recording callbacks. Tests set
    // printing_ and map_ afterwards, which works because the callbacks read those members at each
    // call.
    void StartWith(uint16_t pulse, int boards = 1) {
        link_.SetBoardNumber(1);
        StartBoard(Board(pulse));
        link_.SendStartPrintMessage();
        // The sends rely on what the board has reported, so all four pulse widths and the head
        // count must have arrived before a test begins.
        ASSERT_TRUE(Eventually([&] {
            for (int h = 0; h < 4; ++h)
                if (link_.GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) != pulse) return false;
            return link_.GetHeadCount() == 4;
        }));
        ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
        ASSERT_TRUE(platform::MakeDirs(Data("temp/Voltage")));
        // Every entry is the same link, so "two boards" differ by index alone and share the heads
        // of one simulated board.
        boards_.assign(size_t(boards), &link_);
        HeadVoltageSends::Deps d;
        d.boards = [this] { return boards_; };
        d.codec = hostCodec_.get();
        d.message = [this](const std::string& name) { return link_.GetMessage(name); };
        d.printing = [this] { return printing_; };
        // EEPROM writes are recorded as address, value and board instead of being sent, and 0 is
        // returned to the sender.
        d.writeEepromByte = [this](uint32_t a, uint32_t v, int32_t b) {
            bytes_.emplace_back(a, v, b);
            return uint8_t(0);
        };
        d.showMessage = [this](const std::string& zh, const std::string&) { messages_.push_back(zh); };
        d.log = [this](int, const std::string& text) { logs_.push_back(text); };
        // Pauses are skipped, so they add no time to the tests.
        d.sleepMs = [](int) {};
        d.dataSocketMap = [this] { return map_; };
        d.headCounts = [this] { return std::vector<int>(boards_.size(), 4); };
        d.vsdIndex = [] { return 0; };
        // The sender writes into this array through the pointer, and the tests read the stored
        // codes back from it.
        d.voltageTable = table_;
        d.boardId = [] { return 17u; };
        d.progress = &progress_;
        sends_ = std::make_unique<HeadVoltageSends>(d);
    }
    uint32_t SentVoltage(int head) { return board_->HeadVoltage(head); }

    std::vector<Cwinpcap*> boards_;
    bool printing_ = false;
    std::vector<std::tuple<uint32_t, uint32_t, int32_t>> bytes_;
    std::vector<std::string> messages_, logs_;
    std::vector<int> map_;
    uint8_t table_[256] = {};
    double progress_ = 0;
    // Declared last, so it is destroyed before the table and the progress value whose addresses it
    // was given.
    std::unique_ptr<HeadVoltageSends> sends_;
};

TEST(VoltageCodes, PercentToCodeByBoardKindClampedAndTruncatedWhereSent) {
    struct Case {
        double percent;
        bool narrow;
        int code;
    } cases[] = {{50, true, 20}, {50, false, 256}, {150, true, 40}, {150, false, 333}, {-5, true, 0}, {0, false, 179}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(int(std::trunc(VoltagePercentToCode(c.percent, c.narrow))), c.code);
    }
}

TEST(VoltageCodes, FindBoardOfHeadGivesNoBoardBeyondTheLast) {
    // Heads are numbered from 0 across the boards: 0 to 3 on board 0, 4 and 5 on board 1, 6 to 9
    // on board 2. Head 5 therefore becomes head 1 of board 1. When no board is found the head
    // number is left unchanged.
    const std::vector<int> counts{4, 2, 4};
    int head = 5;
    EXPECT_EQ(FindBoardOfHead(counts, &head), 1);
    EXPECT_EQ(head, 1);
    head = 9;
    EXPECT_EQ(FindBoardOfHead(counts, &head), 2);
    EXPECT_EQ(head, 3);
    head = 10;
    EXPECT_EQ(FindBoardOfHead(counts, &head), -1);
    EXPECT_EQ(head, 10);
}

TEST_F(VoltageSends, FiftyPercentOnBothKindsIsSentAndStoredAsTwoBytes) {
    StartWith(300);  // wide pulses
    // The head argument counts from 1, so 2 is the simulator's head 1. The code 256 is split low
    // byte first, 0 at address 1034 and 1 at 1035, two bytes per head from 1032. List index 1 puts
    // the same pair into table bytes 2 and 3.
    ASSERT_TRUE(sends_->SendHeadVoltage(2, VoltagePercentToCode(50, false), 0, 1, true));
    EXPECT_TRUE(Eventually([&] { return SentVoltage(1) == 256; }));
    EXPECT_EQ(bytes_, (std::vector<std::tuple<uint32_t, uint32_t, int32_t>>{{1034, 0, 0}, {1035, 1, 0}}));
    EXPECT_EQ(table_[2], 0);
    EXPECT_EQ(table_[3], 1);
    bytes_.clear();
    // The code goes out as given: 20 reaches a board with wide pulses without being converted.
    ASSERT_TRUE(sends_->SendHeadVoltage(1, VoltagePercentToCode(50, true), 0, 0, true));
    EXPECT_TRUE(Eventually([&] { return SentVoltage(0) == 20; }));
    EXPECT_EQ(bytes_, (std::vector<std::tuple<uint32_t, uint32_t, int32_t>>{{1032, 20, 0}, {1033, 0, 0}}));
}

TEST_F(VoltageSends, AllHeadsOfTwoBoardsTakeListIndexesInOrderWithOneRecordEach) {
    StartWith(300, 2);
    ASSERT_TRUE(sends_->ApplyVoltageToAllHeads(150));  // sent as 100 %: 333
    // Both list entries lead to the same simulated board, so this alone does not prove that the
    // second was served. The table and the records below do.
    EXPECT_TRUE(Eventually([&] { return SentVoltage(3) == 333; }));
    // The codes are joined low byte first, 77 + 256 = 333. Eight heads fill bytes 0 to 15, so byte
    // 16 has to stay 0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(table_[2 * i] | table_[2 * i + 1] << 8, 333) << i;
    EXPECT_EQ(table_[16], 0);
    const Json::Value got = ReadWithPython("voltage", GetVoltageChangeHistoryPath(), Exe("voltage.json"));
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got["recordSize"].asInt(), 104);
    ASSERT_EQ(got["records"].size(), 8u);
    // Boards count from 0, heads and channels from 1: record 5 is board 1, head 2. The record
    // holds the clamped percentage, neither the requested 150 nor the code 333.
    for (int i = 0; i < 8; ++i) {
        const Json::Value& r = got["records"][i];
        EXPECT_EQ(r["board"].asInt(), i / 4) << i;
        EXPECT_EQ(r["head"].asInt(), i % 4 + 1) << i;
        EXPECT_EQ(r["channel"].asInt(), i % 4 + 1) << i;
        EXPECT_EQ(r["newVoltage"].asInt(), 100) << i;
    }
    EXPECT_EQ(progress_, 1.0);
}

TEST_F(VoltageSends, AHeadBeyondAllBoardsIsSkippedAndLogged) {
    StartWith(300);
    // The map gives the head for each entry of the request: 10 goes to head 0, 20 to head 100,
    // which does not exist, and 30 to head 3.
    map_ = {0, 100, 3};
    // A skipped head does not make the whole request fail.
    ASSERT_TRUE(sends_->ApplyHeadVoltages({10, 20, 30}));
    EXPECT_EQ(bytes_.size(), 4u);  // two heads, two bytes each
    for (const auto& [address, value, board] : bytes_) {
        // Head 0 owns 1032 and 1033, head 3 owns 1038 and 1039. The address follows the mapped
        // head and not the position in the list, which would give 1036 for the third entry.
        EXPECT_TRUE(address == 1032 || address == 1033 || address == 1038 || address == 1039) << address;
        EXPECT_EQ(board, 0);
    }
    bool logged = false;
    for (const std::string& l : logs_) logged = logged || l.find("head 100 lies beyond all boards") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(VoltageSends, RequestsWhilePrintingAreRefusedWithAMessageNothingSentOrRecorded) {
    StartWith(30);
    printing_ = true;
    map_ = {0, 1, 2, 3};
    // Frames sent during start-up are discarded, so the count below covers the refused requests
    // alone.
    TakeSent();
    EXPECT_FALSE(sends_->ApplyHeadVoltages({50, 50, 50, 50}));
    EXPECT_FALSE(sends_->ApplyVoltageToAllHeads(50));
    EXPECT_FALSE(sends_->SendHeadVoltage(1, 20, 0, 0, true));
    // One message for each of the three refused calls.
    EXPECT_EQ(messages_.size(), 3u);
    EXPECT_TRUE(bytes_.empty());
    EXPECT_EQ(TakeSent().frames.size(), 0u);
    // Neither the history nor the table file, named after board id 17, may exist: the refusal has
    // to come before anything is recorded.
    EXPECT_FALSE(platform::IsFile(GetVoltageChangeHistoryPath()));
    EXPECT_FALSE(platform::IsFile(Data("temp/Voltage/17")));
}

TEST_F(VoltageSends, WaveformRewriteOnlyForNarrowPulsesAndOnlyWhenSomethingChanges) {
    // Marked tables at 12 V: 30 % (12 V) changes nothing; 50 % (20 V) changes the head blocks.
    StartWith(30);
    link_.SetHeadLayout(0, 4, 4, link_.GetVoltageTable());
    std::vector<Waveform> set;
    for (int k = 0; k < 9; ++k) {
        Waveform w = FilledWaveform(0xFFFF);
        // The low byte of word 0 is the voltage, 0x0C for 12 V, below the mark 0xA5.
        w[0] = 0xA50C;
        // Each block gets its own value here, so blocks written to the wrong place would be
        // noticed.
        w[30] = uint16_t(300 + k);
        w[31] = 40;
        w[34] = 500;
        w[35] = 40;
        // The check byte depends on the words, so it is renewed after the last of them is set.
        RenewWaveCheckByte(w);
        set.push_back(w);
    }
    ASSERT_TRUE(link_.DownloadWaveToEeprom(set, nullptr));
    // The download's own frames are dropped, so that the next count shows what the update sends.
    TakeSent();
    std::vector<int> same(4, 30);
    // 30 % of 40 V is the 12 V already stored, so the result is 0 and no frame leaves.
    EXPECT_EQ(sends_->UpdataPrintVSD(&progress_, 0, -1, &same), 0);
    EXPECT_EQ(TakeSent().frames.size(), 0u);
    std::vector<int> higher(4, 50);
    EXPECT_EQ(sends_->UpdataPrintVSD(&progress_, 0, -1, &higher), 1);
    const std::vector<Waveform> now = link_.GetFullWaveforms();
    ASSERT_EQ(now.size(), 9u);
    // 50 % is 20 V, or 0x14; the mark in the high byte is kept.
    EXPECT_EQ(WaveWord(now[0], 0), 0xA514);
    EXPECT_EQ(now[4], set[4]);  // common blocks stay
}

TEST_F(VoltageSends, NoBoardWithNarrowPulsesStartsNoWriter) {
    // A width of 300 counts as wide, so the request for 60 % leads to no rewrite.
    StartWith(300);
    std::vector<Waveform> set(9, FilledWaveform(0xFFFF));
    ASSERT_TRUE(link_.DownloadWaveToEeprom(set, nullptr));
    std::vector<int> percents(4, 60);
    EXPECT_EQ(sends_->UpdataPrintVSD(&progress_, 0, -1, &percents), 0);
}

TEST_F(VoltageSends, ASpraySpanOfOneSecondIsSentAs125MillionTicks) {
    StartWith(300);
    TakeSent();
    ASSERT_TRUE(sends_->SendSpraySettings(1.0, 3, 0, 0));
    // The third argument is in microseconds: 1000 us / 8 ns = 125000 ticks. The span is in
    // seconds, so 0.5 s gives 62500000.
    ASSERT_TRUE(sends_->SendSpraySettings(0.5, 2, 1000, 0));
    _Message* m = link_.GetMessage("闪喷设置");
    ASSERT_NE(m, nullptr);
    std::vector<std::map<std::string, double>> seen;
    for (const auto& f : TakeSent().frames) {
        // Other traffic is skipped by command word, and the length is checked before the header is
        // read.
        if (f.size() < 28 || NetPacketHeader::GetCommandWord(f.data()) != 11) continue;
        hostCodec_->decode_msg(m, f.data(), f.size());
        // Every frame is decoded into the same message, so the values are copied out before the
        // next one replaces them.
        seen.push_back({{"span", hostCodec_->getParmentValue(m, "m_print_span")},
                        {"period", hostCodec_->getParmentValue(m, "m_spray_frequency")},
                        {"count", hostCodec_->getParmentValue(m, "m_spray_count")},
                        {"motor", hostCodec_->getParmentValue(m, "motorid")}});
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["span"], 125000000);
    EXPECT_EQ(seen[0]["period"], 0);
    EXPECT_EQ(seen[0]["count"], 3);
    EXPECT_EQ(seen[0]["motor"], 2);
    EXPECT_EQ(seen[1]["span"], 62500000);
    EXPECT_EQ(seen[1]["period"], 125000);
}

}  // namespace
