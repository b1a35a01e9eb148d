#pragma once
// The date range of the print-job search. The pickers carry the time of day at which they were
// made, so the range goes by their dates: from 00:00:00 of the start day to 23:59:59 of the end
// day, both included. Pickers on one day keep every record.
#include <string>

#include "platform/ui/DialogMessage.h"

struct HistorySearchRange {
    bool all = true;
    std::string first; // "%Y-%m-%d 00:00:00" of the start day
    std::string last;  // "%Y-%m-%d 23:59:59" of the end day
};

HistorySearchRange MakeSearchRange(const platform::ui::DialogDateTime& start, const platform::ui::DialogDateTime& end);

// The record's time text ("%Y-%m-%d %H:%M:%S") lies in the range.
bool InSearchRange(const HistorySearchRange& range, const std::string& timeText);
