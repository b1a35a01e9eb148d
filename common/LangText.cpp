/*
 * Each picker reads the shared language flag on every call, so a text already picked does not
 * change when the flag does. They differ only in the string types taken and returned, and convert
 * just the chosen text.
 */
#include "common/LangText.h"

#include "common/TextConvert.h"

std::atomic<bool> g_englishMode{false};

CString PickLangText(const CString& chinese, const std::string& english) {
    return g_englishMode ? AnsiToWide(english) : chinese;
}

std::string PickLangString(const std::string& chinese, const std::string& english) {
    return g_englishMode ? english : chinese;
}

std::string PickLangStringFromCStrings(const CString& chinese, const CString& english) {
    return WideToAnsi(g_englishMode ? english : chinese);
}

CString PickLangTextFromStrings(const std::string& chinese, const std::string& english) {
    return AnsiToWide(g_englishMode ? english : chinese);
}

CString PickLangCString(const CString& chinese, const CString& english) {
    return g_englishMode ? english : chinese;
}
