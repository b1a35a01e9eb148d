/*
 * Cuts text into lists by two different rules: SplitText keeps empty fields between separators,
 * while SplitCString treats a run of separators as one gap and trims what lies between.
 */
#include "common/TextSplit.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

}  // namespace

std::vector<std::string> SplitText(std::string_view text, char separator) {
    const size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::vector<std::string> fields;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            fields.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next
            // field.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) fields.push_back(std::move(current));
    return fields;
}

std::vector<CString> SplitCString(const CString& text, const CString& separators) {
    std::vector<CString> tokens;
    size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == CString::npos) break;
        size_t end = text.find_first_of(separators, pos);
        if (end == CString::npos) end = text.size();
        size_t a = pos, b = end;
        while (a < b && IsBlank(text[a])) ++a;
        while (b > a && IsBlank(text[b - 1])) --b;
        // A token of blanks alone ends the list: with ',' as separator the text "a, ,b" gives only
        // "a".
        if (a == b) break;
        tokens.push_back(text.substr(a, b - a));
        pos = end;
    }
    return tokens;
}
