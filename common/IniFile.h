#pragma once
// A small INI reader in place of the system's profile functions, e.g. section "Config" of
// "config.ini" beside the program.
//
// Format: "[section]" lines and "key=value" lines; section and key names compare without regard
// to ASCII case; names and values are trimmed of blanks, and one pair of matching quotes around
// a value is removed; lines starting with ';' or '#' are comments. The file is UTF-8 (a byte
// order mark is skipped) or UTF-16LE with its byte order mark.

#include <string>

#include "platform/os/WideString.h"

// The value (at most 1039 characters) of the first such key in the first such section; the
// default when the file, the section or the key is missing.
CString ReadIniString(const CString& section, const CString& key, const CString& defaultValue,
                      const std::string& path);
