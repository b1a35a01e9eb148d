// The pass loop's cases over a recording window: what reaches the boards, the paper moves, the
// cleaning and spraying, and the end of job.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "JobRunRig.h"
#include "printjob/routine/JobMessages.h"

namespace {

// Drops the stop commands, which carry 0xFFFFFF columns, and keeps the sending order, so index i
// is the i-th pass command that went out.
std::vector<SentCommand> PassCommands(const JobRunRig& rig)
{
    std::vector<SentCommand> out;
    for (const auto& c : rig.commands)
        if (c.columns != 0xFFFFFF)
            out.push_back(c);
    return out;
}

// Adds inked passes whose directions alternate from 1, so 4 passes run 1, 0, 1, 0. The edit runs
// after these values are set and can therefore replace any of them, per pass if it looks at
// passIndex.
void AddJob(ListBlocks& blocks, int passes, int heads, const std::function<void(BlockShape&)>& edit = {})
{
    for (int i = 0; i < passes; ++i) {
        BlockShape b;
        b.passIndex = i;
        b.passTotal = passes;
        b.bandIndex = i;
        b.direction = i % 2 == 0 ? 1 : 0;
        if (edit)
            edit(b);
        blocks.Add(b, heads);
    }
}

// Matches a whole line, unlike Count. A missing line gives the journal's size, so a check that the
// result is below that size is a check that the line exists.
size_t IndexOf(const JobRunRig& rig, const std::string& line)
{
    return static_cast<size_t>(std::find(rig.journal.begin(), rig.journal.end(), line) - rig.journal.begin());
}

TEST(PassLoop, SimpleJobFeedsEachPassAndEndsWithEndFeed)
{
    JobRunRig rig;
    rig.settings.endStep = true;
    rig.settings.endJobSpaceMm = 10;
    rig.settings.yJobSpaceMm = 5;
    ListBlocks blocks;
    // At 600 rows to the inch, 300 end rows are 12.7 mm.
    AddJob(blocks, 3, 1, [](BlockShape& b) { b.lastPassRows = 300; });
    ASSERT_TRUE(rig.Run(blocks));

    const auto sent = PassCommands(rig);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].ystep, 2540);  // 600 rows = 25.4 mm at 0.01 mm per pulse
    EXPECT_EQ(sent[1].ystep, 2540);
    EXPECT_EQ(sent[2].ystep, 0);     // the last pass feeds nothing
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].passIndex, i);
        EXPECT_EQ(sent[i].columns, 4);
        EXPECT_EQ(sent[i].startpose, 1000);
    }
    ASSERT_EQ(rig.senderJobs.size(), 3u);
    // One head times 4 columns makes 4 records for the sender.
    EXPECT_EQ(rig.senderJobs[1][0].frameTotal, 4u);
    EXPECT_EQ(rig.senderJobs[1][0].records[0], 1);  // the first record of the pass's block
    // Job space before the first pass, end feed (12.7 mm end rows + 10 mm) after the last.
    EXPECT_LT(IndexOf(rig, "move 2 500 1"), rig.journal.size());
    // (12.7 + 10) / 0.01 = 2270 pulses, as the job space was 5 / 0.01 = 500.
    EXPECT_LT(IndexOf(rig, "move 2 2270 1"), rig.journal.size());
    EXPECT_EQ(rig.historyFinished, 1);
    EXPECT_EQ(rig.listMarks, std::vector<bool>{true});
    // One such line is journalled per pass sent. Later cases count these lines to place other
    // events between passes.
    EXPECT_EQ(rig.Count("log 6564"), 3);
    EXPECT_EQ(rig.Count("log 6680"), 1);
    // Stop commands before the first pass and after the last.
    EXPECT_EQ(rig.commands.size(), 5u);
    EXPECT_TRUE(blocks.closed);
    EXPECT_FALSE(rig.jobRunning.load());
}

// A feed the pass command's pulse field cannot carry never goes out (cast, it went out as
// 0x80000000): the job ends at the first pass with the message naming the step distance.
TEST(PassLoop, FeedOutsideThePulseFieldEndsTheJobBeforeAnyPass)
{
    struct Case {
        const char* name;
        double factor;  // mm per pulse
        bool sent;
    };
    // A pass feeds 25.4 mm, and the pulse count is that length divided by the factor. With 0.0001
    // / 20000 = 5e-9 mm it is 5.08e9, above the 32-bit limit of 2147483647; the negative factor
    // gives the same size below zero, and zero gives no finite count. The last factor gives
    // 2147483000, just inside the limit.
    const Case cases[] = {
        {"blank step distance (-0.0001 mm over 20000 pulses)", -0.0001 / 20000, false},
        {"zero", 0.0, false},
        {"a step distance of 0.0001 mm: 25.4 mm is 5.08e9 pulses", 0.0001 / 20000, false},
        {"25.4 mm just fits", 25.4 / 2147483000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRunRig rig;
        rig.stepFactor = c.factor;
        ListBlocks blocks;
        AddJob(blocks, 3, 1);
        rig.Run(blocks);
        const auto sent = PassCommands(rig);
        if (c.sent) {
            ASSERT_EQ(sent.size(), 3u);
            // One pulse of tolerance covers the rounding of the floating-point division.
            EXPECT_NEAR(sent[0].ystep, 2147483000, 1);
            EXPECT_TRUE(rig.messages.empty());
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(rig.messages, std::vector<std::string>{jobmsg::kStepDistance.english});
            // The rig raises no cancel of its own here, since cancelAfterSentPasses stays -1, so
            // the flag shows that the job itself asked for the end.
            EXPECT_TRUE(rig.cancel.load());
        }
        // Both outcomes must close the source and clear the running flag, whether the job printed
        // or was turned away.
        EXPECT_TRUE(blocks.closed);
        EXPECT_FALSE(rig.jobRunning.load());
    }
}

// One row of the table: setUp changes the rig and adds blocks before the run, and check sees the
// rig as const afterwards.
struct LoopCase {
    const char* name;
    std::function<void(JobRunRig&, ListBlocks&)> setUp;
    std::function<void(const JobRunRig&)> check;
};

class PassLoopCases : public ::testing::TestWithParam<LoopCase> {};

// Each case gets a fresh rig and source, and Run must succeed in all of them. The source lives
// until check has returned, which keeps the record pointers in senderJobs valid.
TEST_P(PassLoopCases, Run)
{
    JobRunRig rig;
    ListBlocks blocks;
    GetParam().setUp(rig, blocks);
    ASSERT_TRUE(rig.Run(blocks));
    GetParam().check(rig);
}

const LoopCase kLoopCases[] = {
    {"BlankFirstBlockSummedBeforeFirstInkedPass",
     [](JobRunRig&, ListBlocks& blocks) {
         // The blank block gets band -1, so the inked passes hold bands 0 and 1. Direction is
         // fixed at 1 because the first inked pass is pass 1, which would otherwise run in
         // direction 0 and be printed twice.
         AddJob(blocks, 3, 1, [](BlockShape& b) {
             b.blank = b.passIndex == 0;
             b.bandIndex = b.passIndex - 1;
             b.direction = 1;
         });
     },
     [](const JobRunRig& rig) {
         EXPECT_EQ(rig.senderJobs.size(), 2u);  // nothing sent for the blank block
         EXPECT_EQ(PassCommands(rig).size(), 2u);
         // The blank block's 600 rows are fed in one move of 2540 pulses before the first inked
         // pass.
         EXPECT_EQ(rig.Count("move 2 2540 1"), 1);  // the catch-up move
         EXPECT_EQ(rig.Count("drive 131072"), 0);
         EXPECT_EQ(rig.Count("log 6350"), 1);
     }},
    {"BlankBlocksOnDaiMovedAtOnceWithDriveValue",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.settings.printerDai = true;
         AddJob(blocks, 3, 1, [](BlockShape& b) {
             b.blank = b.passIndex == 0;
             b.bandIndex = b.passIndex - 1;
             b.direction = 1;
         });
     },
     [](const JobRunRig& rig) {
         const size_t on = IndexOf(rig, "drive 131072 0");
         const size_t move = IndexOf(rig, "move 2 2540 1");
         const size_t off = IndexOf(rig, "drive 0 0");
         // The three comparisons chain up to the journal's size, so together they prove that all
         // three lines exist and that the drive value is on around the move.
         EXPECT_LT(on, move);
         EXPECT_LT(move, off);
         EXPECT_LT(off, rig.journal.size());
         EXPECT_EQ(rig.Count("log 6357"), 0);  // no catch-up
     }},
    {"FirstPrintedPassInDirectionZeroPrintedTwice",
     [](JobRunRig&, ListBlocks& blocks) {
         // Two blocks give three commands. The added one runs pass 0 in direction 1 without feed,
         // then the same pass goes out in direction 0 with its feed of 2540, and the command's
         // pass index moves on by one.
         AddJob(blocks, 2, 1, [](BlockShape& b) { b.direction = b.passIndex == 0 ? 0 : 1; });
     },
     [](const JobRunRig& rig) {
         const auto sent = PassCommands(rig);
         ASSERT_EQ(sent.size(), 3u);
         EXPECT_EQ(sent[0].xdirection, 1);
         EXPECT_EQ(sent[0].ystep, 0);
         EXPECT_EQ(sent[0].passIndex, 0);
         EXPECT_EQ(sent[1].xdirection, 0);
         EXPECT_EQ(sent[1].ystep, 2540);
         EXPECT_EQ(sent[1].passIndex, 1);
         EXPECT_EQ(rig.Count("log 6594 bool_add_pass"), 1);
         EXPECT_EQ(rig.senderJobs.size(), 3u);
     }},
    {"SkipBlankXFiresInkedColumnsOnly",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.settings.skipBlankX = 1;
         // With ink in column 1 alone, one column is fired and the start shifts from 1000 to 1001.
         AddJob(blocks, 2, 1, [](BlockShape& b) {
             b.firstColumn = 1;
             b.lastColumn = 1;
             b.direction = 1;
         });
     },
     [](const JobRunRig& rig) {
         const auto sent = PassCommands(rig);
         ASSERT_EQ(sent.size(), 2u);
         EXPECT_EQ(sent[0].columns, 1);
         EXPECT_EQ(sent[0].startpose, 1001);
         EXPECT_EQ(rig.senderJobs[0][0].firstColumn, 1);
         EXPECT_EQ(rig.senderJobs[0][0].lastColumn, 1);
     }},
    {"NegativePatternFeedSentAsItsSize",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.inputs.pattern = true;
         // The sign goes into the direction: -300 is sent as 300 pulses with ydirection 0. The 200
         // never shows, because the second pass is the last and feeds nothing.
         rig.patternSteps = {{true, -300}, {true, 200}};
         AddJob(blocks, 2, 1, [](BlockShape& b) { b.direction = 1; });
     },
     [](const JobRunRig& rig) {
         const auto sent = PassCommands(rig);
         ASSERT_EQ(sent.size(), 2u);
         EXPECT_EQ(sent[0].ystep, 300);
         EXPECT_EQ(sent[0].ydirection, 0);
         EXPECT_EQ(sent[1].ystep, 0);
     }},
    {"OriginLockMovesWithin999",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.mMotor = true;
         rig.settings.originPosition = 5000;
         // 5999 is 999 from the origin position of 5000, the largest distance that still causes
         // the move.
         rig.pose = 5999;
         AddJob(blocks, 1, 1);
     },
     [](const JobRunRig& rig) { EXPECT_EQ(rig.Count("move 1 600 1"), 1); }},
    {"OriginLockStillAt1000",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.mMotor = true;
         rig.settings.originPosition = 5000;
         // 4000 is exactly 1000 from 5000, one step beyond the limit, so motor 1 stays still.
         rig.pose = 4000;
         AddJob(blocks, 1, 1);
     },
     [](const JobRunRig& rig) { EXPECT_EQ(rig.Count("move 1"), 0); }},
    {"ContinuePrintWithoutStoredEndMakesNoOffsetMove",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.settings.continuePrint = true;
         rig.endPose = 65535;
         AddJob(blocks, 1, 1, [](BlockShape& b) { b.lastPassRows = 300; });
     },
     [](const JobRunRig& rig) {
         // The end rows of the last pass are stored as the end pose for a job that continues from
         // here.
         EXPECT_EQ(rig.Count("endpose 300"), 1);
         // Only the end feed (end rows alone in continue-print mode) moves the paper.
         EXPECT_EQ(rig.Count("move 2"), 1);
         // 300 rows are 12.7 mm, so 1270 pulses.
         EXPECT_EQ(rig.Count("move 2 1270 1"), 1);
     }},
    {"ContinuePrintOffsetFromStoredEnd",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.settings.continuePrint = true;
         // The expected 423 pulses match the 100 rows from 500 up to 600: 100 / 600 * 25.4 mm is
         // 4.233 mm.
         rig.endPose = 500;
         AddJob(blocks, 1, 1, [](BlockShape& b) { b.lastPassRows = 300; });
     },
     [](const JobRunRig& rig) { EXPECT_EQ(rig.Count("move 2 423 1"), 1); }},
    {"SpanSevenCleansBeforePassesSixTwelveEighteen",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.settings.autoClean = true;
         rig.settings.autoPrintClean = true;
         // A span of 7 cleans after each 6 passes. With 20 passes the next cleaning, at 24, is out
         // of reach.
         rig.settings.autoCleanPassSpan = 7;
         AddJob(blocks, 20, 1, [](BlockShape& b) { b.direction = 1; });
     },
     [](const JobRunRig& rig) {
         // Pass commands sent before each cleaning (the first stop command is not a pass).
         std::vector<int> before;
         int passes = 0;
         for (const auto& line : rig.journal) {
             if (line == "clean")
                 before.push_back(passes);
             // Passes are counted from their log lines because the commands vector has no order
             // relative to the journal.
             if (line.rfind("log 6564", 0) == 0)
                 ++passes;
         }
         EXPECT_EQ(before, (std::vector<int>{6, 12, 18}));
     }},
    {"SprayDueOnDirectionZeroWaitsForDirectionOne",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.settings.autoClean = true;
         rig.settings.autoCleanMode = 1;
         // Pass 1 runs in direction 0, so the spray waits until two passes are out and pass 2
         // comes in direction 1. Pass 3 is the last and runs in direction 0, so there is no second
         // spray.
         rig.settings.autoCleanPassSpan = 2;
         AddJob(blocks, 4, 1);  // directions 1, 0, 1, 0
     },
     [](const JobRunRig& rig) {
         int passes = 0;
         std::vector<int> before;
         for (const auto& line : rig.journal) {
             if (line == "spray during")
                 before.push_back(passes);
             if (line.rfind("log 6564", 0) == 0)
                 ++passes;
         }
         EXPECT_EQ(before, std::vector<int>{2});
     }},
    {"FullFlagQueuesAndNeverSprays",
     [](JobRunRig& rig, ListBlocks& blocks) {
         // The spray settings equal those of the case before and each pass has direction 1, so the
         // full flag alone accounts for the missing spray.
         rig.fullFlag = true;
         rig.settings.autoClean = true;
         rig.settings.autoCleanMode = 1;
         rig.settings.autoCleanPassSpan = 2;
         AddJob(blocks, 4, 1, [](BlockShape& b) { b.direction = 1; });
     },
     [](const JobRunRig& rig) {
         EXPECT_EQ(rig.queued.size(), 4u);
         EXPECT_EQ(PassCommands(rig).size(), 0u);
         EXPECT_EQ(rig.Count("spray during"), 0);
         // A queued command carries its feed in millimetres, where a sent one carries pulses.
         EXPECT_EQ(rig.queued[0][0].yStep, 25.4);
     }},
    {"PatternPastTableFeedsFromLastEntry",
     [](JobRunRig& rig, ListBlocks& blocks) {
         rig.inputs.pattern = true;
         // Passes 1000 to 1002 lie past the 1000 entries and must fall back to index 999. The odd
         // value 77 shows which entry was used, and an index of 1000 would make at() throw.
         rig.patternSteps.assign(1000, PatternStep{true, 10});
         rig.patternSteps[999].step = 77;
         AddJob(blocks, 1003, 1, [](BlockShape& b) { b.direction = 1; });
     },
     [](const JobRunRig& rig) {
         EXPECT_EQ(rig.maxPatternIndex, 999);
         const auto sent = PassCommands(rig);
         ASSERT_EQ(sent.size(), 1003u);
         // Pass 1002 is the last and feeds nothing, so 1001 is the last pass past the table whose
         // feed can be checked.
         EXPECT_EQ(sent[1001].ystep, 77);
     }},
};

// GoogleTest builds test names from these strings, so each must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PassLoopCases, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
    int terminalDots;
    bool accepted;
};

class MachineLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MachineLength, PassEndAgainstTerminalLessAcceleration)
{
    JobRunRig rig;
    rig.settings.accDistance = 100;
    rig.inputs.terminalDots = GetParam().terminalDots;  // 4 columns from 1000: the pass ends at 1004
    ListBlocks blocks;
    AddJob(blocks, 1, 1);
    EXPECT_EQ(rig.Run(blocks), GetParam().accepted);
    // The source is closed on refusal too, not just after a printed job.
    EXPECT_TRUE(blocks.closed);
    if (GetParam().accepted) {
        EXPECT_TRUE(rig.messages.empty());
    } else {
        EXPECT_EQ(rig.messages, std::vector<std::string>{"Print width exceeds machine length!"});
        EXPECT_TRUE(PassCommands(rig).empty());
    }
}

// The limit is inclusive: 1104 - 100 = 1004 equals the pass end and is accepted, while 1103 - 100
// = 1003 falls one dot short.
INSTANTIATE_TEST_SUITE_P(Edge, MachineLength, ::testing::Values(LengthCase{1104, true}, LengthCase{1103, false}));

}  // namespace
