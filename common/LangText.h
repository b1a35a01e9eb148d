#pragma once
// The process-wide language choice and the bilingual pickers: every user-visible text is built
// in Chinese and in English, and the picker returns the English one in English mode.

#include <atomic>
#include <string>

#include "platform/os/WideString.h"

// True when the user interface is English. Set once at start-up, before worker threads start.
extern std::atomic<bool> g_englishMode;

CString PickLangText(const CString& chinese, const std::string& english);
std::string PickLangString(const std::string& chinese, const std::string& english);
std::string PickLangStringFromCStrings(const CString& chinese, const CString& english);
CString PickLangTextFromStrings(const std::string& chinese, const std::string& english);
CString PickLangCString(const CString& chinese, const CString& english);
