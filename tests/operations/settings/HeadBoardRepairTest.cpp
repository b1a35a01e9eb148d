// The head-board CRC repair against simulated boards whose "HB_crc_err" follows the CRC of their
// waveform region: a copy between small-core boards, the reload on a board of another family and
// a silent board.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "common/Crc.h"
#include "operations/settings/HeadBoardRepair.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/operations/settings/SettingsRig.h"

namespace {

using settingstest::SettingsRig;

// The region runs from kFrom up to but not including kTo, 2688 bytes. Every index below is an
// EEPROM address minus kFrom, so address 10232 is offset 120 and address 10240 is offset 128.
constexpr int32_t kFrom = 10112;
constexpr int32_t kTo = 12800;

std::vector<uint8_t> Region(unsigned seed, bool damaged)
{
    // A fixed seed gives the same bytes in every run, while different seeds give boards whose
    // regions differ, which the copy test needs.
    std::mt19937 random(seed);
    std::vector<uint8_t> region(size_t(kTo - kFrom));
    for (uint8_t& b : region) b = uint8_t(random());
    std::vector<uint8_t> words(2560);
    // The CRC is taken over 1280 words with the two bytes of each swapped: for i = 0, words[0] is
    // region[129] and words[1] is region[128].
    for (size_t i = 0; i < 1280; ++i) {
        words[2 * i] = region[size_t(10240 - kFrom) + 2 * i + 1];
        words[2 * i + 1] = region[size_t(10240 - kFrom) + 2 * i];
    }
    const uint32_t crc = Crc32(0, words.data(), words.size());
    // The CRC is stored low byte first at 10232 to 10235. That lies below the checked part
    // starting at 10240, so storing it does not alter the sum.
    for (int i = 0; i < 4; ++i) region[size_t(10232 - kFrom + i)] = uint8_t(crc >> (8 * i));
    // One bit is flipped after the CRC is stored. Offset 1500 is address 11612, inside the checked
    // part, so the stored CRC no longer fits.
    if (damaged) region[1500] ^= 0x08;
    return region;
}

void SmallCore(BoardSimConfig& c)
{
    c.headerType = 0x2000;
    c.printerTypeAndCount = 5;
    c.headBoardCrc = true;
}

void OtherFamily(BoardSimConfig& c)
{
    c.headerType = 0x1008;
    c.headBoardCrc = true;
}

class HeadBoardRepair : public ProgramFolderTest {
protected:
    // Each pair holds the function that configures a board and whether its region is damaged. The
    // position in the list is the board index used by Link, BoardRegion and RegionLocks.
    void Build(const std::vector<std::pair<void (*)(BoardSimConfig&), bool>>& boards)
    {
        rig_ = std::make_unique<SettingsRig>(int(boards.size()), [&](int i, BoardSimConfig& c) { boards[size_t(i)].first(c); });
        // The regions are seeded before connecting, so the boards' reports already reflect them.
        // Seeds 10, 11 and so on keep the contents distinct.
        for (size_t i = 0; i < boards.size(); ++i) rig_->rig.sims[i]->SeedEeprom(Region(unsigned(10 + i), boards[i].second), kFrom);
        ASSERT_TRUE(rig_->Connect());
        ASSERT_TRUE(rig_->WaitForReports());
        // The flag comes from the boards' reports, so the tests wait until it is false for each
        // damaged board and true for each intact one. An equal pair means a report is still
        // outstanding.
        ASSERT_TRUE(jobtest::Eventually([&] {
            for (size_t i = 0; i < boards.size(); ++i)
                if (bool(Link(int(i))->IsHeadBoardCrcOk()) == boards[i].second) return false;
            return true;
        }));
        deps_.boards = [this] { return rig_->rig.links->Boards(); };
        deps_.passLoopActive = [this] { return passLoop_; };
        deps_.missedCycleCount = [this] { return rig_->rig.links->GetMissedCycles(); };
        // Frames from connecting are thrown away, so that RegionLocks sees just what the repair
        // causes.
        while (rig_->rig.listener->Receive(frame_, 0) == 1) {
        }
    }
    Cwinpcap* Link(int i) { return rig_->rig.links->Board(i); }
    std::vector<uint8_t> BoardRegion(int i)
    {
        std::vector<uint8_t> out;
        // The bytes come straight from the simulator's memory, so the comparison does not depend
        // on what the link believes it wrote.
        for (int32_t a = kFrom; a < kTo; ++a) out.push_back(rig_->rig.sims[size_t(i)]->EepromByte(uint32_t(a)));
        return out;
    }
    // Lock codes 5 and 10 sent to each board since the last call, in order.
    std::vector<std::vector<int>> RegionLocks()
    {
        std::vector<std::vector<int>> out(rig_->rig.sims.size());
        while (rig_->rig.listener->Receive(frame_, 0) == 1) {
            const uint8_t* p = frame_.bytes.data();
            // The length is tested first because the header fields and byte 35 are read from the
            // raw buffer. Byte 0 is the board index and is bounded before it selects a list.
            if (frame_.bytes.size() < LockFrame::kSize || NetPacketHeader::GetType(p) != NetPacketHeader::kTypeToBoard) continue;
            if (NetPacketHeader::GetCommandWord(p) != LockFrame::kCommandWord || p[0] >= out.size()) continue;
            if (p[35] == LockFrame::kCodeRegionA || p[35] == LockFrame::kCodeRegionB) {
                std::vector<int>& codes = out[p[0]];
                // Equal neighbours collapse, so 5, 5, 10, 10 becomes 5, 10. A second full round
                // would still show as 5, 10, 5, 10.
                if (codes.empty() || codes.back() != p[35]) codes.push_back(p[35]);  // passes and resends once
            }
        }
        return out;
    }

    std::unique_ptr<SettingsRig> rig_;
    HeadBoardRepairDeps deps_;
    bool passLoop_ = false;
    RawFrame frame_;
};

TEST_F(HeadBoardRepair, TheHealthyRegionIsCopiedToTheDamagedSmallCoreBoard)
{
    Build({{SmallCore, false}, {SmallCore, true}});
    // While the pass loop is reported active the call returns true and leaves the damaged board as
    // it was.
    passLoop_ = true;
    EXPECT_TRUE(RepairHeadBoardCrc(deps_));  // not inside the pass loop
    EXPECT_NE(BoardRegion(1), BoardRegion(0));
    passLoop_ = false;

    EXPECT_TRUE(RepairHeadBoardCrc(deps_));
    EXPECT_EQ(BoardRegion(1), BoardRegion(0));
    EXPECT_TRUE(Link(1)->IsHeadBoardCrcOk());
    // The frames of both calls are collected here, so a single 5, 10 pair also shows that the
    // first call sent no region locks. The source board must receive none.
    const std::vector<std::vector<int>> locks = RegionLocks();
    EXPECT_TRUE(locks[0].empty());
    EXPECT_EQ(locks[1], (std::vector<int>{5, 10}));
}

TEST_F(HeadBoardRepair, ABoardOfAnotherFamilyGetsTheWaveformReloadAndFalse)
{
    Build({{OtherFamily, true}});
    // With a single damaged board there is no healthy region to copy. The locks are sent all the
    // same, and the result is false.
    EXPECT_FALSE(RepairHeadBoardCrc(deps_));
    EXPECT_EQ(RegionLocks()[0], (std::vector<int>{5, 10}));
}

TEST_F(HeadBoardRepair, AFlagOnASilentBoardIsNoError)
{
    Build({{SmallCore, false}, {SmallCore, true}});
    FaultPlan silent;
    silent.silent = true;
    rig_->rig.sims[1]->SetFaults(silent);
    // A missed cycle proves that the link has noticed the silence before the repair is asked for.
    ASSERT_TRUE(jobtest::Eventually([this] { return rig_->rig.links->GetMissedCycles() > 0; }));
    // The last report still says the CRC is bad, so the true result below is due to the silence
    // and not to a cleared flag.
    EXPECT_FALSE(Link(1)->IsHeadBoardCrcOk());
    EXPECT_TRUE(RepairHeadBoardCrc(deps_));
    const std::vector<std::vector<int>> locks = RegionLocks();
    EXPECT_TRUE(locks[0].empty() && locks[1].empty());
}

}  // namespace
