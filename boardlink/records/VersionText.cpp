/*
 * Formats the software version and the system suffix, each into the caller's string, which is also
 * returned.
 */
#include "boardlink/records/VersionText.h"

#include "common/LangText.h"
#include "common/TextConvert.h"

#include <cstdio>

namespace {
constexpr unsigned kSoftwareVersion = 16453747; // 0xFB1073
}

std::string& BuildSoftwareVersionText(std::string& out)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%04X", kSoftwareVersion);
    out = text;
    return out;
}

CString& FormatSystemSuffix(CString& out, int boardIndex, int boardCount)
{
    out.clear();
    // Board index 0 of two boards gives "(System1)"; with a single board the text cleared above
    // stays empty.
    if (boardCount > 1 && boardIndex >= 0)
        out = PickLangTextFromStrings("(系统", "(System") + AnsiToWide(std::to_string(boardIndex + 1)) + u")";
    return out;
}
