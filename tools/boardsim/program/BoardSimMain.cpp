// boardsim: one simulated controller board on a real interface (for example one end of a veth
// pair in a private network namespace).
#include "codec/Decode.h"
#include "platform/net/PcapPort.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/BoardSimOptions.h"
#include "tools/boardsim/BoardSimReport.h"
#include "tools/boardsim/PanelSide.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// The signal handlers do nothing but set these flags; the main loop reads them between polls, so
// no method of the board is ever called from inside a handler.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_cut{false};

void OnSignal(int)
{
    g_stop = true;
}

// A cable pulled and plugged in again: SIGUSR1 cuts the board off in both directions (nothing
// leaves it, nothing that arrives is seen), SIGUSR2 joins it again.
void OnCut(int)
{
    g_cut = true;
}

void OnJoin(int)
{
    g_cut = false;
}

// A fault raised while the board runs (--error-mark-on-signal): SIGHUP.
std::atomic<bool> g_raiseErrorMark{false};

void OnRaiseErrorMark(int)
{
    g_raiseErrorMark = true;
}

// Applies a change of the cut; `beforeCut` keeps the faults the cut replaced.
void FollowCut(BoardSim& board, bool& cut, FaultPlan& beforeCut)
{
    // Only the state at this moment counts: a cut and a join that both arrive between two calls
    // leave the board as it was.
    if (g_cut.load() == cut)
        return;
    cut = g_cut.load();
    FaultPlan faults = board.Faults();
    if (cut) {
        beforeCut = faults;
        faults.silent = true;
        faults.dropIncoming = -1;
    } else {
        // Only the two fields the cut overwrote go back. The others come from the plan just read
        // from the board, so a change made to them during the cut is kept.
        faults.silent = beforeCut.silent;
        faults.dropIncoming = beforeCut.dropIncoming;
    }
    board.SetFaults(faults);
}

bool WriteEepromFile(const BoardSim& board, const std::string& path)
{
    // The byte at file offset i is EEPROM address i, over the whole memory.
    std::vector<char> bytes(BoardMemory::kEepromSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(board.EepromByte(uint32_t(i)));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Adds the EEPROM bytes asked for, read at the time of the report. A range of address 16 and count
// 3 gives entries for 16, 17 and 18; a count of 0 gives none, and overlapping ranges repeat their
// common bytes.
BoardSimReport FullReport(const BoardSim& board, const BoardSimOptions& options)
{
    BoardSimReport report = MakeBoardSimReport(board);
    for (const auto& [address, count] : options.reportEeprom)
        for (uint32_t a = address; a < address + count; ++a)
            report.eeprom.emplace_back(a, board.EepromByte(a));
    return report;
}

} // namespace

// Exit status: 2 for bad arguments or EEPROM settings, 1 when a definition, adapter or file fails,
// 0 after a normal run.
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
    // Until these are installed the default action of each of these signals ends the process, so a
    // script should not send SIGUSR1 or SIGUSR2 right after starting the program.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnCut);
    std::signal(SIGUSR2, OnJoin);
    // Without the option SIGHUP keeps its default action and ends the process.
    if (options.errorMarkOnSignal != 0)
        std::signal(SIGHUP, OnRaiseErrorMark);

    // A long job must not grow the board: each band is counted as it fires and let go.
    BoardSimConfig config = options.config;
    config.keepPrintHistory = false;
    BoardSim board(port, *codec, config);
    // The constructor returns no error, so a capture file that was asked for but is not being
    // written shows up only here.
    if (!options.config.pcapPath.empty() && !board.Logging()) {
        std::fprintf(stderr, "boardsim: cannot write %s\n", options.config.pcapPath.c_str());
        return 1;
    }
    board.SetFaults(options.faults);
    std::vector<uint8_t> image;
    if (!options.eepromImage.empty()) {
        std::ifstream in(options.eepromImage, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "boardsim: cannot read %s\n", options.eepromImage.c_str());
            return 1;
        }
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Comes after the image file is read, so the settings are given the image that was loaded.
    if (!ApplyEepromSettings(*codec, options.eepromSettings, image, error)) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 2;
    }
    if (!image.empty())
        board.SeedEeprom(image);
    const SimClock clock = SteadySimClock();
    // Each line is flushed because stdout is block buffered when it goes to a pipe, and a reader
    // should see the panel change while the board runs.
    PanelDisplayRecorder display(board, [](const std::string& line) {
        std::printf("panel %s\n", line.c_str());
        std::fflush(stdout);
    }, false);
    // A script that does not parse is replaced by an empty one, so there is a player to step from
    // the first pass on.
    auto keys = std::make_unique<KeyScriptPlayer>(board, KeyScript::Parse(options.keyScript).value_or(KeyScript()), clock);
    keys->Begin();
    double lastKeysFileLook = -1;
    bool cut = false;
    FaultPlan beforeCut;
    double lastReport = -1;
    // A run time of 0 or less means until a signal or a failed poll.
    while (!g_stop && (options.runSeconds <= 0 || clock() < options.runSeconds)) {
        FollowCut(board, cut, beforeCut);
        // The last look starts at -1 and the clock near 0, so the first pass already sees a
        // difference of about 1 and looks at once; after that at most every 0.05 s. The report
        // below starts the same way.
        if (!options.keysFile.empty() && clock() - lastKeysFileLook >= 0.05) {
            lastKeysFileLook = clock();
            std::string keysError;
            std::optional<KeyScript> script = TakeKeyScriptFile(options.keysFile, keysError);
            if (!keysError.empty())
                std::fprintf(stderr, "boardsim: %s\n", keysError.c_str());
            if (script) {
                // The new script starts from its beginning, and whatever was left of the old one
                // is dropped.
                keys = std::make_unique<KeyScriptPlayer>(board, std::move(*script), clock);
                keys->Begin();
            }
        }
        keys->Step();
        // The exchange reads and clears the flag in one step, so a signal that lands in between is
        // not lost. Several signals before one pass raise a single mark.
        if (g_raiseErrorMark.exchange(false))
            board.RaiseErrorMark(options.errorMarkOnSignal);
        // A failed poll ends the loop but not the program: the final report and the EEPROM file
        // are still written.
        if (board.Poll(10) < 0)
            break;
        if (!options.reportPath.empty() && clock() - lastReport >= 1.0) {
            lastReport = clock();
            // A failed write is let pass here; the one after the loop decides the exit status.
            WriteBoardSimReport(FullReport(board, options), options.reportPath);
        }
    }
    port.Close();
    if (!options.reportPath.empty() && !WriteBoardSimReport(FullReport(board, options), options.reportPath)) {
        std::fprintf(stderr, "boardsim: cannot write %s\n", options.reportPath.c_str());
        return 1;
    }
    if (!options.eepromOut.empty() && !WriteEepromFile(board, options.eepromOut)) {
        std::fprintf(stderr, "boardsim: cannot write %s\n", options.eepromOut.c_str());
        return 1;
    }
    return 0;
}
