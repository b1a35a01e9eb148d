/*
 * Writes the history list into the selected sheet of a book and sums the number columns on the
 * way. The caller has to select a sheet first, as the book refuses writes without one. Values
 * arrive as display text, so LeadingNumber turns them back into numbers.
 */
#include "historyview/HistoryXlsx.h"

#include <array>
#include <charconv>

#include "historyview/XlsxBook.h"

namespace {

// Must name the same columns as IsNumberColumn. A column listed just here would get a total of 0,
// and one listed just there would get no total.
constexpr std::array<size_t, 4> kNumberColumns{4, 5, 7, 8};

bool IsNumberColumn(size_t k) { return k == 4 || k == 5 || k == 7 || k == 8; }

}  // namespace

// Text after the number is ignored: "12.5 mL" gives 12.5 and "abc" gives 0. from_chars expects '.'
// whatever the locale.
double LeadingNumber(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    if (p != end && *p == '+') ++p;
    double value = 0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0;
}

void WriteHistoryBook(XlsxBook& book, const std::vector<std::string>& headers, const std::vector<HistoryRow>& rows) {
    book.WriteText(0, 0, "ID");
    for (size_t i = 0; i < headers.size(); ++i) book.WriteText(0, int(i + 1), headers[i]);
    std::array<double, 9> totals{};
    for (size_t j = 0; j < rows.size(); ++j) {
        const int row = int(j + 1);
        book.WriteText(row, 0, std::to_string(j + 1));
        for (size_t k = 0; k < headers.size(); ++k) {
            const std::string text = k < rows[j].size() ? rows[j][k] : "";
            if (IsNumberColumn(k)) {
                const double value = LeadingNumber(text);
                book.WriteNumber(row, int(k + 1), value);
                totals[k] += value;
            } else {
                book.WriteText(row, int(k + 1), text);
            }
        }
    }
    // The headers take row 0 and the list rows 1 to n, so with three rows the totals go to row 4.
    const int last = int(rows.size() + 1);
    book.WriteText(last, 0, "合计");
    for (size_t k : kNumberColumns) book.WriteNumber(last, int(k + 1), totals[k]);
}
