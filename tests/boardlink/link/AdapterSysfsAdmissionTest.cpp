// Adapter list and board allowances from an injected sysfs tree, as the link sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "boardlink/link/Cwinpcap.h"
#include "platform/net/AdapterList.h"

namespace fs = std::filesystem;

namespace {
// Builds a small copy of the kernel's network folders in the temp directory and points the adapter
// listing and the speed reading at it. The adapters a link offers and the number of links each one
// takes are thus checked without real hardware. The test reads the tree through the two sources
// given to the links, while one shared use map counts the claims of all of them.
class SysfsAdmission : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zorvik-net-sysfs-" + std::to_string(::getpid()));
        // A leftover tree of an earlier process with the same id must go first, since creating a
        // symlink that already exists throws.
        fs::remove_all(root_);
        Add("eth1g", "1000", false, nullptr, 1);
        Add("eth2g5", "2500", false, nullptr, 1);
        Add("eth10g", "10000", false, nullptr, 1);
        Add("lo", nullptr, true, nullptr, 772);
        Add("wlan0", "300", false, "wireless", 1);
        Add("br0", "10000", true, "bridge", 1);
        // Same type and speed as eth10g, so its place under devices/virtual is what tells it
        // apart.
        Add("veth0", "10000", true, nullptr, 1);
    }
    void TearDown() override { fs::remove_all(root_); }
    // A null speed leaves the speed file out, and a marker becomes an empty subfolder of the
    // device.
    void Add(const std::string& name, const char* speed, bool isVirtual, const char* marker, int type) {
        const fs::path dev = root_ / "devices" / (isVirtual ? "virtual" : "pci0000:00") / "net" / name;
        fs::create_directories(dev);
        std::ofstream(dev / "type") << type << "\n";
        if (speed) std::ofstream(dev / "speed") << speed << "\n";
        if (marker) fs::create_directories(dev / marker);
        fs::create_directories(root_ / "class" / "net");
        fs::create_directory_symlink(dev, root_ / "class" / "net" / name);
    }
    std::string Net() const { return (root_ / "class" / "net").string(); }
    fs::path root_;
};
}  // namespace

TEST_F(SysfsAdmission, LinkListsOnlyWiredAdaptersAndAdmitsBySpeed) {
    const std::string net = Net();
    AdapterFilter filter;
    filter.sysfsRoot = net;
    AdapterUseMap uses;
    std::vector<std::unique_ptr<Cwinpcap>> links;
    // Twelve links exceed the largest allowance of 10, so refusals occur for all three adapters.
    for (int i = 0; i < 12; ++i) {
        auto link = std::make_unique<Cwinpcap>();
        link->SetAdapterTable(&uses);
        link->SetAdapterSource([filter] {
            std::vector<std::string> names;
            for (const auto& a : ListBoardAdapters(filter)) names.push_back(a.name);
            return names;
        });
        link->SetLinkSpeedSource([net](const std::string& name) { return ReadAdapterLinkSpeed(name, net); });
        links.push_back(std::move(link));
    }
    std::vector<std::string> names;
    links[0]->getBoardNames(names);
    // Sorted as text: "eth10g" precedes "eth1g" because '0' sorts before 'g'.
    EXPECT_EQ(names, (std::vector<std::string>{"eth10g", "eth1g", "eth2g5"}));

    struct Case {
        const char* adapter;
        int allowance;
    } cases[] = {{"eth1g", 1}, {"eth2g5", 10}, {"eth10g", 10}};
    for (const auto& c : cases) {
        int admitted = 0;
        for (auto& link : links) admitted += link->AdmitAdapter(c.adapter) ? 1 : 0;
        EXPECT_EQ(admitted, c.allowance) << c.adapter;
        // Refused links must leave no claim behind: twelve tries on eth1g still count 1.
        EXPECT_EQ(uses[c.adapter], c.allowance) << c.adapter;
    }
}
