#pragma once
// Wide text is UTF-16 (char16_t); narrow text is UTF-8.
#include <string>

using WString = std::u16string;  // a wide string
using CString = std::u16string;  // stands in for the MFC string class
