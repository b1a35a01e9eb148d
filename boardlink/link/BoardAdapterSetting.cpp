/*
 * Turns the setting text into adapter names: separators end a word, and only valid words not seen
 * before are kept, so "eth0, eth0;a/b" gives just eth0.
 */
#include "boardlink/link/BoardAdapterSetting.h"

#include <algorithm>

#include "common/FileIO.h"
#include "common/Paths.h"

bool IsValidAdapterName(const std::string& name) {
    if (name.empty() || name.size() > 15 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == '-' || c == ':' || c == '@';
    });
}

std::vector<std::string> ParseBoardAdapterSetting(const std::string& text) {
    std::vector<std::string> names;
    std::string word;
    // Neighbouring separators, as in a comma and a blank, flush an empty word, which the name
    // check rejects.
    auto flush = [&] {
        if (IsValidAdapterName(word) && std::find(names.begin(), names.end(), word) == names.end()) {
            names.push_back(word);
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
            flush();
        } else {
            word += c;
        }
    }
    // The last word may have no separator behind it and would be lost without this.
    flush();
    return names;
}

std::vector<std::string> ReadBoardAdapterSetting() {
    return ParseBoardAdapterSetting(ReadTextFile(GetExeDir() + kBoardAdapterFile));
}
