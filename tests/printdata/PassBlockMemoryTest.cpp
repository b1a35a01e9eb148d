// A job whose pass blocks cannot be allocated (the process runs under an address-space limit, as
// with `ulimit -v`): the engine waits for the memory, and Close must still end that wait.
#include "printdata/BandReader.h"

#include "EngineJobFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <new>
#include <thread>

// Sanitizers reserve terabytes of shadow memory, which no address-space limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PRINTDATA_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PRINTDATA_SHADOW_MEMORY 1
#endif
#endif

namespace {

// Child exit codes.
enum ChildResult {
    kClosed = 0,
    kOpenFailed = 10,
    kLimitNotSet = 11,
    kLimitIneffective = 12,
    kRowsNotRead = 13,
    kBlockArrived = 14,
    kNeverEnded = 15,
};

const char* ChildResultText(int code)
{
    switch (code) {
    case kClosed: return "closed";
    case kOpenFailed: return "Open failed";
    case kLimitNotSet: return "the address-space limit could not be set";
    case kLimitIneffective: return "a pass block could still be allocated under the limit";
    case kRowsNotRead: return "the reader did not read the job's rows";
    case kBlockArrived: return "a pass block arrived, so its allocation did not fail";
    case kNeverEnded: return "the engine still waited for its blocks after the wait limit";
    }
    return "unknown";
}

// Address space mapped by this process now (what RLIMIT_AS counts).
uint64_t MappedBytes()
{
    std::ifstream in("/proc/self/statm");
    uint64_t pages = 0;
    in >> pages;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

// Runs in the child: opens the job, caps the address space below one pass block, lets the reader
// reach the first pass and closes the job.
int RunChild(EngineJobFixture& f, size_t blockBytes, bool awaitEnd = false)
{
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        dup2(devNull, STDOUT_FILENO);  // Close reports on stdout
    std::atomic<int32_t> rows{0};
    f.job.rowCounter = &rows;
    f.job.prnPath = f.path.c_str();
    f.h.Bind();
    auto handle = f.engine.Open(f.job, f.h.s);
    if (!handle)
        return kOpenFailed;
    // The reader's file chunk stays small, so only the pass blocks hit the limit.
    handle->Reader()->SetChunkTargetForTest(1);

    const uint64_t room = 16ull << 20;
    const rlimit limit{MappedBytes() + room, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return kLimitNotSet;
    {
        std::unique_ptr<uint8_t[]> probe(new (std::nothrow) uint8_t[blockBytes]);
        if (probe)
            return kLimitIneffective;
    }
    handle->Start();
    // Every row is read; the end of the input then produces the first pass, which waits for its
    // block. The bound only keeps a broken reader from hanging the child.
    for (int i = 0; i < 20000 && rows.load() < int32_t(f.shape.height); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (rows.load() < int32_t(f.shape.height))
        return kRowsNotRead;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (handle->NextBlock())
        return kBlockArrived;
    if (awaitEnd) {
        // Past its wait limit the engine gives the job up by itself: no block comes, and it says so.
        for (int i = 0; i < 20000 && !handle->Ended(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!handle->Ended())
            return kNeverEnded;
        if (handle->NextBlock())
            return kBlockArrived;
    }
    handle->Close();
    return kClosed;
}

void RunUnderLimit(bool awaitEnd, int blockWaitMs)
{
    EngineJobFixture f;
    f.job.blockWaitMs = blockWaitMs;
    // Eight boards of eight heads, the job printing on one: the frame area of a pass block holds
    // 64 frames per column, so 20,000 pixels give blocks of about 1 GB (and a small job otherwise).
    f.h.frames.framedHeads = 64;
    f.shape.width = 20000;
    f.shape.height = 8;
    const size_t blockBytes = size_t(f.shape.width) * 64 * 848;
    f.path = f.dir.File("wide.prn");
    ASSERT_TRUE(synthprn::WriteFile(f.path, synthprn::File(f.shape)));

    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(RunChild(f, blockBytes, awaitEnd));

    // Close returns at once; the generous bound only tells a hang from a slow machine.
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "Close did not return while the pass blocks could not be allocated";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(kClosed, WEXITSTATUS(status)) << ChildResultText(WEXITSTATUS(status));
}

} // namespace

TEST(PassBlockMemory, CloseEndsTheWaitForBlocksThatCannotBeAllocated)
{
#ifdef PRINTDATA_SHADOW_MEMORY
    GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
#endif
    RunUnderLimit(false, 30000);
}

TEST(PassBlockMemory, BlocksThatCannotBeAllocatedInTimeEndTheEngine)
{
#ifdef PRINTDATA_SHADOW_MEMORY
    GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
#endif
    RunUnderLimit(true, 300);
}
