/*
 * Walks the source tree and runs five regular expressions over the text of each .cpp and .h file
 * outside the skipped folders, turning matches into SourceName records. Matching is purely
 * textual: a name passed through a variable is not found, while a call inside a comment is. The
 * capture group numbers in the scan callbacks depend on the patterns, so the two must change
 * together.
 */
#include "tests/boardlink/support/SourceNames.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Folders that are not program sources, or that use names of their own on purpose.
const std::set<std::string> kSkipped = {"tests", "resources", "codec", "scripts", "cmake", "fuzz", "bench", ".git",
                                        ".cache"};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Skipped(const fs::path& relative)
{
    const std::string first = relative.begin()->string();
    // Only the first path component counts: "build-debug/x" is skipped, but "boardlink/tests" is
    // not.
    return kSkipped.count(first) || first.rfind("build", 0) == 0;
}

} // namespace

std::vector<SourceName> ScanSourceNames(const std::string& root)
{
    // A literal followed by '+' is the start of a composed name.
    const std::string lit = R"lit("([^"\\]+)"(\s*\+)?)lit";
    // Each use of lit adds two groups, the name and the optional '+'. With two literals, groups 1
    // and 2 belong to the first and 3 and 4 to the second.
    const std::regex messageOnly(R"((?:GetMessage|create_msg_by_Name|create_msg_by_ShowName|FindMessage)\(\s*)" + lit);
    const std::regex messageAndKey(R"(GetParamValue\(\s*)" + lit + R"(\s*,\s*)" + lit);
    const std::regex keyThenMessage(R"((?:\.|->|\b)GetValue\(\s*)" + lit + R"(\s*,\s*)" + lit);
    const std::regex storeKey(R"(([A-Za-z_]*(?:store|Store|param|Param)[A-Za-z_]*\s*(?:\.|->)\s*)?GetValue\(\s*)" + lit +
                              R"(\s*\))");
    // One leading argument may precede the key, as in setValue(m, "maxspeed", speed). It can't
    // contain a parenthesis, comma or quote, so a nested call there prevents the match.
    const std::regex codecKey(
        R"((?:getParmentValue|getParmentResult64|getParmentResult|setValueUint64|setValue|getIndex|isDefault|InitMessage|GetMessageValue)\(\s*)"
        R"((?:[^(),"]+,\s*)?)" + lit);

    std::vector<SourceName> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory() && Skipped(relative)) {
            // Without this the iterator would still descend into the skipped folder.
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string text = ReadAll(it->path());
        const std::string file = relative.string();
        // Inside these files the store calls its own GetValue with no receiver, so the receiver's
        // name is not required there.
        const bool storeFile = it->path().filename().string().rfind("CParamStore", 0) == 0;
        auto scan = [&](const std::regex& re, auto take) {
            for (auto m = std::sregex_iterator(text.begin(), text.end(), re); m != std::sregex_iterator(); ++m)
                take(*m);
        };
        scan(messageOnly, [&](const std::smatch& m) {
            // A composed message name can't be looked up and is dropped, whereas a composed key is
            // kept as a prefix.
            if (!m[2].matched)
                out.push_back({m[1], "", false, file + ": " + m.str()});
        });
        scan(messageAndKey, [&](const std::smatch& m) {
            if (!m[2].matched)
                out.push_back({m[1], m[3], m[4].matched, file + ": " + m.str()});
        });
        scan(keyThenMessage, [&](const std::smatch& m) {
            // The arguments come key first here, so the message is in group 3 and the key in group
            // 1.
            if (!m[4].matched)
                out.push_back({m[3], m[1], m[2].matched, file + ": " + m.str()});
        });
        scan(storeKey, [&](const std::smatch& m) {
            if (m[1].matched || storeFile)
                out.push_back({"EEPROM设置", m[2], m[3].matched, file + ": " + m.str()});
        });
        scan(codecKey, [&](const std::smatch& m) { out.push_back({"", m[1], m[2].matched, file + ": " + m.str()}); });
    }
    return out;
}
