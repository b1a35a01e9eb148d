#pragma once
// Number cells of the definition workbook.
#include <cstdint>
#include <string>

namespace codec {

// Base from the suffix: 'h' 16, else 'b' 2, else 'o' 8, else 10. Digits end at the first
// character that is not a digit of the base; leading blanks are skipped.
int CellBase(const std::string& text);
// Unsigned value of the digits in the base, saturating at the type's maximum.
uint64_t ParseDigits(const std::string& text, std::size_t from, int base);
// Signed cell: an optional '-' or '+', then digits in the base of the suffix.
int64_t ParseSignedCell(const std::string& text);
// Decimal floating-point cell; 0 for empty or unreadable text.
double ParseDoubleCell(const std::string& text);

}  // namespace codec
