/*
 * Finds network interfaces and decides which ones may carry boards. Names come from libpcap, from
 * a sysfs folder or from the configuration; DescribeAdapter fills in the properties from sysfs,
 * and IsBoardAdapterCandidate applies the filter. Configured names skip that filter. Missing or
 * unreadable properties fall back to empty, zero or false values instead of raising errors.
 */
#include "platform/net/AdapterList.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
constexpr int kArphrdEther = 1;
constexpr int kArphrdLoopback = 772;
constexpr long kIffLoopback = 0x8;
const char kSystemRoot[] = "/sys/class/net";

std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // getline removes the newline itself; a file that cannot be opened or read gives an empty
    // string.
    if (in) std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

long ReadNumber(const fs::path& file, long fallback, int base = 10) {
    std::string text = ReadLine(file);
    if (text.empty()) return fallback;
    try {
        size_t used = 0;
        // stol throws when there is no number or it is out of range, and the catch turns both into
        // the fallback. Base 16 accepts a 0x prefix, as in "0x9".
        long v = std::stol(text, &used, base);
        return used == 0 ? fallback : v;
    } catch (...) {
        return fallback;
    }
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}
}  // namespace

double ReadAdapterLinkSpeed(const std::string& name, const std::string& sysfsRoot) {
    if (name.empty() || name.find('/') != std::string::npos) return 0;
    long mbits = ReadNumber(fs::path(sysfsRoot) / name / "speed", 0);
    // Zero and negative speeds count as unknown; 1000 becomes 1e9 bit/s.
    return mbits > 0 ? double(mbits) * 1e6 : 0;
}

AdapterInfo DescribeAdapter(const std::string& name, const std::string& sysfsRoot) {
    AdapterInfo info;
    info.name = name;
    if (name.empty() || name.find('/') != std::string::npos) return info;
    const fs::path dir = fs::path(sysfsRoot) / name;
    // An interface without a sysfs folder keeps type 0, so the candidate test later rejects it as
    // not Ethernet.
    if (!Exists(dir)) return info;
    info.type = int(ReadNumber(dir / "type", 0));
    const long flags = ReadNumber(dir / "flags", 0, 16);
    // Either sign is enough: the type, or the flag bit, as in 0x9 & 0x8.
    info.loopback = info.type == kArphrdLoopback || (flags & kIffLoopback) != 0;
    info.macAddress = ReadLine(dir / "address");
    info.linkSpeed = ReadAdapterLinkSpeed(name, sysfsRoot);
    info.bridge = Exists(dir / "bridge");

    std::error_code ec;
    // Entries in the class folder are normally links into the device tree, and only the resolved
    // path shows where the device sits, for example /sys/devices/virtual/net/veth0. If resolving
    // fails, the path is empty and neither search below matches.
    const std::string real = fs::weakly_canonical(dir, ec).generic_string();
    info.wireless = Exists(dir / "wireless") || Exists(dir / "phy80211") ||
                    real.find("/bluetooth/") != std::string::npos;
    info.isVirtual = real.find("/devices/virtual/") != std::string::npos;

    const fs::path driver = fs::read_symlink(dir / "device" / "driver", ec);
    // The link's last component is the driver's name: ".../drivers/e1000e" gives "e1000e". Without
    // a device link the description stays empty.
    if (!ec) info.description = driver.filename().string();
    return info;
}

bool IsBoardAdapterCandidate(const AdapterInfo& a, const AdapterFilter& filter) {
    // Loopback is settled first because its type, 772, would fail the Ethernet test even when the
    // filter includes it.
    if (a.loopback) return filter.includeLoopback;
    if (a.type != kArphrdEther) return false;
    if (a.wireless && !filter.includeWireless) return false;
    if (a.bridge && !filter.includeBridges) return false;
    // Bridges are virtual devices too, so they are exempted here and depend on includeBridges
    // alone.
    if (a.isVirtual && !a.bridge && !filter.includeVirtual) return false;
    return true;
}

std::vector<std::string> ListCaptureDevices() {
    std::vector<std::string> names;
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* all = nullptr;
    if (pcap_findalldevs(&all, errbuf) != 0) return names;
    for (pcap_if_t* d = all; d != nullptr; d = d->next) {
        // Names are copied because the list is freed before returning.
        if (d->name != nullptr) names.emplace_back(d->name);
    }
    pcap_freealldevs(all);
    return names;
}

std::vector<std::string> ListSysfsInterfaces(const std::string& sysfsRoot) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(sysfsRoot, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<AdapterInfo> SelectBoardAdapters(const std::vector<std::string>& names,
                                             const AdapterFilter& filter) {
    std::vector<AdapterInfo> out;
    for (const auto& name : names) {
        AdapterInfo info = DescribeAdapter(name, filter.sysfsRoot);
        if (IsBoardAdapterCandidate(info, filter)) out.push_back(std::move(info));
    }
    return out;
}

std::vector<AdapterInfo> ListBoardAdapters(const AdapterFilter& filter) {
    // The comparison is textual after normalising, so "/sys/class/./net" still counts as the
    // system root, but links are not followed.
    const bool system = fs::path(filter.sysfsRoot).lexically_normal() == fs::path(kSystemRoot);
    if (!system) return SelectBoardAdapters(ListSysfsInterfaces(filter.sysfsRoot), filter);

    std::vector<std::string> names = ListCaptureDevices();
    // Pseudo devices that libpcap lists, such as "any", have no sysfs folder and drop out here.
    std::vector<AdapterInfo> out = SelectBoardAdapters(names, filter);
    // Keep libpcap's description where it has one.
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* all = nullptr;
    // If this second listing fails, the adapters are still returned with their driver names as
    // descriptions.
    if (pcap_findalldevs(&all, errbuf) == 0) {
        for (pcap_if_t* d = all; d != nullptr; d = d->next) {
            if (d->name == nullptr || d->description == nullptr) continue;
            for (auto& a : out) {
                if (a.name == d->name) a.description = d->description;
            }
        }
        pcap_freealldevs(all);
    }
    return out;
}

std::vector<AdapterInfo> ListSearchedAdapters(const std::vector<std::string>& configured,
                                              const AdapterFilter& filter) {
    if (configured.empty()) return ListBoardAdapters(filter);
    std::vector<AdapterInfo> out;
    // Each configured name yields one entry, even when the interface does not exist, so callers
    // may receive entries holding only a name.
    for (const std::string& name : configured) out.push_back(DescribeAdapter(name, filter.sysfsRoot));
    return out;
}
