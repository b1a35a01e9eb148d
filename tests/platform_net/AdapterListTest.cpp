/*
 * Checks which network adapters are offered for the boards, using a made-up sysfs tree in the temp
 * folder, so the result does not depend on the machine's own adapters. A test adds fake adapters,
 * points the filter or the reading function at the tree through NetRoot and compares names, flags
 * and speeds. The last test needs no tree and looks at how a PcapPort that could not be opened
 * answers further calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/AdapterList.h"
#include "platform/net/PcapPort.h"

namespace fs = std::filesystem;

namespace {
struct FakeAdapter {
    std::string name;
    int type;
    const char* speed;  // nullptr: no speed file
    bool pciDevice;     // else under devices/virtual
    const char* marker; // extra subfolder: "wireless", "bridge", "phy80211" or nullptr
    const char* flags;
};

// A sysfs tree: class/net/<name> links into devices/..., as the kernel lays it out.
class SysfsTree : public ::testing::Test {
protected:
    // Process id and test name give each test its own folder. Remains of an earlier run under the
    // same name are removed first, as an old link would make Add fail.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("zorvik-sysfs-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "class" / "net");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates the real device folder first and then the link to it under class/net. The path
    // behind the link, through a PCI device or devices/virtual, is what tells a physical adapter
    // from a virtual one. A marker only has to exist as a folder and stays empty.
    void Add(const FakeAdapter& a) {
        fs::path dev = a.pciDevice ? root_ / "devices" / "pci0000:00" / "0000:00:1f.6" / "net" / a.name
                                   : root_ / "devices" / "virtual" / "net" / a.name;
        fs::create_directories(dev);
        Write(dev / "type", std::to_string(a.type));
        Write(dev / "address", "02:00:00:00:00:01");
        Write(dev / "flags", a.flags ? a.flags : "0x1003");
        // No file is written for nullptr, which differs from a file that holds -1.
        if (a.speed) Write(dev / "speed", a.speed);
        if (a.marker) fs::create_directories(dev / a.marker);
        fs::create_directory_symlink(dev, root_ / "class" / "net" / a.name);
    }
    std::string NetRoot() const { return (root_ / "class" / "net").string(); }

    // The stream is a temporary and closes at the end of the statement, so the text is on file
    // before the next step reads it. The line break matches what the kernel's own files end with.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text << "\n"; }
    fs::path root_;
};
}  // namespace

TEST_F(SysfsTree, OnlyWiredEthernetAdaptersAreCandidates) {
    Add({"eth0", 1, "1000", true, nullptr, nullptr});
    Add({"eth1", 1, "10000", true, nullptr, nullptr});
    Add({"lo", 772, nullptr, false, nullptr, "0x9"});
    Add({"wlan0", 1, nullptr, true, "wireless", nullptr});
    Add({"wlp2s0", 1, nullptr, true, "phy80211", nullptr});
    Add({"docker0", 1, "-1", false, "bridge", nullptr});
    Add({"veth0", 1, "10000", false, nullptr, nullptr});
    Add({"tun0", 65534, nullptr, false, nullptr, nullptr});

    AdapterFilter filter;
    filter.sysfsRoot = NetRoot();
    std::vector<std::string> names;
    for (auto& a : ListBoardAdapters(filter)) names.push_back(a.name);
    // By default veth0 is left out although it has the Ethernet type 1 and a valid speed, because
    // it lies under devices/virtual.
    EXPECT_EQ(names, (std::vector<std::string>{"eth0", "eth1"}));

    filter.includeVirtual = true;
    names.clear();
    for (auto& a : ListBoardAdapters(filter)) names.push_back(a.name);
    // Letting in virtual adapters adds veth0 alone. docker0 is virtual too but marked as a bridge,
    // and tun0 has type 65534 where the listed adapters have 1.
    EXPECT_EQ(names, (std::vector<std::string>{"eth0", "eth1", "veth0"}));

    AdapterInfo lo = DescribeAdapter("lo", NetRoot());
    EXPECT_TRUE(lo.loopback);
    AdapterInfo w = DescribeAdapter("wlan0", NetRoot());
    EXPECT_TRUE(w.wireless);
    AdapterInfo br = DescribeAdapter("docker0", NetRoot());
    EXPECT_TRUE(br.bridge);
    EXPECT_TRUE(br.isVirtual);
    EXPECT_FALSE(DescribeAdapter("eth0", NetRoot()).isVirtual);
}

TEST_F(SysfsTree, LinkSpeedIsInBitsPerSecond) {
    struct Case {
        // The file gives megabits per second, so "2500" becomes 2500 * 1e6 = 2.5e9. A negative
        // number, text that is no number and a missing file all come back as 0.
        const char* speed;
        double expected;
    } cases[] = {{"1000", 1e9}, {"2500", 2.5e9}, {"10000", 1e10}, {"100", 1e8},
                 {"-1", 0}, {"garbage", 0}, {nullptr, 0}};
    int i = 0;
    for (const auto& c : cases) {
        // A new name per case, since Add cannot create the same link twice and a speed file left
        // from an earlier case would spoil the one without.
        std::string name = "eth" + std::to_string(i++);
        Add({name, 1, c.speed, true, nullptr, nullptr});
        EXPECT_EQ(ReadAdapterLinkSpeed(name, NetRoot()), c.expected) << (c.speed ? c.speed : "none");
    }
    EXPECT_EQ(ReadAdapterLinkSpeed("missing", NetRoot()), 0);
    // A name that steps out of its folder gives 0, just like an unknown adapter.
    EXPECT_EQ(ReadAdapterLinkSpeed("../class", NetRoot()), 0);
}

// The adapters the boards are searched on: the configured ones in their order, a veth end to a
// board among them, with their speed; the wired candidates when none is configured.
TEST_F(SysfsTree, SearchedAdaptersAreTheConfiguredOnesElseTheCandidates) {
    Add({"eth0", 1, "1000", true, nullptr, nullptr});
    Add({"zpgp1", 1, "10000", false, nullptr, nullptr});
    Add({"zpgp0", 1, "10000", false, nullptr, nullptr});
    AdapterFilter filter;
    filter.sysfsRoot = NetRoot();
    struct Case {
        std::vector<std::string> configured, shown;
    };
    // With nothing configured the filter decides, and the two virtual zpgp adapters drop out.
    // Configured names skip that choice: both appear although includeVirtual was not set, and in
    // the given order, as the case with zpgp1 before eth0 shows.
    for (const Case& c : {Case{{}, {"eth0"}}, Case{{"zpgp0", "zpgp1"}, {"zpgp0", "zpgp1"}},
                          Case{{"zpgp1", "eth0"}, {"zpgp1", "eth0"}}}) {
        std::vector<std::string> names;
        for (const AdapterInfo& a : ListSearchedAdapters(c.configured, filter)) {
            names.push_back(a.name);
            // Configured adapters must have their speed filled in as well, not just their name.
            EXPECT_GT(a.linkSpeed, 0) << a.name;
        }
        EXPECT_EQ(names, c.shown);
    }
}

TEST(PcapPort, OpenFailsCleanlyForNoOrUnknownAdapter) {
    PcapPort port;
    EXPECT_EQ(port.Open(""), -1);
    EXPECT_EQ(port.Open("zorvik-no-such-if0"), -1);
    EXPECT_FALSE(port.IsOpen());
    // The failed Open leaves a message behind that the caller can show.
    EXPECT_FALSE(port.LastError().empty());
    uint8_t f[60] = {};
    // Send and Receive report a port that is not open with -1, whereas TransmitRecords returns an
    // unsigned count and so answers 0. The frame has 60 bytes, the Ethernet minimum without
    // checksum, so its length is no reason to refuse it.
    EXPECT_EQ(port.Send(f, sizeof f), -1);
    RawFrame got;
    EXPECT_EQ(port.Receive(got, 0), -1);
    EXPECT_EQ(port.TransmitRecords(f, sizeof f, false), 0u);
}
