// Cleaning procedures saved to a simulated board 0: the ranges of the packed table, direct block
// writes with read-back beside the queued edge bytes, a board whose cells do not take the data,
// a table too large for the image, a lost link, a board falling silent in the middle of a save
// and one that stops acknowledging: the operator is told once per save.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "boardlink/cleaning/CleanConfig.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Message.h"
#include "operations/settings/CleanProcedureSave.h"
#include "platform/os/TextCodec.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/operations/settings/SettingsRig.h"

namespace {

using settingstest::SettingsRig;

CleanProcedureTable TableOf(const std::vector<int>& steps)
{
    CleanProcedureTable table;
    for (int n : steps) {
        CleanProcedure procedure;
        for (int i = 0; i < n; ++i) {
            CleanStep step;
            step.stepType = 0;
            step.sleepSeconds = uint8_t(1 + i % 7);
            step.stepName = GetCleanStepName(0);
            procedure.push_back(step);
        }
        table.push_back(procedure);
    }
    return table;
}

class CleanSave : public ProgramFolderTest {
protected:
    void Build(int boards = 1, const std::function<void(int, BoardSimConfig&)>& configure = {})
    {
        rig_ = std::make_unique<SettingsRig>(boards, configure);
        ASSERT_TRUE(rig_->Connect());
        // A settings image that differs from the board's everywhere the table may go.
        for (size_t i = 0; i < sizeof rig_->settings->rawbuf; ++i) rig_->settings->rawbuf[i] = uint8_t(i * 13 + 5);
        clean_ = std::make_unique<CleanConfig>(rig_->settings, CleanConfig::Hooks{});
        EepromImageWriter::Deps deps;
        deps.board0 = [this] { return rig_->rig.links->Board(0); };
        deps.settings = rig_->settings;
        deps.queue = &rig_->queue;
        deps.isLinkLost = [this] { return rig_->rig.links->IsLinkLost(); };
        deps.isLinkUp = [this] { return rig_->rig.links->IsLinkUp(); };
        deps.messageBox = [this](const std::u16string& text, const std::u16string&, uint32_t) {
            ++boxes_;
            Notice(platform::Utf16ToUtf8(text));
            return 1;
        };
        writer_ = std::make_unique<EepromImageWriter>(deps);
        rig_->writer->SetShowMessage([this](const std::string& zh, const std::string&, int, bool) { Notice(zh); });
    }
    // Everything the operator is told, the save's boxes and the write queue's messages alike.
    void Notice(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(noticesLock_);
        notices_.push_back(text);
    }
    std::vector<std::string> Notices()
    {
        std::lock_guard<std::mutex> hold(noticesLock_);
        return notices_;
    }
    CleanSaveResult Save(const CleanProcedureTable& table)
    {
        return SaveCleanProceduresToBoard(*clean_, *writer_, rig_->settings, table,
                                          [this](const std::string& zh, const std::string&) { told_.push_back(zh); });
    }
    std::vector<int> QueuedAddresses()
    {
        std::vector<int> out;
        for (const EepromWriteRequest& r : rig_->queue.Snapshot()) out.push_back(r.address);
        return out;
    }
    static std::vector<int> Span(int from, int to)
    {
        std::vector<int> out;
        for (int a = from; a <= to; ++a) out.push_back(a);
        return out;
    }
    bool BoardHolds(int from, int to)
    {
        for (int a = from; a <= to; ++a)
            if (rig_->rig.sims[0]->EepromByte(uint32_t(a)) != rig_->settings->rawbuf[a]) return false;
        return true;
    }

    std::unique_ptr<SettingsRig> rig_;
    std::unique_ptr<CleanConfig> clean_;
    std::unique_ptr<EepromImageWriter> writer_;
    int boxes_ = 0;
    std::vector<std::string> told_;
    std::mutex noticesLock_;
    std::vector<std::string> notices_;
};

TEST_F(CleanSave, RangeWritesQueueTheEdgesAndWriteWholeBlocksWithReadBack)
{
    Build();
    const uint8_t* image = rig_->settings->rawbuf;
    const uint64_t reads = rig_->rig.sims[0]->Counters().blockReplies;
    ASSERT_TRUE(writer_->WriteEepromImageRange(1100, 1152, image));
    EXPECT_EQ(QueuedAddresses(), Span(1100, 1152));
    EXPECT_EQ(rig_->rig.sims[0]->Counters().blockReplies, reads);  // no block written, none read back

    rig_->queue.ClearEepromWriteQueue();
    ASSERT_TRUE(writer_->WriteEepromImageRange(1100, 1300, image));
    std::vector<int> expected = Span(1100, 1151);
    for (int a : Span(1280, 1300)) expected.push_back(a);
    EXPECT_EQ(QueuedAddresses(), expected);
    EXPECT_TRUE(BoardHolds(1152, 1279));
    EXPECT_FALSE(BoardHolds(1100, 1100));
    EXPECT_GE(rig_->rig.sims[0]->Counters().blockReplies, reads + 2);
    EXPECT_FALSE(writer_->IsBlockWriteActive());

    for (auto [start, end] : {std::pair{10, 5}, std::pair{-1, 5}, std::pair{9000, 9728}})
        EXPECT_FALSE(writer_->WriteEepromImageRange(start, end, image)) << start << ".." << end;
    EXPECT_FALSE(writer_->WriteEepromImageRange(1100, 1200, nullptr));
}

TEST_F(CleanSave, SavedTablesReachTheBoardAroundTheReservedGap)
{
    Build();
    rig_->StartWriter();
    struct Case {
        std::vector<int> steps;
        int moved;     // where the relocated record lands; 0: none
        int firstEnd;  // last address of the first range
    };
    // Five procedures of 106 steps put the sixth count record at 2286; six with 105 steps before the
    // last one put that step at 2279.
    const Case cases[] = {
        {{2}, 0, 1126},
        {{22, 21, 21, 21, 21, 0}, 3996, 2286},
        {{21, 21, 21, 21, 21, 1}, 3989, 2279},
    };
    for (const Case& c : cases) {
        const CleanSaveResult saved = Save(TableOf(c.steps));
        EXPECT_TRUE(saved.saved);
        EXPECT_EQ(saved.queuedRanges, 0);
        ASSERT_TRUE(rig_->Drain());
        EXPECT_TRUE(BoardHolds(1100, c.firstEnd)) << c.firstEnd;
        if (c.moved == 0) continue;
        // The record moved on by 1710 bytes; the bytes between stay as the board had them.
        EXPECT_TRUE(BoardHolds(c.moved, 4000));
        EXPECT_FALSE(BoardHolds(c.moved - 100, c.moved - 100));
        EXPECT_EQ(c.firstEnd + 1710, c.moved);
    }
    // The first case: count 2 at 1100, two steps 1104..1125.
    EXPECT_TRUE(told_.empty());
}

TEST_F(CleanSave, StuckCellsEndTheBlockWriteAndTheRangeGoesToTheQueue)
{
    Build();
    const uint8_t* image = rig_->settings->rawbuf;
    FaultPlan faults;
    faults.stuckBits.push_back({1170, 0xFF, uint8_t(~image[1170])});
    rig_->rig.sims[0]->SetFaults(faults);
    const auto begin = std::chrono::steady_clock::now();
    const CleanSaveResult saved = Save(TableOf({10, 10}));  // 1100..1328
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.queuedRanges, 1);
    std::vector<int> queued = QueuedAddresses();
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued.front(), 1100);
    EXPECT_EQ(queued.back(), 1328);
}

TEST_F(CleanSave, ATableTooLargeForTheImageIsRefusedAndChangesNothing)
{
    Build();
    std::vector<uint8_t> before(rig_->settings->rawbuf, rig_->settings->rawbuf + kRawBufferSize);
    const CleanSaveResult saved = Save(TableOf(std::vector<int>(10, 99)));
    EXPECT_FALSE(saved.saved);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0], kCleanTableTooLargeZh);
    EXPECT_EQ(std::vector<uint8_t>(rig_->settings->rawbuf, rig_->settings->rawbuf + kRawBufferSize), before);
    EXPECT_EQ(rig_->queue.GetEepromQueueSize(), 0u);
}

TEST_F(CleanSave, WithTheLinkLostTheRangesAreQueuedAndWrittenOnceItReturns)
{
    Build();
    rig_->StartWriter();
    FaultPlan silent;
    silent.silent = true;
    rig_->rig.sims[0]->SetFaults(silent);
    ASSERT_TRUE(jobtest::Eventually([this] { return rig_->rig.links->IsLinkLost(); }));
    const CleanSaveResult saved = Save(TableOf({22, 21, 21, 21, 21, 3}));
    EXPECT_EQ(saved.queuedRanges, 2);
    EXPECT_GT(rig_->queue.GetEepromQueueSize(), 0u);
    rig_->rig.sims[0]->SetFaults(FaultPlan{});
    ASSERT_TRUE(rig_->Drain(120));
    EXPECT_TRUE(BoardHolds(1100, 2286));
    EXPECT_TRUE(BoardHolds(3996, 3996 + 4 + 3 * 11));
}

TEST_F(CleanSave, ABoardFallingSilentMidSaveIsToldOnceAndGetsTheWholeTableWhenItAnswersAgain)
{
    Build();
    rig_->StartWriter();
    // The board takes the first whole block and falls silent on the second, which it never
    // acknowledges: the send fails while the loss is not declared yet.
    FaultPlan cut;
    cut.silentAtEepromBlock = 2;
    rig_->rig.sims[0]->SetFaults(cut);
    const CleanSaveResult saved = Save(TableOf({22, 21, 21, 21, 21, 3}));  // 1100..2286, 3996..4033
    EXPECT_TRUE(saved.saved);
    EXPECT_TRUE(rig_->rig.sims[0]->Faults().silent);
    EXPECT_EQ(saved.queuedRanges, 2) << "the second range goes to the queue without a direct try";
    EXPECT_FALSE(BoardHolds(3996, 3999));
    ASSERT_TRUE(jobtest::Eventually([this] { return rig_->rig.links->IsLinkLost(); }));
    ASSERT_TRUE(jobtest::Eventually([this] { return !Notices().empty(); }));

    rig_->rig.sims[0]->SetFaults(FaultPlan{});
    ASSERT_TRUE(rig_->Drain(120));
    EXPECT_TRUE(BoardHolds(1100, 2286));
    EXPECT_TRUE(BoardHolds(3996, 3996 + 4 + 3 * 11));
    EXPECT_EQ(Notices(), std::vector<std::string>{EepromQueueWriter::kLinkLostTextZh});
    EXPECT_EQ(rig_->writer->GetFailedCount(), 0u);
}

TEST_F(CleanSave, ABoardThatStopsAcknowledgingIsToldOfTheFailedSendOncePerSave)
{
    Build();
    rig_->rig.links->Board(0)->SetSendDeadline(0.3);
    FaultPlan mute;
    mute.neverAcknowledge = true;
    rig_->rig.sims[0]->SetFaults(mute);
    // Two ranges of one save, each with whole blocks whose sends go unanswered.
    const std::vector<ImageRange> ranges = {{1100, 1300}, {4000, 4200}};
    writer_->WriteEepromImageRanges(ranges, rig_->settings->rawbuf);
    EXPECT_EQ(boxes_, 1);
    EXPECT_EQ(Notices(), std::vector<std::string>{EepromImageWriter::kSendFailedZh});

    // The next save is told again.
    writer_->WriteEepromImageRanges({{1400, 1500}}, rig_->settings->rawbuf);
    EXPECT_EQ(boxes_, 2);

    rig_->rig.sims[0]->SetFaults(FaultPlan{});
    rig_->StartWriter();
    ASSERT_TRUE(rig_->Drain(120));
    for (const ImageRange& r : ranges) EXPECT_TRUE(BoardHolds(r.begin, r.end)) << r.begin;
    EXPECT_TRUE(BoardHolds(1400, 1500));
}

}  // namespace
