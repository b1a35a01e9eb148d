// The horizontal calibration lists of the working heads, read from the settings message.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

class HorCalibrationLists : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        store_.SetCodec(set_.GetMap(), set_.GetCodec());
        // Every defined field (group 0, heads 0-15) holds a value of its own: direction 0
        // head x 8 + value, direction 1 its negative less one.
        for (int d = 0; d < 2; ++d)
            for (int head = 0; head < 16; ++head)
                for (int v = 0; v < 8; ++v) {
                    char name[64];
                    std::snprintf(name, sizeof name, "m_hor_calibration_00%d%X%d", d, head, v);
                    set_.GetCodec()->setValue(set_.GetMessage("EEPROM设置"), name, Value(d, head, v));
                }
    }
    static double Value(int d, int head, int v) { return d == 0 ? head * 8 + v : -(head * 8 + v) - 1; }
    // The expected list of a direction for heads of group 0.
    static std::vector<double> List(int d, const std::vector<int>& heads)
    {
        std::vector<double> out;
        for (int half = 0; half < 2; ++half)
            for (int h : heads)
                for (int v = half * 4; v < half * 4 + 4; ++v)
                    out.push_back(Value(d, h, v));
        return out;
    }
    std::pair<std::vector<double>, std::vector<double>> Read(int heads, std::vector<int32_t> working, bool interleaved = false)
    {
        std::vector<double> a(8 * working.size(), -999), b(8 * working.size(), -999);
        if (interleaved)
            store_.GetHorCalibrationListsInterleaved(a.data(), b.data(), heads, working);
        else
            store_.GetHorCalibrationLists(a.data(), b.data(), heads, working);
        return {a, b};
    }

    MessageSet set_;
    CParamStore store_;
};

TEST_F(HorCalibrationLists, PlainVariantTakesFirstHalvesThenSecondHalvesOfTheWorkingHeads)
{
    struct Case {
        const char* name;
        int heads;
        std::vector<int32_t> working;
        std::vector<int> expectHeads;
    };
    const Case cases[] = {
        {"heads 0 and 1", 2, {0, 1}, {0, 1}},
        {"position 1 skipped", 3, {0, 2}, {0, 2}},
        {"outside the model's heads", 2, {0, 1, 5}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [a, b] = Read(c.heads, c.working);
        std::vector<double> wantA = List(0, c.expectHeads), wantB = List(1, c.expectHeads);
        wantA.resize(a.size(), -999);  // places for heads not read stay untouched
        wantB.resize(b.size(), -999);
        EXPECT_EQ(a, wantA);
        EXPECT_EQ(b, wantB);
    }
}

TEST_F(HorCalibrationLists, GroupAndHeadDigitComeFromThePosition)
{
    // Position 17 is group 1, head digit 1; 43 (0x2B) group 2, digit B. Neither is defined in the
    // settings message, so both read 0, not the defined head 1 or B of group 0.
    for (int p : {17, 43}) {
        SCOPED_TRACE(p);
        const auto [a, b] = Read(p + 1, {p});
        EXPECT_EQ(a, std::vector<double>(8, 0.0));
        EXPECT_EQ(b, std::vector<double>(8, 0.0));
    }
}

TEST_F(HorCalibrationLists, InterleavedVariantTakesGroupAndHeadFromTheTable)
{
    const std::string def = "A_B_4H_2G";
    ASSERT_TRUE(WriteTextFile(Exe("printerdef.txt"), def.data(), int32_t(def.size())));
    CParamStore store;
    store.SetCodec(set_.GetMap(), set_.GetCodec());
    store.UpdateHeadGroups();
    store.ApplyWorkPrinter();
    store.SetInterleaveMode(2);  // table 0, 2, 1, 3
    std::vector<double> a(16), b(16);
    store.GetHorCalibrationListsInterleaved(a.data(), b.data(), 4, {0, 1});
    EXPECT_EQ(a, List(0, {0, 2}));
    EXPECT_EQ(b, List(1, {0, 2}));
}

}  // namespace
