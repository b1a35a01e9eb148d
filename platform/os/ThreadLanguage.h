#pragma once
// The UI language of the calling thread (a Windows language identifier, e.g. 1033 English, 2052
// Chinese), read by code that picks language-dependent resources per thread. 0 until set.
#include <cstdint>

namespace platform {

// Sets the calling thread's UI language and returns it.
uint16_t SetThreadUILanguage(uint16_t languageId);
uint16_t GetThreadUILanguage();

// The language the program's windows were built in, for the whole process (0 until set). It stays
// what the start gave while a thread's own language follows "Language.ini", which may already
// name the language of the next start.
void SetProgramUILanguage(uint16_t languageId);
uint16_t GetProgramUILanguage();

}  // namespace platform
