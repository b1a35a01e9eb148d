#pragma once
// The history list as CSV text: "ID" and the headers, then the rows numbered from 1; every field
// followed by a comma, every line ended by CR LF. UTF-8 with a byte order mark, so spreadsheet
// programs read Chinese. Fields holding a comma, quote or line break are quoted (quotes doubled),
// and a text field that starts with '=', '+', '-' or '@' and is not a plain number gets an
// apostrophe in front, so a spreadsheet shows it instead of running it as a formula.
#include <string>
#include <vector>

#include "historyview/HistoryTable.h"

std::string CsvField(const std::string& text);
std::string HistoryCsvText(const std::vector<std::string>& headers, const std::vector<HistoryRow>& rows);
