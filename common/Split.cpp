/*
 * Cuts one line into fields in a single pass, collecting characters until a separator, the line's
 * end or the end of the text. With '$', "a$$b" gives "a", "" and "b", while "a$" gives just "a".
 */
#include "common/Split.h"

std::vector<std::string> SplitLine(std::string_view text, char separator) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == '\n' || c == '\0') break;
    if (c == separator) {
      fields.push_back(std::move(field));
      // A moved-from string has unspecified content, so it is emptied before the next field.
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  if (!field.empty()) fields.push_back(std::move(field));
  return fields;
}

std::vector<std::string> SplitFields(std::string_view text, char separator) { return SplitLine(text, separator); }
