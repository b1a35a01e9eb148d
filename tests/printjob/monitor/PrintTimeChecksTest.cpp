// The print-time checks against simulated boards: the head-record check of every bound board, the
// FullFlag decision, and the small switches the job routine reads.
#include "printjob/monitor/PrintTimeChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/printjob/support/BoardDriveRig.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/os/Files.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using jobtest::BoardDriveRig;
using jobtest::Eventually;

// Eight 512-byte head records with equal words 6..19.
std::vector<uint8_t> Records(unsigned seed) {
    // The same seed gives the same bytes, so the multi-board test can call Records(8) again to
    // rebuild an image it had altered.
    std::mt19937 random(seed);
    std::vector<uint8_t> image(8 * 512);
    for (uint8_t& b : image) b = uint8_t(random());
    // Bytes 12 to 39 are words 6 to 19 (12 / 2 = 6, 40 / 2 - 1 = 19). Everything outside them
    // stays random and differs between heads, so a check that compared more than these words would
    // fail on good records.
    for (int h = 1; h < 8; ++h) std::copy_n(image.begin() + 12, 28, image.begin() + 512 * h + 12);
    return image;
}

class PrintTimeChecks : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    }
    CheckLog Log() {
        return [this](int code, const std::string& text) { log_.push_back(std::to_string(code) + " " + text); };
    }
    std::vector<std::string> log_;
};

TEST_F(PrintTimeChecks, WithNineBoardsEveryBoardIsChecked) {
    BoardDriveRig rig(9, [](int, BoardSimConfig& c) {
        c.headerType = 0;  // small-core, eight heads, not the eight-head variant
        c.printerTypeAndCount = 5;
    });
    ASSERT_TRUE(rig.Connect());
    const std::vector<Cwinpcap*> boards = rig.links->Boards();
    ASSERT_EQ(boards.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        std::vector<uint8_t> records = Records(unsigned(i));
        // Byte 24 of a record belongs to word 12, inside the compared range 6 to 19. One flipped
        // bit there is enough to make head 3 disagree with the other heads.
        if (i == 8) records[512 * 3 + 24] ^= 0x01;  // head 3, word 12 of the last board
        rig.sims[size_t(i)]->SeedEeprom(records, 10240);
        // The board names its variant in the acknowledgement of a command.
        boards[size_t(i)]->SendStartPrintMessage();
    }
    // Connecting and sending return before the replies are decoded. The check must not start until
    // each link knows its variant and has a non-zero pulse width for the eighth head.
    ASSERT_TRUE(Eventually([&] {
        for (Cwinpcap* b : boards)
            if (b->GetParamValue("打印返回", "PrinterTypeAndCount") != 5 ||
                b->GetParamValue("电压状态", "PluseWidth7") == 0)
                return false;
        return true;
    }));
    // The counters also include traffic from connecting, so only the growth during the check
    // counts. It must be at least eight block replies for each board, as many as there are head
    // records.
    std::vector<uint64_t> repliesBefore;
    for (auto& sim : rig.sims) repliesBefore.push_back(sim->Counters().blockReplies);

    HeadRecordCheck check;
    EXPECT_FALSE(check.SmallCore8HCheckSPAndCH(boards, Log()));
    ASSERT_EQ(check.BoardCount(), 9u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(check.IsBoardOk(size_t(i))) << i;
    EXPECT_FALSE(check.IsBoardOk(8));
    EXPECT_TRUE(boards[8]->HasHeadRecordMismatch());
    for (size_t i = 0; i < 9; ++i) EXPECT_GE(rig.sims[i]->Counters().blockReplies - repliesBefore[i], 8u) << i;
    // A failed run logs only its start line; the end line appears only when every board passes, as
    // the second run below shows.
    EXPECT_EQ(log_, std::vector<std::string>{"13483 CheckSPAndCHStart"});

    // Seed 8 rebuilds the last board's image without the flipped bit. Reusing the same check
    // object shows that a pass also clears the mismatch mark the first run left on the link.
    rig.sims[8]->SeedEeprom(Records(8), 10240);
    log_.clear();
    EXPECT_TRUE(check.SmallCore8HCheckSPAndCH(boards, Log()));
    EXPECT_FALSE(boards[8]->HasHeadRecordMismatch());
    EXPECT_EQ(log_, (std::vector<std::string>{"13483 CheckSPAndCHStart", "13504 CheckSPAndCHEnd"}));
}

TEST_F(PrintTimeChecks, FullFlagDecisionTable) {
    BoardDriveRig rig(2);
    ASSERT_TRUE(rig.Connect());
    const std::vector<Cwinpcap*> boards = rig.links->Boards();
    struct Case {
        const char* file;  // nullptr: no file
        bool secondBoardFull;  // the second board reports FullFlag 0
        bool expected;
    };
    // The decision is true only if the file is not exactly "1" and no board reports FullFlag 0.
    // The line break matters: "1" turns the mode off, while "1\r\n" counts as different text and
    // leaves it on, just like "0" or no file.
    const Case cases[] = {
        {"1", false, false},   {"1", true, false},   {"1\r\n", false, true}, {"1\r\n", true, false},
        {"0", false, true},    {"yes", true, false}, {nullptr, false, true}, {nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.file ? c.file : "(none)") << " full " << c.secondBoardFull);
        // Without this, a row that needs no file would still read the one written by the row
        // before it.
        platform::RemoveFile(Exe("ffflag.txt"));
        if (c.file) {
            ASSERT_TRUE(platform::WriteFile(Exe("ffflag.txt"), c.file, std::string(c.file).size()));
        }
        rig.sims[1]->SetBandCapacity(c.secondBoardFull ? 0 : 1u << 20);
        const double want = c.secondBoardFull ? 0 : 1;
        // The links still hold the status of the previous row, so both boards must show this row's
        // value before anything is latched.
        ASSERT_TRUE(Eventually([&] { return boards[1]->GetParamValue("板卡状态", "FullFlag") == want; }));
        ASSERT_TRUE(Eventually([&] { return boards[0]->GetParamValue("板卡状态", "FullFlag") == 1; }));
        // Latching returns each board's own value, and GetFullFlag must then report that same
        // value for the second board.
        for (Cwinpcap* b : boards) EXPECT_EQ(b->LatchFullFlag(), b == boards[1] ? want : 1.0);
        EXPECT_EQ(boards[1]->GetFullFlag(), c.secondBoardFull ? 0 : 1);
        log_.clear();
        EXPECT_EQ(DecideFullFlagMode(boards, Exe(), Log()), c.expected);
        EXPECT_EQ(log_.size(), c.expected ? 1u : 0u);
        if (c.expected) {
            EXPECT_EQ(log_[0], "17428 have_full_flag");
        }
    }
}

TEST(PrintTimeSwitches, AlarmTextAndReleaseProtection) {
    std::vector<std::string> shown;
    const auto show = [&](const std::string& t) { shown.push_back(t); };
    EXPECT_TRUE(CheckBlockingMessage("", show));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(CheckBlockingMessage("墨水不足", show));
    EXPECT_EQ(shown, std::vector<std::string>{"墨水不足"});

    // Only the pair true and 1 keeps the protection; either one missing skips it.
    EXPECT_TRUE(SkipReleaseProtection(false, 1));
    EXPECT_TRUE(SkipReleaseProtection(true, 0));
    EXPECT_FALSE(SkipReleaseProtection(true, 1));
}

TEST(PrintTimeTemperatures, ColdHeadsAndSwitchedOffLimits) {
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    Cwinpcap board;
    board.SetCodec(codec.get());
    codec->setValue(board.GetMessage("头板信息"), "HeaderType", 0x1008);  // eight heads
    ASSERT_EQ(board.GetHeadCount(), 8);
    // Head 5 gets -100, which counts as no reading. Were it taken as a temperature, the check with
    // limit 25 would report a cold head.
    for (int h = 0; h < 8; ++h)
        codec->setValue(board.GetMessage("电压状态"), "m_temperature" + std::to_string(h), h == 5 ? -100 : 30);
    int sleeps = 0;
    // Counts the pauses instead of waiting: 210 pauses of 50 ms would otherwise take 10.5 seconds.
    const auto sleep = [&](int ms) {
        EXPECT_EQ(ms, 50);
        ++sleeps;
    };
    EXPECT_FALSE(IsAnyHeadBelowMinTemperature({&board}, 40, 40, sleep));  // equal limits: off
    EXPECT_FALSE(IsAnyHeadBelowMinTemperature({&board}, 25, 50, sleep));
    // Neither call above may sample repeatedly: one is switched off, and in the other all readings
    // of 30 lie above 25.
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(IsAnyHeadBelowMinTemperature({&board}, 30, 50, sleep));  // at the limit counts as cold
    EXPECT_EQ(sleeps, 30 * 7);  // seven heads with a reading, each sampled 30 times
}

}  // namespace
