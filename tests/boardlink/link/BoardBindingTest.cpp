// One program per board: the board's named mutex keeps a second program off it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/boardlink/support/LinkTestFrames.h"
#include "boardlink/link/BoardNamedMutex.h"
#include "boardlink/link/Cwinpcap.h"

using linktest::AsRaw;
using linktest::BoardFrame;

TEST(BoardBinding, SecondProgramBindsOnlyAfterTheFirstEnds) {
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first program: binds the board, says so, and ends when told.
        Cwinpcap link;
        link.SetBoardIndex(-1);
        char ok = link.HandleReceivedFrame(AsRaw(BoardFrame(0x05))) == 1 ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char stop;
        (void)!read(toChild[0], &stop, 1);
        _exit(0);
    }
    char bound = 0;
    ASSERT_EQ(read(toParent[0], &bound, 1), 1);
    ASSERT_EQ(bound, 'y');

    Cwinpcap link;
    link.SetBoardIndex(-1);
    EXPECT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0x05))), 0);
    EXPECT_EQ(link.GetLearnedBoardByte(), -1);
    EXPECT_FALSE(link.IsConnected());
    // Another board of the same PC is free.
    Cwinpcap other;
    other.SetBoardIndex(-1);
    EXPECT_EQ(other.HandleReceivedFrame(AsRaw(BoardFrame(0x06))), 1);

    const char stop = 's';
    ASSERT_EQ(write(toChild[1], &stop, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The first program is gone: the next frame binds.
    EXPECT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0x05))), 1);
    EXPECT_EQ(link.GetLearnedBoardByte(), 0x05);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST(BoardBinding, NamedMutexIsExclusiveAndReleased) {
    BoardNamedMutex a, b;
    EXPECT_TRUE(a.TryCreate("12345"));
    EXPECT_FALSE(b.TryCreate("12345"));
    EXPECT_TRUE(b.TryCreate("12346"));
    a.Release();
    EXPECT_TRUE(a.TryCreate("12345"));
    EXPECT_FALSE(a.TryCreate("../x"));
    EXPECT_FALSE(a.TryCreate(""));
}
