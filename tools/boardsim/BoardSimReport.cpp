#include "tools/boardsim/BoardSimReport.h"

#include <cstdio>
#include <fstream>

#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/PrintDataSide.h"

BoardSimReport MakeBoardSimReport(const BandBufferState& state)
{
    BoardSimReport report;
    report.passes = state.media.fired.size();
    report.repeatedPasses = state.media.repeatedCommands;
    report.badChecksums = state.badChecksums;
    report.mediaPulses = state.media.mediaPulses;
    for (const FiredPass& pass : state.media.fired) {
        report.firedFrames += pass.frames.size();
        const uint64_t before = report.dots;
        ForEachDot(pass, [&report](uint32_t, int) { ++report.dots; });
        report.inkedPasses += report.dots > before;
        report.passDots.push_back(report.dots - before);
    }
    return report;
}

BoardSimReport MakeBoardSimReport(const BoardSim& board)
{
    BoardSimReport report = MakeBoardSimReport(board.PrintData());
    report.sprays = board.SprayCommands().size();
    for (int head = 0; head < int(report.voltages.size()); ++head)
        report.voltages[size_t(head)] = board.HeadVoltage(head);
    return report;
}

std::string FormatBoardSimReport(const BoardSimReport& r)
{
    std::string text = "passes " + std::to_string(r.passes) + "\nrepeated_passes " + std::to_string(r.repeatedPasses) +
           "\nfired_frames " + std::to_string(r.firedFrames) + "\ndots " + std::to_string(r.dots) + "\ninked_passes " + std::to_string(r.inkedPasses) +
           "\nbad_checksums " + std::to_string(r.badChecksums) + "\nmedia_pulses " +
           std::to_string(static_cast<long long>(r.mediaPulses)) + "\nsprays " + std::to_string(r.sprays) + "\n";
    for (size_t head = 0; head < r.voltages.size(); ++head)
        text += "voltage" + std::to_string(head) + " " + std::to_string(r.voltages[head]) + "\n";
    for (size_t k = 0; k < r.passDots.size(); ++k)
        text += "pass_dots" + std::to_string(k) + " " + std::to_string(r.passDots[k]) + "\n";
    for (const auto& [address, value] : r.eeprom)
        text += "eeprom" + std::to_string(address) + " " + std::to_string(value) + "\n";
    return text;
}

bool WriteBoardSimReport(const BoardSimReport& report, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatBoardSimReport(report);
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
