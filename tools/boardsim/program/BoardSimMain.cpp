// boardsim: one simulated controller board on a real interface (for example one end of a veth
// pair in a private network namespace).
#include "codec/Decode.h"
#include "platform/net/PcapPort.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/BoardSimOptions.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int)
{
    g_stop = true;
}

} // namespace

int main(int argc, char** argv)
{
    BoardSimOptions options;
    std::string error;
    if (!ParseBoardSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    if (!codec) {
        std::fprintf(stderr, "boardsim: the built-in message definitions do not load\n");
        return 1;
    }
    PcapPort port;
    if (port.Open(options.adapter) != 0) {
        std::fprintf(stderr, "boardsim: cannot open %s: %s\n", options.adapter.c_str(), port.LastError().c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    BoardSim board(port, *codec, options.config);
    if (!options.config.pcapPath.empty() && !board.Logging()) {
        std::fprintf(stderr, "boardsim: cannot write %s\n", options.config.pcapPath.c_str());
        return 1;
    }
    board.SetFaults(options.faults);
    if (!options.eepromImage.empty()) {
        std::ifstream in(options.eepromImage, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "boardsim: cannot read %s\n", options.eepromImage.c_str());
            return 1;
        }
        board.SeedEeprom(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    const SimClock clock = SteadySimClock();
    while (!g_stop && (options.runSeconds <= 0 || clock() < options.runSeconds))
        if (board.Poll(10) < 0)
            break;
    port.Close();
    return 0;
}
