// Two channels that the layout puts on the same nozzle row: their channel workers write the same
// composite bytes, and the composite must not depend on which of them runs first.
#include "printdata/BandComposite.h"

#include "Prn3Fixtures.h"
#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 64, kRowBytes = 16, kR = 400, kBuffers = 2, kHeads = 1;

uint16_t Flat(int, int) { return 0x8000; }

struct SharedRowFixture {
    // shared: channel 1's row table entries are channel 0's (both units), so both land on the
    // same composite rows at the same x.
    explicit SharedRowFixture(bool shared) : h(kHeads)
    {
        testutil::UseTable(testutil::EncodeTable(Flat), 2, kRowBytes, kWidth);
        const int groupsPerSlot = 4;
        for (int unit = 0; unit < 2; ++unit) {
            const int slot0 = unit * 4 * kHeads, slot1 = slot0 + 1;
            for (int g = 0; g < groupsPerSlot; ++g)
                if (shared)
                    h.lineMap[static_cast<size_t>(slot1 * groupsPerSlot + g)] =
                        h.lineMap[static_cast<size_t>(slot0 * groupsPerSlot + g)];
        }
        layout = h.Layout();
        comp = std::make_unique<BandComposite>(*layout, kWidth, kHeads * 800, 0, kRowBytes, 0, 10, 2);
        comp->SetGroups(1);
        std::mt19937 rng(11);
        for (auto& c : channels) {
            c.resize(static_cast<size_t>(kBuffers) * kR * kRowBytes);
            for (auto& b : c)
                b = static_cast<uint8_t>(rng());
        }
    }
    std::vector<uint8_t*> Buffers(int ch)
    {
        auto& c = channels[static_cast<size_t>(ch)];
        return {c.data(), c.data() + static_cast<size_t>(kR) * kRowBytes};
    }
    std::vector<uint8_t> Compose(const std::vector<int>& order, bool parallel)
    {
        comp->SetPass(kWidth, 1, kHeads * 800);
        EXPECT_TRUE(comp->TakePassBlock());
        const int last = kBuffers * kR - 1;
        if (parallel) {
            std::vector<std::thread> workers;
            for (int ch : order)
                workers.emplace_back([this, ch, last] { comp->Compose(ch, Buffers(ch).data(), kR, last); });
            for (auto& t : workers)
                t.join();
        } else {
            for (int ch : order)
                comp->Compose(ch, Buffers(ch).data(), kR, last);
        }
        return {comp->HeadData(), comp->HeadData() + comp->DataBytes()};
    }

    Prn3Heads h;
    std::unique_ptr<HeadLayout> layout;
    std::unique_ptr<BandComposite> comp;
    std::vector<uint8_t> channels[2];
};

std::vector<uint8_t> Or(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<uint8_t> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<uint8_t>(a[i] | b[i]);
    return out;
}

TEST(BandComposeSharedRows, ChannelsOnOneNozzleRowKeepBothChannelsDotsInAnyOrder)
{
    SharedRowFixture f(true);
    const std::vector<uint8_t> only0 = f.Compose({0}, false);
    const std::vector<uint8_t> only1 = f.Compose({1}, false);
    ASSERT_EQ(only0.size(), only1.size());
    ASSERT_NE(only0, only1);
    const std::vector<uint8_t> both = Or(only0, only1);
    EXPECT_EQ(f.Compose({0, 1}, false), both);
    EXPECT_EQ(f.Compose({1, 0}, false), both);
    for (int round = 0; round < 50; ++round)
        ASSERT_EQ(f.Compose({0, 1}, true), both) << "round " << round;
}

// Channels on rows of their own are copied straight: the composite is each channel's own rows,
// whichever worker is first.
TEST(BandComposeSharedRows, ChannelsOnTheirOwnRowsAreNotMerged)
{
    SharedRowFixture f(false);
    const std::vector<uint8_t> only0 = f.Compose({0}, false);
    const std::vector<uint8_t> only1 = f.Compose({1}, false);
    const std::vector<uint8_t> both = Or(only0, only1);
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_FALSE(only0[i] && only1[i]) << "byte " << i << " written by both channels";
    for (int round = 0; round < 20; ++round)
        ASSERT_EQ(f.Compose({1, 0}, true), both) << "round " << round;
}

}  // namespace
