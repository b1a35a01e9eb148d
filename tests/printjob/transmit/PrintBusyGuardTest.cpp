// The busy guard against simulated boards: every board gets a drive word when the guarded
// procedure starts (with the flag's lamp) and when it ends (without it), however it ends.
#include "printjob/transmit/PrintBusyGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/printjob/support/BoardDriveRig.h"
#include "tests/printjob/support/FakePrintJobWindow.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using jobtest::kAlarmLampBit;
using jobtest::kBusyLampBit;

class PrintBusyGuardTest : public ProgramFolderTest {};

TEST_F(PrintBusyGuardTest, FlagDropsBeforeTheLastWordsWhichFollowAfterTheSettleTime) {
    jobtest::FakePrintJobWindow window;
    std::atomic<uint8_t> flag{0};
    // No drive is attached, so the window only records the calls, for its default three boards,
    // along with this flag.
    window.watched = &flag;
    std::chrono::steady_clock::time_point ended;
    {
        PrintBusyGuard guard(window, flag, 1);
        EXPECT_EQ(flag.load(), 1);
        // Taken as the last step inside the scope, so the time measured below is that of the
        // guard's destructor.
        ended = std::chrono::steady_clock::now();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(BoardDriveReset::kSettleMs));
    EXPECT_EQ(flag.load(), 0);
    const auto calls = window.DriveCalls();
    ASSERT_EQ(calls.size(), 6u);
    // Two rounds over boards 0, 1, 2: the first with the flag up, the second after it dropped.
    // Call 4, for example, is board 1 with flag 0. The value is 0 in both rounds, as the guard
    // does not put a lamp into it.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[i].board, int(i % 3));
        EXPECT_EQ(calls[i].value, 0u);
        EXPECT_EQ(calls[i].flag, i < 3 ? 1 : 0) << i;
    }
}

// A guarded procedure that leaves early, fails half way, or runs to its end.
enum class Way { EarlyReturn, Failure, Completion };

// Runs `whileHeld` once the guard has sent its first words. Each return leaves through the guard's
// destructor, which is what the test is after; the result itself is not used.
int GuardedProcedure(PrintJobServices& window, std::atomic<uint8_t>& flag, Way way,
                     const std::function<void()>& whileHeld)
{
    PrintBusyGuard guard(window, flag, 1);
    whileHeld();
    if (way == Way::EarlyReturn) return 0;
    const bool stepOk = way != Way::Failure;
    if (!stepOk) return -1;
    return 1;
}

TEST_F(PrintBusyGuardTest, EveryBoardSeesTheLampAtTheStartAndNotAtTheEndOnEveryWayOut) {
    jobtest::BoardDriveRig rig(3);
    ASSERT_TRUE(rig.Connect());
    jobtest::FakePrintJobWindow window;
    window.drive = rig.drive.get();

    struct Case {
        std::atomic<uint8_t>* flag;
        uint32_t lamp;
        Way way;
    };
    // The flags are those of the rig's own machine state, which the drive was built on, so raising
    // one shows up as its lamp in the words sent.
    const Case cases[] = {
        {&rig.state.alarm, kAlarmLampBit, Way::EarlyReturn},
        {&rig.state.alarm, kAlarmLampBit, Way::Failure},
        {&rig.state.busy, kBusyLampBit, Way::Completion},
        {&rig.state.busy, kBusyLampBit, Way::Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.way));
        // Empties the listener of words from connecting or from the previous case, so that the
        // exact counts below belong to this case.
        rig.TakeDriveWords();
        // A failed ASSERT inside the lambda leaves only the lambda. This is set as its last step,
        // so the test can tell that the checks ran to their end.
        bool checked = false;
        GuardedProcedure(window, *c.flag, c.way, [&] {
            const auto words = rig.TakeDriveWords();
            for (int b = 0; b < 3; ++b) {
                ASSERT_EQ(words[size_t(b)].size(), 1u) << b;
                EXPECT_NE(words[size_t(b)][0] & c.lamp, 0u) << b;
                // Looks at the simulator as well as at the frame heard, to show that the board
                // took the word over.
                EXPECT_NE(rig.sims[size_t(b)]->DriveWord() & c.lamp, 0u) << b;
            }
            checked = true;
        });
        ASSERT_TRUE(checked);
        EXPECT_EQ(c.flag->load(), 0);
        const auto words = rig.TakeDriveWords();
        for (int b = 0; b < 3; ++b) {
            ASSERT_EQ(words[size_t(b)].size(), 1u) << b;
            // Tests both lamps, not just the one of this case, so a lamp left on by an earlier
            // case would be noticed too.
            EXPECT_EQ(words[size_t(b)][0] & (kAlarmLampBit | kBusyLampBit), 0u) << b;
            EXPECT_EQ(rig.sims[size_t(b)]->DriveWord() & c.lamp, 0u) << b;
        }
    }
}

TEST_F(PrintBusyGuardTest, DriveResetSendsEveryBoardZeroAtBothEnds) {
    jobtest::BoardDriveRig rig(3);
    ASSERT_TRUE(rig.Connect());
    jobtest::FakePrintJobWindow window;
    window.drive = rig.drive.get();
    rig.TakeDriveWords();
    {
        // Unlike the busy guard it takes no flag, so the whole word must be 0 and not merely its
        // lamp bits. Comparing with a one-element list also proves that each board got exactly one
        // word.
        BoardDriveReset reset(window);
        const auto words = rig.TakeDriveWords();
        for (int b = 0; b < 3; ++b) EXPECT_EQ(words[size_t(b)], std::vector<uint32_t>{0u}) << b;
    }
    // The scope has ended, so these are the words sent by the destructor; the first set was
    // already taken inside.
    const auto words = rig.TakeDriveWords();
    for (int b = 0; b < 3; ++b) EXPECT_EQ(words[size_t(b)], std::vector<uint32_t>{0u}) << b;
}

}  // namespace
