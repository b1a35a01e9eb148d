/*
 * Saves the global language flag on construction and puts it back on destruction, so nested guards
 * unwind in order.
 */
#pragma once
// Sets g_englishMode for one scope.
#include "common/LangText.h"

class LangModeGuard {
public:
    explicit LangModeGuard(bool english) : m_old(g_englishMode) { g_englishMode = english; }
    ~LangModeGuard() { g_englishMode = m_old; }
    LangModeGuard(const LangModeGuard&) = delete;
    LangModeGuard& operator=(const LangModeGuard&) = delete;

private:
    bool m_old;
};
