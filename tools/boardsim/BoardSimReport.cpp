#include "tools/boardsim/BoardSimReport.h"

#include <cstdio>
#include <fstream>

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
        ForEachDot(pass, [&report](uint32_t, int) { ++report.dots; });
    }
    return report;
}

std::string FormatBoardSimReport(const BoardSimReport& r)
{
    return "passes " + std::to_string(r.passes) + "\nrepeated_passes " + std::to_string(r.repeatedPasses) +
           "\nfired_frames " + std::to_string(r.firedFrames) + "\ndots " + std::to_string(r.dots) +
           "\nbad_checksums " + std::to_string(r.badChecksums) + "\nmedia_pulses " +
           std::to_string(static_cast<long long>(r.mediaPulses)) + "\n";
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
