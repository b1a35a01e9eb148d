#pragma once
// Replacing every occurrence of a text in place.

#include <string>

#include "platform/os/WideString.h"

// Nothing changes when search is empty or equals the replacement. Otherwise the first occurrence
// is replaced and the search starts again, so text made by a replacement can be replaced again
// ("aa" -> "a" turns "aaaa" into "a"). When the replacement contains the search text, each
// occurrence is replaced once, left to right.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
void ReplaceAllW(WString& text, const WString& search, const WString& replacement);
