/*
 * Builds a fresh flags object for a call, so the job gets what is in the file, not ticks still
 * unsaved in an open page.
 */
#include "settings/NozzleDiscardForJob.h"

#include "platform/os/TextCodec.h"
#include "settings/NozzleDiscard.h"

std::map<std::string, std::vector<int>> NozzleDiscardTableForJob(int headCount)
{
    std::map<std::string, std::vector<int>> table;
    if (headCount <= 0)
        return table;
    // The table is returned by value, so it outlives the temporary flags object and its lists can
    // be moved out.
    for (auto& [colour, flags] : NozzleDiscardFlags(headCount).GetDiscardTable())
        table[platform::Utf16ToUtf8(colour)] = std::move(flags);
    return table;
}
