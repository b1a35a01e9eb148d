/*
 * Looks up numbered texts in one of two language tables. The first lookup in a language loads and
 * parses its resource, and later lookups reuse the map. LoadResString widens what
 * LoadResStringAsString finds. The language flag is read at each lookup, so the table follows its
 * current value.
 */
#include "common/ResString.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "common/LangText.h"
#include "common/TextConvert.h"
#include "platform/res/Resources.h"

namespace {

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A zero stands in for the character after the last one, so a lone backslash at the end is
        // kept.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == 'n' || next == 'r' || next == '\\')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            // Skipping the second character keeps an escaped backslash from starting another
            // escape: two backslashes and an n become one backslash and an n, not a line feed.
            // Unknown pairs stay unchanged.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::map<int, std::string> ParseStringTable(const std::string& text) {
    std::map<int, std::string> table;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // For a last line without a line feed this moves past the end and stops the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
        char* numEnd = nullptr;
        const long id = std::strtol(line.c_str(), &numEnd, 10);
        // The number must reach exactly to the first '=', so "12 =x" and "1a=x" are skipped, while
        // "12=a=b" gives the text "a=b" for 12.
        if (numEnd != line.c_str() + eq) continue;
        // emplace does not overwrite, so the first of several lines with the same id wins.
        table.emplace(int(id), Unescape(line.substr(eq + 1)));
    }
    return table;
}

namespace {

const std::map<int, std::string>& Table(bool english) {
    static std::once_flag once[2];
    static std::map<int, std::string> tables[2];
    const int i = english ? 1 : 0;
    // Threads asking at the same time wait until the one load is done. The map is not changed
    // afterwards, so the returned reference can be read without a lock. A resource that fails to
    // load leaves its table empty, and it is not tried again.
    std::call_once(once[i], [i] {
        auto text = platform::res::LoadResourceText(i == 1 ? "strings/en.txt" : "strings/zh.txt");
        if (text) tables[i] = ParseStringTable(*text);
    });
    return tables[i];
}

}  // namespace

std::string LoadResStringAsString(int id) {
    const auto& table = Table(g_englishMode);
    const auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

CString LoadResString(int id) { return AnsiToWide(LoadResStringAsString(id)); }
