// Queueing a pass's commands for the print pass thread, and the lists dropped while a cancel runs.
#include "printjob/transmit/PassCommandQueue.h"

#include <gtest/gtest.h>

#include "tests/printjob/support/FakePrintJobWindow.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// The program folder is for the fake window, whose history store and ink counter make their
// folders in it.
class PassCommandQueueTest : public ProgramFolderTest {};

// Makes one command per board, with the list position equal to the board index.
PassCommandQueue::CommandList Pass(int number, int boards)
{
    PassCommandQueue::CommandList list(static_cast<size_t>(boards));
    for (int b = 0; b < boards; ++b) {
        list[size_t(b)].passNumber = number;
        list[size_t(b)].boardIndex = b;
    }
    return list;
}

TEST_F(PassCommandQueueTest, ListsQueueInOrderAndAreDroppedWhileACancelIsRequestedOrRuns) {
    struct Case {
        bool cancelRequest;
        bool cancelProcedure;
        bool queued;
    };
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        jobtest::FakePrintJobWindow window;
        // Queued before the flags are set, so it must survive all four cases; only the second list
        // depends on them.
        QueuePassCommands(window, Pass(0, 3));
        window.cancelRequest = c.cancelRequest;
        window.cancelProcedureRunning = c.cancelProcedure;
        QueuePassCommands(window, Pass(1, 3));
        EXPECT_EQ(window.queue.Size(), c.queued ? 2u : 1u);
        PassCommandQueue::CommandList first;
        ASSERT_TRUE(window.queue.TakeFront(first));
        EXPECT_EQ(first[0].passNumber, 0);
        PassCommandQueue::CommandList second;
        // When the second list was dropped, the queue is already empty here and TakeFront has to
        // report that. When it was queued, its last entry shows that the boards kept their order.
        EXPECT_EQ(window.queue.TakeFront(second), c.queued);
        if (c.queued) {
            ASSERT_EQ(second.size(), 3u);
            EXPECT_EQ(second[2].passNumber, 1);
            EXPECT_EQ(second[2].boardIndex, 2);
        }
        EXPECT_TRUE(window.queue.Empty());
    }
}

}  // namespace
