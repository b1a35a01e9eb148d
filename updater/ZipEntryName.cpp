/*
 * Splits the raw name of a zip entry into path parts that stay below the destination, and refuses
 * a name that does not.
 */
#include "updater/ZipEntryName.h"

#include "common/TextConvert.h"

bool ParseZipEntryName(const std::string& rawName, bool utf8, ZipEntryPath& out)
{
    out = ZipEntryPath{};
    if (rawName.empty() || rawName.find('\0') != std::string::npos) return false;
    const std::string name = utf8 ? rawName : GbkToUtf8(rawName);
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::string part;
    auto take = [&](bool last) {
        if (part == "..") return false;
        // Empty parts and "." are dropped: "a//./b/" gives the parts a and b, and a folder.
        if (!part.empty() && part != ".") out.parts.push_back(part);
        else if (last && part.empty()) out.isFolder = true;
        part.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!take(false)) return false;
        } else {
            part += c;
        }
    }
    const bool endsWithSeparator = name.back() == '/' || name.back() == '\\';
    if (!take(true)) return false;
    // The closing separator alone decides, so "./" is a folder without parts while "." is refused.
    out.isFolder = endsWithSeparator;
    return out.isFolder || !out.parts.empty();
}
