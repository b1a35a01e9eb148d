#include "common/ConfigFiles.h"

#include <cmath>
#include <vector>

#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/Paths.h"
#include "common/Split.h"

namespace {

constexpr const char* kDefaultRipIp = "127.0.0.1";
constexpr int kDefaultRipPort = 9100;

// Fields of the first line of rip_ip_config.txt; fewer than two means "use the defaults".
std::vector<std::string> RipFields() {
    const auto text = ReadWholeFile(GetExeDir() + "rip_ip_config.txt");
    if (!text) return {};
    auto fields = SplitLine(text.get(), ',');
    if (fields.size() < 2) return {};
    return fields;
}

}  // namespace

int ReadBoardType() { return LeadingInt(ReadTextFile(GetExeDir() + "board.txt")); }

bool IsBoardTypeAboveOne() { return ReadBoardType() > 1; }

int ReadNetworkTimeout() {
    const double seconds = LeadingDouble(ReadTextFile(GetExeDir() + "NetWorkTimeOut(s).txt"));
    if (std::isnan(seconds) || seconds < 5) return 5;
    if (seconds > 60) return 60;
    return int(seconds);
}

int ReadPrintDataTimeout() {
    const double seconds = LeadingDouble(ReadTextFile(GetExeDir() + "GetPrintDataTimeOut(s).txt"));
    if (std::isnan(seconds) || seconds < 6) return 6;
    if (seconds > 60) return 60;
    return int(seconds);
}

std::string ReadRipServerIp() {
    const auto fields = RipFields();
    return fields.empty() ? kDefaultRipIp : fields[0];
}

int ReadRipServerPort() {
    const auto fields = RipFields();
    if (fields.empty()) return kDefaultRipPort;
    const int port = LeadingInt(fields[1]);
    // A port outside the TCP range would be cut to 16 bits and listen somewhere else.
    return (port <= 0 || port > 65535) ? kDefaultRipPort : port;
}
