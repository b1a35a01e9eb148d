#pragma once
// The history list into a workbook's selected sheet: "ID" in A1 and the headers from B1; each row
// numbered as text in column A; list columns 4, 5, 7 and 8 as number cells (the text's leading
// number, 0 without one) with their totals in a last row headed "合计"; every other cell as text.
#include <string>
#include <vector>

#include "historyview/HistoryTable.h"

class XlsxBook;

// The leading decimal number of a text; 0 when it has none.
double LeadingNumber(const std::string& text);
void WriteHistoryBook(XlsxBook& book, const std::vector<std::string>& headers, const std::vector<HistoryRow>& rows);
