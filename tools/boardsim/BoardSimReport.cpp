/*
 * Turns the counts of what the board printed into a report, and the report into a text file. Both
 * MakeBoardSimReport overloads fill the common counts through FromTotals and the latest passes
 * through TakeRecentPasses. The one taking a BandBufferState has no board to ask, so sprays,
 * voltages and motion keep their defaults. Neither overload fills the eeprom list, which stays
 * empty until a caller adds to it. WriteBoardSimReport formats the finished report and puts it in
 * place.
 */
#include "tools/boardsim/BoardSimReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/PrintDataSide.h"

namespace {

void TakeRecentPasses(const std::vector<PassCounts>& passes, uint64_t first, BoardSimReport& report)
{
    report.firstRecentPass = first;
    report.recentPassDots.clear();
    for (const PassCounts& pass : passes) report.recentPassDots.push_back(pass.dots);
}

BoardSimReport FromTotals(const PrintedTotals& t, uint64_t repeated, uint64_t badChecksums, double mediaPulses)
{
    BoardSimReport report;
    report.passes = t.passes;
    report.repeatedPasses = repeated;
    report.firedFrames = t.frames;
    report.dots = t.dots;
    report.inkedPasses = t.inkedPasses;
    report.badChecksums = badChecksums;
    report.mediaPulses = mediaPulses;
    report.channelDots = t.bySize;
    report.headChannelDots = t.headChannelDots;
    return report;
}

}  // namespace

BoardSimReport MakeBoardSimReport(const BandBufferState& state)
{
    BoardSimReport report =
        FromTotals(state.media.totals, state.media.repeatedCommands, state.badChecksums, state.media.mediaPulses);
    const std::vector<PassCounts>& passes = state.media.passes;
    // Number of the oldest pass kept: were the limit 4, 10 passes would give 10 - 4 = 6. With
    // fewer passes than the limit, the min makes it 0 and keeps the unsigned subtraction from
    // wrapping.
    const size_t first = passes.size() - std::min(passes.size(), BoardSim::kRecentPasses);
    TakeRecentPasses({passes.begin() + std::ptrdiff_t(first), passes.end()}, first, report);
    return report;
}

BoardSimReport MakeBoardSimReport(const BoardSim& board)
{
    // Totals and recent passes come from this one result. Sprays, voltages and motion are asked
    // for in separate calls, so on a running board they may be slightly newer.
    const BoardSim::PrintedSummary printed = board.Printed();
    BoardSimReport report = FromTotals(printed.totals, printed.repeatedPasses, printed.badChecksums, printed.mediaPulses);
    TakeRecentPasses(printed.recentPasses, printed.firstRecentPass, report);
    report.sprays = board.SprayCommands().size();
    for (int head = 0; head < int(report.voltages.size()); ++head)
        report.voltages[size_t(head)] = board.HeadVoltage(head);
    report.motion = board.MotionLines();
    return report;
}

std::string FormatBoardSimReport(const BoardSimReport& r)
{
    // mediaPulses is cut towards zero by the cast, so 12.9 is written as 12.
    std::string text = "passes " + std::to_string(r.passes) + "\nrepeated_passes " + std::to_string(r.repeatedPasses) +
           "\nfired_frames " + std::to_string(r.firedFrames) + "\ndots " + std::to_string(r.dots) + "\ninked_passes " + std::to_string(r.inkedPasses) +
           "\nbad_checksums " + std::to_string(r.badChecksums) + "\nmedia_pulses " +
           std::to_string(static_cast<long long>(r.mediaPulses)) + "\nsprays " + std::to_string(r.sprays) + "\n";
    for (size_t head = 0; head < r.voltages.size(); ++head)
        text += "voltage" + std::to_string(head) + " " + std::to_string(r.voltages[head]) + "\n";
    // Sizes start at 1 because a cell of 0 is no dot; channel 2, size 3 reads index 3 x 2 + 3 - 1
    // = 8.
    for (size_t c = 0; c < 4; ++c)
        for (size_t size = 1; size <= 3; ++size)
            text += "dots_channel" + std::to_string(c) + "_size" + std::to_string(size) + " " +
                    std::to_string(r.channelDots[3 * c + size - 1]) + "\n";
    for (size_t head = 0; head < r.headChannelDots.size(); ++head) {
        // The head's total is summed from its four channels here, so it cannot disagree with the
        // lines above it.
        uint64_t all = 0;
        for (size_t c = 0; c < 4; ++c) {
            text += "head" + std::to_string(head) + "_channel" + std::to_string(c) + " " +
                    std::to_string(r.headChannelDots[head][c]) + "\n";
            all += r.headChannelDots[head][c];
        }
        text += "head" + std::to_string(head) + "_dots " + std::to_string(all) + "\n";
    }
    // Numbers are absolute: with firstRecentPass 6, the third entry is written as pass_dots8.
    for (size_t k = 0; k < r.recentPassDots.size(); ++k)
        text += "pass_dots" + std::to_string(r.firstRecentPass + k) + " " + std::to_string(r.recentPassDots[k]) + "\n";
    for (const auto& [address, value] : r.eeprom)
        text += "eeprom" + std::to_string(address) + " " + std::to_string(value) + "\n";
    for (const std::string& line : r.motion)
        text += "motion " + line + "\n";
    return text;
}

bool WriteBoardSimReport(const BoardSimReport& report, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    {
        // The inner block ends the stream's life, so the file is flushed and closed before it is
        // renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatBoardSimReport(report);
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
