// The small accessors of the store: VSD map copy, colour-strip text, full flag, data socket map in
// head order, 30 mm in encoder dots and the acceleration distance alias.
#include "tests/boardlink/support/StoreTestSupport.h"
#include "boardlink/link/Cwinpcap.h"

using namespace storetest;

namespace {

using StoreAccessors = StoreTest;

TEST_F(StoreAccessors, VsdMapIsACopyOfTheTableByName)
{
    CParamStore& s = Make();
    EXPECT_TRUE(s.GetVsdMap().empty());
    s.StoreVsdEntries({{"b", {1, 2}}, {"a", {3}}});
    auto map = s.GetVsdMap();
    const std::map<std::string, std::vector<double>> expected = {{"a", {3}}, {"b", {1, 2}}};
    EXPECT_EQ(map, expected);
    // Neither a change of the copy nor a new table changes the other.
    map["a"].push_back(9);
    EXPECT_EQ(s.GetVsdMap(), expected);
    s.StoreVsdEntries({{"c", {4}}});
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(s.GetVsdMap().count("c"), 1u);
}

TEST_F(StoreAccessors, ColorStripTextPresence)
{
    EXPECT_FALSE(Make().HasColorStripText());  // no "marknew.txt"
    WriteExeFile("marknew.txt", "");
    EXPECT_FALSE(Make().HasColorStripText());
    WriteExeFile("marknew.txt", "Y M C K\r\n");
    EXPECT_TRUE(Make().HasColorStripText());
}

TEST_F(StoreAccessors, FullFlagCountsTheHeadsFirst)
{
    CParamStore& s = Make();
    EXPECT_FALSE(s.GetSupportJointSupply());
    EXPECT_TRUE(s.GetFullFlag());  // no boards: still true
    EXPECT_EQ(s.GetTotalHeadCount(), 0);
    Cwinpcap a, b;
    Decode* codec = Messages().GetCodec();
    a.SetCodec(codec);
    b.SetCodec(codec);
    codec->setValue(a.GetMessage("头板信息"), "HeaderType", 0x1008);  // 8 heads
    codec->setValue(b.GetMessage("头板信息"), "HeaderType", 12);      // 4 heads
    s.SetBoardList({&a, &b});
    EXPECT_EQ(s.GetTotalHeadCount(), 0);
    EXPECT_TRUE(s.GetFullFlag());
    EXPECT_EQ(s.GetTotalHeadCount(), 12);
}

TEST_F(StoreAccessors, DataSocketMapInHeadOrder)
{
    struct Row {
        const char* name;
        int interleave;
        const char* map;  // "data_socket_map.txt", 1-based
        std::vector<int32_t> expected;
    };
    // Four working heads; interleave 2 orders them 0, 2, 1, 3 and leaves the further places at 0.
    const Row rows[] = {
        {"interleave 2", 2, "5,6,7,8", {4, 6, 5, 7}},
        {"in order", 1, "5,6,7,8", {4, 5, 6, 7}},
        {"map longer than the working heads", 2, "5,6,7,8,9,10", {4, 6, 5, 7, 4, 4}},
        {"order index past a short map", 2, "5,6", {4, 5}},
        {"empty map", 2, "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WriteExeFile("printerdef.txt", "A_B_4H_4G_Y_M_C_K");
        WriteExeFile("data_socket_map.txt", r.map);
        CParamStore& s = Make();
        s.UpdateHeadGroups();
        s.BuildWorkPrinterChoices();
        s.ApplyWorkPrinter();
        ASSERT_EQ(s.GetWorkHeadCount(), 4);
        s.SetInterleaveMode(r.interleave);
        EXPECT_EQ(s.GetDataSocketMapInHeadOrder(), r.expected);
    }
}

TEST_F(StoreAccessors, ThirtyMmInEncoderDotsAndAccelerationDistance)
{
    CParamStore& s = Make();
    const struct {
        double index;
        double dpi;
    } resolutions[] = {{0, 600}, {1, 720}, {2, 1200}, {9, 720}};
    for (const auto& r : resolutions) {
        Set("m_x_resolution", r.index);
        EXPECT_DOUBLE_EQ(s.Get30MmInXDots(), 30.0 / 25.4 * r.dpi) << r.index;
    }
    Set("m_x_resolution", 1);
    EXPECT_NEAR(s.Get30MmInXDots(), 850.394, 0.001);
    for (double v : {120.0, 4294967295.0, 0.0}) {
        Set("acc_distance", v);
        EXPECT_EQ(s.GetAccDistanceAlias(), s.GetAccDistance()) << v;
    }
    Set("acc_distance", 4294967295.0);
    EXPECT_EQ(s.GetAccDistanceAlias(), 50.0);  // blank cell
}

}  // namespace
