#pragma once
// The user interface language as a machine setting: `language` of "EEPROM设置" (0 English, any
// other value Chinese), copied after each configuration read into "Language.ini" beside the
// program (4 bytes, little-endian language identifier) so that the next start knows it before any
// window exists. Threads set their UI language from that file (initThreadLanguage).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CriticalSection;
class Decode;
struct _Message;

class LanguageSwitch {
public:
    static constexpr uint32_t kEnglish = 1033;
    static constexpr uint32_t kChinese = 2052;
    static constexpr int kThreadLanguageLogCode = 6778;
    static constexpr const char* kFileName = "Language.ini";
    static constexpr const char* kRestartText =
        "切换软件语言,请重启控制软件(Switch software language, please restart control software)！";

    // The main window's message display: Chinese text, English text, board index or -1, asynchronous.
    using ShowMessageFn = std::function<void(const std::string&, const std::string&, int, bool)>;
    // The language name ("en" or "cn") the UI kit's resources were loaded with.
    using KitLanguageFn = std::function<std::string()>;

    void SetCodec(Decode* codec, _Message* settings)
    {
        codec_ = codec;
        settings_ = settings;
    }
    void SetShowMessage(ShowMessageFn fn) { showMessage_ = std::move(fn); }
    void SetKitLanguage(KitLanguageFn fn) { kitLanguage_ = std::move(fn); }
    void SetLogLock(CriticalSection* lock) { logLock_ = lock; }

    // Writes the settings' language into "Language.ini", applies it to this thread and asks for a
    // restart (waiting for the user) when the running UI kit uses the other language.
    void ApplyLanguageSetting();
    // Sets the calling thread's UI language from "Language.ini"; unchanged when there is none.
    void initThreadLanguage();

    static std::string LanguageFilePath();
    // Creates or truncates the file with the identifier's 4 bytes; false when it cannot be written.
    static bool WriteLanguageFile(uint32_t languageId);
    // Up to 4 bytes of the file (missing bytes 0); nothing when the file does not exist.
    static std::optional<uint32_t> ReadLanguageFile();

private:
    Decode* codec_ = nullptr;
    _Message* settings_ = nullptr;
    ShowMessageFn showMessage_;
    KitLanguageFn kitLanguage_;
    CriticalSection* logLock_ = nullptr;
};
