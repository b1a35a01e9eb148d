#pragma once
// The language table: in English mode it collects the Chinese texts that the main window shows,
// and writes them to language/English.txt for translators. Only the UI thread uses it.

#include <map>
#include <string>

#include "platform/os/WideString.h"

// language name -> (Chinese text -> translation)
extern std::map<WString, std::map<WString, WString>> g_languageTable;

// The text to show for a Chinese UI text (see LanguageTable.cpp); the second argument is unused.
CString TranslateText(const CString& text, const std::string& unused = std::string());
// Loads nothing; returns 0.
int LoadLanguageFiles();
// Writes GetExeDir() + "language/English.txt" (UTF-16LE with byte order mark) from the table's
// "English" map: translated entries first, then the untranslated ones, each "key$translation"
// with CR LF. No file when there is nothing to write or the folder is missing.
void WriteLanguageFiles();
