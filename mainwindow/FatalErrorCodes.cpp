/*
 * Turns a comma-separated text file into a list of integer codes, falling back to a fixed list
 * when no piece yields one.
 */
#include "mainwindow/FatalErrorCodes.h"

#include <string>

#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/Paths.h"

namespace {

bool IsBlank(const std::string& piece)
{
    return piece.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::vector<int> DefaultFatalErrorCodes() { return {2, 3, 4, 6, 11, 12}; }

std::vector<int> ReadFatalErrorCodes()
{
    const std::string text = ReadTextFile(GetExeDir() + kFatalErrorFileName);
    std::vector<int> codes;
    size_t start = 0;
    // "2, 3," splits into "2", " 3" and an empty last piece, which is skipped; start then passes
    // the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        if (!IsBlank(piece)) codes.push_back(LeadingInt(piece));
        start = end + 1;
    }
    return codes.empty() ? DefaultFatalErrorCodes() : codes;
}
