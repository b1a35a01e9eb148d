// The engine's pass block buffers: kept from one job to the next, reused by a job of the same or a
// smaller size, and read by that job exactly as fresh buffers would be.
#include "printdata/PassBlockPool.h"

#include "EngineJobFixture.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t*> Addresses(PassBlockLease& lease)
{
    std::vector<uint8_t*> out;
    for (int i = 0; i < lease.Count(); ++i)
        out.push_back(lease.Buffer(i).Data());
    return out;
}

// Every page of the range ends up resident and zero, whatever part of a populate slice its end is.
TEST(PassBlockPool, PrefaultMakesEveryPageOfTheRangeResident)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (const size_t bytes : {page, size_t{2} << 20, (size_t{5} << 20) + 3 * page, (size_t{9} << 20) - 100}) {
        auto buffer = PassBlockBuffer::Map(bytes);
        ASSERT_TRUE(buffer);
        PrefaultPages(buffer->Data(), bytes);
        const size_t pages = (bytes + page - 1) / page;
        std::vector<unsigned char> resident(pages);
        ASSERT_EQ(0, mincore(buffer->Data(), pages * page, resident.data()));
        size_t missing = 0;
        for (unsigned char r : resident)
            missing += (r & 1) ? 0 : 1;
        EXPECT_EQ(0u, missing) << bytes << " bytes";
        EXPECT_EQ(0, buffer->Data()[0] | buffer->Data()[bytes - 1]);
    }
}

TEST(PassBlockPool, KeepsBuffersForAJobOfTheSameOrSmallerSize)
{
    auto pool = PassBlockPool::Create();
    constexpr size_t kBytes = size_t{6} << 20;
    std::vector<uint8_t*> first;
    {
        auto lease = pool->Take(2, kBytes);
        ASSERT_TRUE(lease);
        first = Addresses(*lease);
        lease->WaitResident();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(lease->Buffer(i).Fresh());
            EXPECT_GE(lease->Buffer(i).Bytes(), kBytes);
            // A fresh buffer reads zero, made resident or not.
            const uint8_t* p = lease->Buffer(i).Data();
            EXPECT_EQ(0, p[0] | p[kBytes / 2] | p[kBytes - 1]);
            std::memset(lease->Buffer(i).Data(), 0xA5, kBytes);
            lease->Buffer(i).MarkUsed();
        }
        EXPECT_EQ(0u, pool->KeptBytes());
    }
    EXPECT_GE(pool->KeptBytes(), 2 * kBytes);
    {
        auto smaller = pool->Take(2, kBytes / 2);
        ASSERT_TRUE(smaller);
        EXPECT_EQ(first, Addresses(*smaller));
        EXPECT_FALSE(smaller->Buffer(0).Fresh());  // the taker clears what it needs
        EXPECT_EQ(0u, pool->KeptBytes());
    }
    {
        auto larger = pool->Take(2, 2 * kBytes);
        ASSERT_TRUE(larger);
        EXPECT_TRUE(larger->Buffer(0).Fresh());
        EXPECT_TRUE(larger->Buffer(1).Fresh());
        EXPECT_EQ(0u, pool->KeptBytes());  // the smaller ones were unmapped, not kept beside
    }
    EXPECT_GE(pool->KeptBytes(), 4 * kBytes);
    pool->Release();
    EXPECT_EQ(0u, pool->KeptBytes());
}

TEST(PassBlockPool, TwoJobsAtOnceGetTheirOwnBuffersAndTheLargerSetIsKept)
{
    auto pool = PassBlockPool::Create();
    constexpr size_t kBytes = size_t{4} << 20;
    auto a = pool->Take(2, kBytes);
    auto b = pool->Take(2, 2 * kBytes);
    ASSERT_TRUE(a && b);
    for (uint8_t* p : Addresses(*a))
        for (uint8_t* q : Addresses(*b))
            EXPECT_NE(p, q);
    const std::vector<uint8_t*> larger = Addresses(*b);
    b.reset();
    a.reset();
    auto next = pool->Take(2, kBytes);
    ASSERT_TRUE(next);
    EXPECT_EQ(larger, Addresses(*next));
}

// A job after a wider one on the same engine reuses its blocks; its output must not carry
// anything of the earlier job (header fields, frame records beyond its own data).
TEST(PassBlockPool, AJobOnReusedBlocksGivesTheBytesOfAFreshEngine)
{
    // Two heads stacked along the media.
    EngineJobFixture reused(2);
    reused.h.offsets = {0, 800};
    reused.job.threadCount = 4;
    reused.shape.width = 256;
    reused.shape.height = 48;
    reused.shape.seed = 3;
    std::vector<CopiedBlock> wide;
    ASSERT_TRUE(reused.Run(wide));
    ASSERT_FALSE(wide.empty());
    const size_t kept = reused.engine.blockPool->KeptBytes();
    EXPECT_GT(kept, 0u);

    reused.shape.width = 96;
    reused.shape.height = 40;
    reused.shape.seed = 9;
    std::vector<CopiedBlock> second;
    ASSERT_TRUE(reused.Run(second));
    EXPECT_EQ(kept, reused.engine.blockPool->KeptBytes());  // the same buffers came back

    EngineJobFixture fresh(2);
    fresh.h.offsets = {0, 800};
    fresh.job.threadCount = 4;
    fresh.shape = reused.shape;
    std::vector<CopiedBlock> expected;
    ASSERT_TRUE(fresh.Run(expected));

    ASSERT_EQ(expected.size(), second.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(0, std::memcmp(&expected[i].header, &second[i].header, sizeof(PassBlockHeader))) << "pass " << i;
        EXPECT_EQ(expected[i].frames, second[i].frames) << "pass " << i;
    }
    reused.engine.ReleaseBlocks();
    EXPECT_EQ(0u, reused.engine.blockPool->KeptBytes());
}

} // namespace
