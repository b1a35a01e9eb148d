#pragma once
// Conversions between narrow text (UTF-8 inside the program), wide text (UTF-16) and the GBK
// bytes (code page 936) that byte formats and boards hold. A character that the target cannot
// hold, or a broken byte sequence, becomes '?'.

#include <string>
#include <string_view>

#include "platform/os/WideString.h"

std::string WideToAnsi(const WString& text);
void WideToAnsiAssign(const WString& text, std::string& out);
std::string ConvertWideToAnsi(const WString& text);

WString AnsiToWide(const std::string& text);
void AnsiToWideAssign(const std::string& text, WString& out);
WString ConvertAnsiToWide(const std::string& text);

// GBK through iconv.
std::string Utf8ToGbk(std::string_view text);
std::string GbkToUtf8(std::string_view text);
std::string WideToGbk(const WString& text);
WString GbkToWide(std::string_view text);
