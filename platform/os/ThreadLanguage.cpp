#include "platform/os/ThreadLanguage.h"

namespace platform {

namespace {
thread_local uint16_t t_language = 0;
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

}  // namespace platform
