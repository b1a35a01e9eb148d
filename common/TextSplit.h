#pragma once
// Splitters of the small text formats (SplitLine and SplitFields are in Split.h).

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/WideString.h"

// Splits the whole text (LF is an ordinary character) up to a zero byte. Every separator ends a
// field, also an empty one; the last field is kept only when it is not empty.
std::vector<std::string> SplitText(std::string_view text, char separator);

// Tokens between runs of separator characters, each trimmed of white space at both ends; leading
// separators are skipped, and the list ends at the end of the text or at the first token that is
// empty after trimming.
std::vector<CString> SplitCString(const CString& text, const CString& separators);
