// How many links may share one adapter, judged by its link speed.
#include <gtest/gtest.h>

#include <map>

#include "boardlink/link/Cwinpcap.h"
#include "common/CriticalSection.h"

namespace {
// Checks how many links may claim one adapter, with speeds taken from a map instead of hardware.
// Three links share one use table and one lock, as the links of one program would. An admission
// looks up the speed, sets the link's allowance from it and counts a claim in the table, which
// closing the adapter gives back.
struct Admission : ::testing::Test {
    void SetUp() override {
        for (auto* link : {&a, &b, &c}) {
            link->SetAdapterTable(&uses);
            link->SetSharedLock(&lock);
            // Looked up at call time, so a test can fill in the speeds after this set-up; an
            // unlisted name gives 0.
            link->SetLinkSpeedSource([this](const std::string& name) { return speeds[name]; });
            link->SetAdapterSource([] { return std::vector<std::string>{"eth0"}; });
        }
    }
    std::map<std::string, double> speeds;
    AdapterUseMap uses;
    CriticalSection lock;
    // Declared last and so destroyed first, while the table and lock they point to still exist.
    Cwinpcap a, b, c;
};
}  // namespace

TEST_F(Admission, SpeedSetsTheShareLimit) {
    struct Case {
        double speed;
        int limit;
        bool g1, g25, g10;
    } cases[] = {{1e9, 1, true, false, false},
                 {2.5e9, 10, false, true, false},
                 {1e10, 10, false, false, true},
                 {1e8, 1, false, false, false},
                 {0, 1, false, false, false}};
    for (const auto& k : cases) {
        // A fresh link per row, because an allowance from an earlier speed would carry over.
        Cwinpcap link;
        AdapterUseMap table;
        link.SetAdapterTable(&table);
        link.SetLinkSpeedSource([&](const std::string&) { return k.speed; });
        EXPECT_TRUE(link.AdmitAdapter("eth0")) << k.speed;
        EXPECT_EQ(link.GetLinksPerAdapter(), k.limit) << k.speed;
        EXPECT_EQ(link.Is1G(), k.g1);
        EXPECT_EQ(link.Is2_5G(), k.g25);
        EXPECT_EQ(link.Is10G(), k.g10);
        EXPECT_EQ(table["eth0"], 1);
    }
}

TEST_F(Admission, OneGigabitCarriesOneBoardTenGigabitCarriesMore) {
    speeds = {{"eth0", 1e9}, {"eth1", 1e10}};
    EXPECT_TRUE(a.AdmitAdapter("eth0"));
    EXPECT_FALSE(b.AdmitAdapter("eth0"));
    EXPECT_EQ(uses["eth0"], 1);
    EXPECT_TRUE(b.AdmitAdapter("eth1"));
    EXPECT_TRUE(c.AdmitAdapter("eth1"));
    EXPECT_EQ(uses["eth1"], 2);
}

TEST_F(Admission, OtherSpeedKeepsTheEarlierAllowance) {
    speeds = {{"fast", 2.5e9}, {"odd", 1e8}};
    EXPECT_TRUE(a.AdmitAdapter("fast"));
    EXPECT_EQ(a.GetLinksPerAdapter(), 10);
    EXPECT_TRUE(a.AdmitAdapter("odd"));
    // A fresh link would allow one claim at 1e8, but this one still has the 10 from "fast", so the
    // second claim passes.
    EXPECT_TRUE(a.AdmitAdapter("odd"));
    EXPECT_EQ(a.GetLinksPerAdapter(), 10);
}

TEST_F(Admission, RefusedAdapterOpensNothingAndCloseReleasesOnlyRealClaims) {
    speeds = {{"eth0", 1e9}};
    a.SetPortFactory([] { return std::unique_ptr<RawPort>(); });
    b.SetPortFactory([] { return std::unique_ptr<RawPort>(); });
    EXPECT_EQ(a.OpenAdapterByName("eth0"), -1);  // admitted, but no port to open
    // The failed open keeps its claim until CloseAdapter.
    EXPECT_EQ(uses["eth0"], 1);
    EXPECT_EQ(b.OpenAdapterByName("eth0"), -1);  // refused
    EXPECT_EQ(b.GetAdapterName(), "");
    // The refused link holds no claim, so its close must not take away the other link's.
    b.CloseAdapter();
    EXPECT_EQ(uses["eth0"], 1);
    a.CloseAdapter();
    EXPECT_EQ(uses["eth0"], 0);
    // A second close must not push the count below 0.
    a.CloseAdapter();
    EXPECT_EQ(uses["eth0"], 0);
}

#include "boardlink/link/BoardAdapterSetting.h"

TEST(BoardAdapterSetting, KeepsValidNamesInOrderOnce) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"eth1", {"eth1"}},
        {"eth1, enp3s0\r\neth1\n\tveth-b0;", {"eth1", "enp3s0", "veth-b0"}},
        {"../etc eth/0 a-very-long-interface-name $(x) ok0", {"ok0"}},
    };
    // In the third row the repeated eth1 is dropped; in the last, names with slashes or shell
    // characters and the overlong one go, leaving ok0.
    for (const auto& c : cases) EXPECT_EQ(ParseBoardAdapterSetting(c.text), c.names) << c.text;
}
