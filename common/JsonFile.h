#pragma once
// The one way JSON text is read: the parser's failures (syntax, nesting deeper than the limit,
// numbers out of range) come back as a reason, never as an exception.
#include <json/value.h>

#include <string>

// Nesting deeper than this is refused; hostile files nest far deeper to exhaust the stack.
inline constexpr int kJsonNestingLimit = 200;

// Parses text (comments allowed). False with the reason and a null root when it does not parse.
bool ParseJsonText(const std::string& text, Json::Value& root, std::string& why);

// Reads and parses a file. A missing or empty file gives false with an empty reason; a file that
// does not parse gives false, its reason, and a line in the day log naming the file.
bool ReadJsonFile(const std::string& path, Json::Value& root, std::string& why);
