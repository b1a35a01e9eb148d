#pragma once
// Network adapters that may carry controller boards: names from libpcap, properties from
// /sys/class/net (root injectable for tests).
#include <string>
#include <vector>

struct AdapterInfo {
    std::string name;          // interface name, e.g. "eth1"
    std::string description;   // libpcap's description, or the driver when it has none
    std::string macAddress;    // "aa:bb:cc:dd:ee:ff" or empty
    double linkSpeed = 0;      // bit/s; 0 when unknown or the link is down
    int type = 0;              // ARPHRD type (1 = Ethernet, 772 = loopback)
    bool loopback = false;
    bool wireless = false;     // Wi-Fi or Bluetooth
    bool bridge = false;
    bool isVirtual = false;    // no hardware device behind it (veth, tun, dummy, ...)
};

struct AdapterFilter {
    std::string sysfsRoot = "/sys/class/net";
    bool includeLoopback = false;
    bool includeWireless = false;
    bool includeBridges = false;
    bool includeVirtual = false;  // other virtual adapters such as veth
};

// Properties of one interface from the sysfs tree; the name alone when it is not there.
AdapterInfo DescribeAdapter(const std::string& name, const std::string& sysfsRoot = "/sys/class/net");

// Transmit link speed in bit/s (sysfs "speed" is in Mbit/s); 0 when unknown.
double ReadAdapterLinkSpeed(const std::string& name, const std::string& sysfsRoot = "/sys/class/net");

// True when the filter lets the adapter be used for boards (Ethernet, not excluded by kind).
bool IsBoardAdapterCandidate(const AdapterInfo& adapter, const AdapterFilter& filter);

// Interface names that libpcap can open, in its order; empty when it cannot list them.
std::vector<std::string> ListCaptureDevices();

// Interface names below a sysfs class/net folder, sorted.
std::vector<std::string> ListSysfsInterfaces(const std::string& sysfsRoot);

// The candidate adapters among `names`, in the given order.
std::vector<AdapterInfo> SelectBoardAdapters(const std::vector<std::string>& names,
                                             const AdapterFilter& filter);

// The candidate adapters of this machine: libpcap's devices, or the sysfs tree's interfaces when
// the filter names another root than the system one.
std::vector<AdapterInfo> ListBoardAdapters(const AdapterFilter& filter = {});

// The adapters boards are searched on: the configured names in their order (whatever their kind:
// a veth end leading to a board is named there), or the candidates when none is configured.
std::vector<AdapterInfo> ListSearchedAdapters(const std::vector<std::string>& configured,
                                              const AdapterFilter& filter = {});
