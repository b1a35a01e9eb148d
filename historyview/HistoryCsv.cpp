/*
 * Builds the CSV text of a history list in memory and leaves writing it to the caller.
 * HistoryCsvText passes each header and cell through CsvField, which first disarms formulas and
 * then quotes.
 */
#include "historyview/HistoryCsv.h"

#include <charconv>

namespace {

// The whole text must be used up by the parse, so "-3.5" passes and "-3.5mL" does not. from_chars
// accepts no leading '+', hence the step over it.
bool IsPlainNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    return begin != end && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string CsvField(const std::string& text) {
    std::string field = text;
    // Done before the quoting so that the apostrophe lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@') &&
        !IsPlainNumber(field))
        field.insert(field.begin(), '\'');
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string HistoryCsvText(const std::vector<std::string>& headers, const std::vector<HistoryRow>& rows) {
    std::string text = "\xEF\xBB\xBF";
    text += "ID,";
    for (const std::string& header : headers) text += CsvField(header) + ",";
    text += "\r\n";
    for (size_t j = 0; j < rows.size(); ++j) {
        text += std::to_string(j + 1) + ",";
        // A row shorter than the headers is filled up with empty fields, and cells beyond the
        // headers are left out, so the columns stay aligned.
        for (size_t k = 0; k < headers.size(); ++k) text += CsvField(k < rows[j].size() ? rows[j][k] : "") + ",";
        text += "\r\n";
    }
    return text;
}
