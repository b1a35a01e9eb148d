/*
 * Turns two picked dates into text bounds and tests record times against them by plain string
 * comparison, so no record time has to be parsed.
 */
#include "historyview/HistorySearch.h"

#include <cstdio>

namespace {

// The zero padding is what makes the comparison work: month "03" sorts before "10", while a bare
// "3" would sort after it.
std::string DayText(const platform::ui::DialogDateTime& t, const char* timeOfDay) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %s", t.year, t.month, t.day, timeOfDay);
    return text;
}

}  // namespace

HistorySearchRange MakeSearchRange(const platform::ui::DialogDateTime& start, const platform::ui::DialogDateTime& end) {
    HistorySearchRange range;
    range.all = start.year == end.year && start.month == end.month && start.day == end.day;
    range.first = DayText(start, "00:00:00");
    range.last = DayText(end, "23:59:59");
    return range;
}

bool InSearchRange(const HistorySearchRange& range, const std::string& timeText) {
    // The fixed-width text sorts in time order.
    return range.all || (timeText >= range.first && timeText <= range.last);
}
