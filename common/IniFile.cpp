/*
 * A lookup reads and decodes the whole file anew, then walks it line by line until the wanted key
 * turns up in the wanted section. Nothing is cached between calls, so an edit to the file is seen
 * by the next lookup. DecodeFile settles the encoding first, so that Trim and SameName work on
 * wide text only.
 */
#include "common/IniFile.h"

#include <memory>

#include "common/FileIO.h"
#include "common/TextConvert.h"

namespace {

constexpr size_t kMaxValueChars = 1039;

WString DecodeFile(const char* bytes, int32_t length) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (length >= 2 && b[0] == 0xff && b[1] == 0xfe) {
        WString out;
        // The low byte comes first in each pair; an odd last byte has no partner and is dropped.
        for (int32_t i = 2; i + 1 < length; i += 2) out += char16_t(b[i] | (b[i + 1] << 8));
        return out;
    }
    int32_t start = (length >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf) ? 3 : 0;
    return AnsiToWide(std::string(bytes + start, size_t(length - start)));
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

WString Trim(const WString& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Only A to Z are folded, so names in other scripts must match exactly.
bool SameName(const WString& a, const WString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

CString ReadIniString(const CString& section, const CString& key, const CString& defaultValue,
                      const std::string& path) {
    int32_t length = 0;
    const auto bytes = ReadBinaryFile(path, length);
    if (!bytes) return defaultValue;
    const WString text = DecodeFile(bytes.get(), length);
    const WString wantSection = Trim(section), wantKey = Trim(key);

    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        // The last line may lack a line feed; it then runs to the end of the text.
        if (end == WString::npos) end = text.size();
        const WString line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == u';' || line[0] == u'#') continue;
        if (line[0] == u'[') {
            const size_t close = line.find(u']');
            // A header without a closing bracket matches nothing and ends the current section. A
            // later section of the same name turns the flag on again, so its keys are searched
            // when the earlier one lacked the key.
            inSection = close != WString::npos && SameName(Trim(line.substr(1, close - 1)), wantSection);
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find(u'=');
        // The first equals sign splits the line, so a value may contain more of them: "a=b=c"
        // gives "b=c".
        if (eq == WString::npos || !SameName(Trim(line.substr(0, eq)), wantKey)) continue;
        WString value = Trim(line.substr(eq + 1));
        // The length test keeps a lone quote from counting as both ends. Blanks inside the quotes
        // survive because the value is not trimmed again.
        if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        if (value.size() > kMaxValueChars) value.resize(kMaxValueChars);
        return value;
    }
    return defaultValue;
}
