/*
 * Texts looked up in English mode gather in a map, and WriteLanguageFiles turns that map into a
 * UTF-16LE file. Outside English mode lookups return the text at once and leave the map alone.
 */
#include "common/LanguageTable.h"

#include <vector>

#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/Paths.h"
#include "common/TextReplace.h"

std::map<WString, std::map<WString, WString>> g_languageTable;

CString TranslateText(const CString& text, const std::string&) {
    if (!g_englishMode) return text;
    if (text == u"English") return u"Chinese";  // the language switch shows the other language
    // Indexing inserts an empty translation for a text not seen before; this is how the table
    // collects texts still to be translated.
    const WString& translation = g_languageTable[u"English"][text];
    return translation.empty() ? text : translation;
}

int LoadLanguageFiles() { return 0; }

void WriteLanguageFiles() {
    const auto table = g_languageTable.find(u"English");
    if (table == g_languageTable.end()) return;

    WString content;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, translation] : table->second) {
            // Pass 0 skips empty translations and pass 1 skips filled ones, so each entry is
            // written once.
            if (translation.empty() != (pass == 1)) continue;
            WString k = key, t = translation;
            // Each entry must stay on one line, so line breaks inside it are removed from the
            // copies, not from the table.
            ReplaceAllW(k, u"\r\n", u"");
            ReplaceAllW(t, u"\r\n", u"");
            content += k + u"$" + t + u"\r\n";
        }
    }
    if (content.empty()) return;
    constexpr size_t kMaxChars = 99999;
    // The cut may fall inside the last entry. It bounds the file at 2 + 2 * 99999 = 200000 bytes.
    if (content.size() > kMaxChars) content.resize(kMaxChars);

    std::vector<unsigned char> bytes;
    bytes.reserve(2 + 2 * content.size());
    bytes.push_back(0xff);
    bytes.push_back(0xfe);
    for (char16_t c : content) {
        bytes.push_back(static_cast<unsigned char>(c & 0xff));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    WriteBinaryFile(GetExeDir() + "language/English.txt", bytes.data(), static_cast<int32_t>(bytes.size()));
}
