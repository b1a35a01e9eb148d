// The head-board tests of a board link over its live messages, and the parameter store's head
// counts, head table, head-board version and board texts built on them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "boardlink/memory/CReadMIF.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/HeadBoardChecks.h"
#include "platform/os/Clock.h"
#include "tests/boardlink/support/StoreTestSupport.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

// A clock that moves on by `step` ms every time it is read, so waits on it end without sleeping long.
class SteppingClock : public platform::Clock {
public:
    // The step sets how many reads a wait lasts: at 10 ms a read, a wait of one second is over
    // after about 100 reads.
    explicit SteppingClock(uint64_t step) : step_(step) {}
    // fetch_add returns the value before the addition, so the step is added again to return the
    // new time: with a step of 10 the reads give 10, 20, 30. The counter is mutable because the
    // interface makes this method const, and atomic so that several threads may read the clock.
    uint64_t SteadyMillis() const override { return now_.fetch_add(step_) + step_; }
    // Reading the wall time does not move the clock on; only steady reads do.
    int64_t WallMillis() const override { return int64_t(now_.load()); }

private:
    uint64_t step_;
    mutable std::atomic<uint64_t> now_{0};
};

// The links here are never connected. Report() writes values straight into a link's live messages,
// as if the board had sent them, and the store and the link getters then work from those messages.
// The fixture owns the links, while the store is given plain pointers to them.
class HeadBoards : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Make(linktest::LoadBoardCodec());
        // The codec was handed to Make() above, so this pointer only borrows it for filling in
        // messages.
        codec_ = Messages().GetCodec();
    }
    Cwinpcap& AddBoard(double headerType, double variant = 1) {
        auto link = std::make_unique<Cwinpcap>();
        link->SetCodec(codec_);
        // Board numbers start at 1, while the store's board indexes start at 0: the first board
        // added is number 1 and index 0.
        link->SetBoardNumber(int32_t(links_.size()) + 1);
        Report(*link, "头板信息", "HeaderType", headerType);
        Report(*link, "打印返回", "PrinterTypeAndCount", variant);
        // Each link lives behind its own unique_ptr, so references returned for earlier boards
        // stay valid when this vector grows.
        links_.push_back(std::move(link));
        std::vector<Cwinpcap*> list;
        for (auto& l : links_) list.push_back(l.get());
        // The store gets the complete list again after each addition, because a link added to
        // links_ alone would be unknown to it.
        Store().SetBoardList(list);
        return *links_.back();
    }
    void Report(Cwinpcap& link, const char* message, const std::string& key, double value) {
        codec_->setValue(link.GetMessage(message), key, value);
    }
    std::vector<Cwinpcap*> Boards() {
        std::vector<Cwinpcap*> list;
        for (auto& l : links_) list.push_back(l.get());
        return list;
    }

    Decode* codec_ = nullptr;
    std::vector<std::unique_ptr<Cwinpcap>> links_;
};

TEST_F(HeadBoards, TheLinksAnswerFromWhatTheBoardReports) {
    struct Case {
        double headerType;
        double variant;
        bool smallCore;
        int heads;
        bool twoHead;
        bool eightHead;
        bool writable;
        bool upper;
    };
    // The header type takes precedence over the variant: variant 7 means a small-core board with
    // eight heads under header type 0, but under 129 the board still has two heads and is not
    // small-core.
    const Case cases[] = {
        {129, 0, false, 2, true, false, false, true},  {129, 7, false, 2, true, false, false, true},
        {0x1124, 1, false, 4, false, false, true, true}, {0, 7, true, 8, false, true, true, false},
        {0, 4, false, 1, false, false, false, false},    {0x1008, 1, false, 8, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.headerType << "/" << c.variant);
        Cwinpcap link;
        link.SetCodec(codec_);
        Report(link, "头板信息", "HeaderType", c.headerType);
        Report(link, "打印返回", "PrinterTypeAndCount", c.variant);
        EXPECT_EQ(link.IsSmallCoreBoard() != 0, c.smallCore);
        EXPECT_EQ(link.GetHeadCount(), c.heads);
        EXPECT_EQ(link.IsTwoHeadVariant() != 0, c.twoHead);
        EXPECT_EQ(link.IsEightHeadVariant() != 0, c.eightHead);
        EXPECT_EQ(link.SupportsWaveUpgrade() != 0, c.writable);
        EXPECT_EQ(link.UsesUpperFlashBank() != 0, c.upper);
        // There are five blocks beyond one per head, so two heads give 7 and eight heads give 13.
        EXPECT_EQ(link.GetWaveBlockCount(), c.heads + 5);
    }
}

TEST_F(HeadBoards, NarrowPulseWidthsAreFortyOrLessOnTheBoardsOwnHeads) {
    Cwinpcap& board = AddBoard(0x1002);  // two heads
    Report(board, "电压状态", "PluseWidth0", 12);
    Report(board, "电压状态", "PluseWidth1", 40);
    Report(board, "电压状态", "PluseWidth2", 90);  // no third head
    EXPECT_TRUE(board.HasNarrowPulseWidths());
    // One head above the limit is enough to turn the answer to false, even though head 0 still
    // reports 12. The limit itself, 40, counted as narrow above.
    Report(board, "电压状态", "PluseWidth1", 41);
    EXPECT_FALSE(board.HasNarrowPulseWidths());
}

TEST_F(HeadBoards, HeadBoardCrcMattersOnlyForWaveformBoards) {
    Cwinpcap& writable = AddBoard(0x1004);
    Cwinpcap& other = AddBoard(12);
    Report(writable, "板卡状态", "HB_crc_err", 1);
    Report(other, "板卡状态", "HB_crc_err", 1);
    EXPECT_EQ(writable.IsHeadBoardCrcOk(), 0);
    // Both boards report the same error, but header type 12 does not support waveform upgrades, so
    // its flag is ignored.
    EXPECT_EQ(other.IsHeadBoardCrcOk(), 1);
    Report(writable, "板卡状态", "HB_crc_err", 0);
    EXPECT_EQ(writable.IsHeadBoardCrcOk(), 1);
}

TEST_F(HeadBoards, TwoBoardsOfFourHeadsMakeAnEightEntryHeadTable) {
    AddBoard(0x1004);
    AddBoard(0x1014);
    const auto table = Store().BuildHeadTable();
    ASSERT_EQ(table.size(), 8u);
    EXPECT_EQ(Store().GetTotalHeadCount(), 8);
    // Board 0 fills entries 0 to 3, so entry 5 belongs to board 1, whose first head is 4, and 5 -
    // 4 makes it head 1 on that board.
    const CParamStore::HeadTableEntry e = table[5];
    EXPECT_EQ(std::vector<int>({e.boardHeadCount, e.firstHead, e.boardIndex, e.headOnBoard}),
              std::vector<int>({4, 4, 1, 1}));
    EXPECT_EQ(Store().GetHeadCounts(), std::vector<int>({4, 4}));
    EXPECT_EQ(Store().CanUpgradeWaveforms(), 1);
    // A single board that cannot take waveforms turns the answer to 0 for the whole list.
    AddBoard(12);
    EXPECT_EQ(Store().CanUpgradeWaveforms(), 0);
}

TEST_F(HeadBoards, TwoHeadsInAllTakeBoardZerosTwoHeadFlag) {
    AddBoard(24);
    EXPECT_EQ(Store().CountHeads(), 2);
    EXPECT_TRUE(Store().IsTwoHead());
}

TEST_F(HeadBoards, AnEmptyBoardListHasNoHeadBoard) {
    // With no boards nothing speaks against an upgrade, so the answer is 1; it does not show that
    // a board is present.
    EXPECT_EQ(Store().CanUpgradeWaveforms(), 1);
    EXPECT_EQ(Store().CountHeads(), 0);
    EXPECT_EQ(Store().WaitHeadBoardVersion(), 0);
    EXPECT_EQ(Store().FormatHeadBoardVersionA(), "");
    EXPECT_EQ(Store().GetUserIdTextA(), "");
}

TEST_F(HeadBoards, TheVersionWaitEndsWhenBoardZeroNeverReports) {
    AddBoard(0x1008);
    SteppingClock clock(10);
    // The clock is declared first so that it outlives this scope object, which is destroyed before
    // it.
    platform::ScopedClock use(clock);
    EXPECT_EQ(Store().WaitHeadBoardVersion(), 0);
    EXPECT_FALSE(Store().IsNewHeadBoardVersion());
}

TEST_F(HeadBoards, TheReportWaitNamesEveryBoardStillWithoutAVersion) {
    Cwinpcap& first = AddBoard(0x1008);
    Cwinpcap& second = AddBoard(0x1008);
    Cwinpcap& third = AddBoard(0x1008);
    Report(first, "头板信息", "HeaderVer", 0x9100);
    SteppingClock clock(10);
    platform::ScopedClock use(clock);
    // The result holds indexes into the board list, counted from 0, so the second and third boards
    // appear as 1 and 2.
    EXPECT_EQ(Store().WaitHeadBoardReports(), (std::vector<int>{1, 2}));
    Report(third, "头板信息", "HeaderVer", 0x9100);
    EXPECT_EQ(Store().WaitHeadBoardReports(), (std::vector<int>{1}));
    // 0x8100 is older than the 0x9000 from which a version counts as new, yet it ends the wait,
    // since any reported version will do here.
    Report(second, "头板信息", "HeaderVer", 0x8100);
    EXPECT_TRUE(Store().WaitHeadBoardReports().empty());
}

TEST_F(HeadBoards, NoStoreLockIsHeldWhileWaitingForTheVersion) {
    Cwinpcap& board = AddBoard(0x1008);
    std::atomic<int> version{-1};
    // This wait runs on the real clock with a long limit, so it does not time out while the
    // getters run. If it held the store's lock, the loop below would be stuck until it ended.
    std::thread waiter([this, &version] { version = Store().WaitHeadBoardVersion(60.0); });
    // Getters on this thread go on while the other waits.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Store().GetHeadBoardType(), 0x1008);
    // Still -1 means that the waiter has not returned, so the getters above did not depend on its
    // finishing.
    EXPECT_EQ(version.load(), -1);
    Report(board, "头板信息", "HeaderVer", 0x9100);
    waiter.join();
    EXPECT_EQ(version.load(), 0x9100);
    // The version is shown as hexadecimal digits without a prefix.
    EXPECT_EQ(Store().FormatHeadBoardVersionA(), "9100");
    EXPECT_EQ(Store().FormatHeadBoardVersion(), u"9100");
}

TEST_F(HeadBoards, NewHeadBoardVersions) {
    struct Case {
        double headerType;
        double variant;
        double version;
        bool isNew;
    };
    // 0x9000 is the first version that counts as new, so 0x8FFF just misses it. A small-core
    // board, variant 7 under header type 0, counts as new even with version 0.
    const Case cases[] = {{0x1008, 1, 0x8FFF, false}, {0x1008, 1, 0x9000, true}, {0, 7, 0, true}};
    SteppingClock clock(5);
    platform::ScopedClock use(clock);
    for (const Case& c : cases) {
        // AddBoard() must follow before the store is used again, as it replaces the list that
        // named the links destroyed here.
        links_.clear();
        Cwinpcap& board = AddBoard(c.headerType, c.variant);
        Report(board, "头板信息", "HeaderVer", c.version);
        EXPECT_EQ(Store().IsNewHeadBoardVersion(), c.isNew) << c.version;
    }
}

TEST_F(HeadBoards, UserIdAndScraper) {
    Cwinpcap& board = AddBoard(0);
    Report(board, "板卡信息", "m_user_id", 1234);
    EXPECT_EQ(Store().GetUserIdTextA(), "1234");
    EXPECT_EQ(Store().GetUserIdText(), u"1234");
    struct Case {
        double headerType;
        double motionType;
        bool scraper;
    };
    // The motion type is judged together with the header type: 3 means a scraper under 0x1008 but
    // not under 0, where 9 does.
    for (const Case& c : {Case{0x1008, 3, true}, Case{0, 9, true}, Case{0, 3, false}}) {
        Report(board, "头板信息", "HeaderType", c.headerType);
        Report(board, "打印返回", "MotionType", c.motionType);
        // Detection has to be run again after the reports change, before HasScraper() is asked.
        Store().DetectScraper();
        EXPECT_EQ(Store().HasScraper(), c.scraper) << c.headerType << "/" << c.motionType;
    }
}

TEST_F(HeadBoards, HeadTemperatureAgainstTheTarget) {
    Cwinpcap& board = AddBoard(0x1002);  // two heads
    Set("m_tm", 40);
    struct Case {
        double head0;
        double head1;
        bool below;
    };
    // With -100 on both heads the result is not "below", although -100 is less than 40. A second
    // head at 45 outweighs a first at 30, while 40 with 39.5 does count as below.
    for (const Case& c : {Case{-100, -100, false}, Case{30, -100, true}, Case{30, 45, false}, Case{40, 39.5, true}}) {
        Report(board, "电压状态", "m_temperature0", c.head0);
        Report(board, "电压状态", "m_temperature1", c.head1);
        EXPECT_EQ(IsHeadTemperatureBelowTarget(Boards(), Store()), c.below) << c.head0 << "/" << c.head1;
    }
}

TEST_F(HeadBoards, FlashBlocksOfADisconnectedBoardReadAsBlank) {
    Cwinpcap& board = AddBoard(0x1008);
    // A width of 60 lies above the limit of 40, so none of the eight heads counts as narrow.
    for (int h = 0; h < 8; ++h) Report(board, "电压状态", "PluseWidth" + std::to_string(h), 60);
    // The area is filled with zeros first, so the 0xFF bytes found at the end must have been put
    // there by the read.
    std::fill(board.WaveImage() + 0x2000, board.WaveImage() + 0x2100, 0x00);
    CReadMIF reader;
    EXPECT_EQ(reader.GetTimeSpan(), CReadMIF::kDefaultTimeSpan);
    // The call reports 1 even though printing kept it from reading anything, so the result alone
    // does not show that the images are fresh.
    EXPECT_EQ(ReadBoardParameterImages(reader, Boards(), true), 1);
    EXPECT_EQ(board.WaveImage()[0x2000], 0x00);  // nothing read while printing
    // The read also returns true for a board that is not connected, leaving 256 bytes of 0xFF that
    // look like blank flash.
    EXPECT_TRUE(reader.ReadFlashBlocks(Boards(), 0x2000));
    EXPECT_TRUE(std::all_of(board.WaveImage() + 0x2000, board.WaveImage() + 0x2100, [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(HeadBoards, TimeSpanFile) {
    struct Case {
        const char* text;
        int32_t span;
    };
    // Empty text, zero and text that is not a number all fall back to 3000; a usable number such
    // as 2500 is taken as it is.
    for (const Case& c : {Case{"", 3000}, Case{"0", 3000}, Case{"abc", 3000}, Case{"2500", 2500}}) {
        WriteExeFile("time_span.txt", c.text);
        // A new reader is made for each case, so no span from the previous file can carry over.
        EXPECT_EQ(CReadMIF().GetTimeSpan(), c.span) << c.text;
    }
}

}  // namespace
