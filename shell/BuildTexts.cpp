/*
 * Builds the compact date-time stamp of the build and passes on the software version text; neither
 * function keeps state between calls.
 */
#include "shell/BuildTexts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boardlink/records/VersionText.h"

std::string BuildDateText(const char* date, const char* time)
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* found = std::strstr(kMonths, std::string(date, 3).c_str());
    // Each month name takes three characters, so "Mar" is found at offset 6 and 6 / 3 + 1 gives 3;
    // a name that is not found gives 0.
    const int month = found != nullptr ? int(found - kMonths) / 3 + 1 : 0;
    // The compiler pads a one-digit day with a space, which atoi skips.
    const int day = std::atoi(date + 4);
    const int year = std::atoi(date + 7);
    char head[32];
    std::snprintf(head, sizeof head, "%d%02d%02d-", year, month, day);
    std::string out = head;
    for (const char* c = time; *c != '\0'; ++c)
        if (*c != ':') out += *c;
    return out;
}

std::string GetBuildDateText() { return BuildDateText(__DATE__, __TIME__); }

std::string GetSoftwareVersionText()
{
    std::string out;
    return BuildSoftwareVersionText(out);
}
