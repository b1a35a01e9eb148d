/*
 * Keeps one UI language per thread in a thread_local and one for the whole process in an atomic,
 * so neither needs a lock.
 */
#include "platform/os/ThreadLanguage.h"

#include <atomic>

namespace platform {

namespace {
thread_local uint16_t t_language = 0;
std::atomic<uint16_t> g_programLanguage{0};
}

uint16_t SetThreadUILanguage(uint16_t languageId)
{
    t_language = languageId;
    return t_language;
}

uint16_t GetThreadUILanguage()
{
    return t_language;
}

void SetProgramUILanguage(uint16_t languageId)
{
    g_programLanguage = languageId;
}

uint16_t GetProgramUILanguage()
{
    return g_programLanguage.load();
}

}  // namespace platform
