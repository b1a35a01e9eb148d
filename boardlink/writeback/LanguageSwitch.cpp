/*
 * Carries the language setting into a small file and from there into the calling thread's UI
 * language. ApplyLanguageSetting writes the file and then goes through initThreadLanguage, which
 * reads it back, so both take the value from one place.
 */
#include "boardlink/writeback/LanguageSwitch.h"

#include <fstream>

#include "boardlink/link/CodedLog.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/Paths.h"
#include "platform/os/ThreadLanguage.h"

std::string LanguageSwitch::LanguageFilePath()
{
    return GetExeDir() + kFileName;
}

bool LanguageSwitch::WriteLanguageFile(uint32_t languageId)
{
    // Built by shifts, so the order does not depend on the host: 2052 (0x0804) is stored as 04 08
    // 00 00.
    const uint8_t bytes[4] = {uint8_t(languageId), uint8_t(languageId >> 8), uint8_t(languageId >> 16),
                              uint8_t(languageId >> 24)};
    std::ofstream out(LanguageFilePath(), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return bool(out);
}

std::optional<uint32_t> LanguageSwitch::ReadLanguageFile()
{
    std::ifstream in(LanguageFilePath(), std::ios::binary);
    if (!in) return std::nullopt;
    // Zeroed first, so bytes missing from a short file read as 0.
    uint8_t bytes[4] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void LanguageSwitch::initThreadLanguage()
{
    WriteCodedLog(logLock_, kThreadLanguageLogCode, "initThreadLanguage");
    if (const auto id = ReadLanguageFile()) platform::SetThreadUILanguage(uint16_t(*id & 0xFFFFu));
}

void LanguageSwitch::ApplyLanguageSetting()
{
    const std::string kitName = kitLanguage_ ? kitLanguage_() : std::string();
    // Without a codec or settings the value 1.0 selects Chinese.
    const double language = codec_ != nullptr && settings_ != nullptr ? codec_->getParmentValue(settings_, "language") : 1.0;
    const bool english = language == 0.0;
    const uint32_t id = english ? kEnglish : kChinese;
    const std::string name = english ? "en" : "cn";
    // Must come before initThreadLanguage, which would otherwise apply the previous language.
    WriteLanguageFile(id);
    initThreadLanguage();
    if (kitName != name && showMessage_) showMessage_(kRestartText, kRestartText, -1, false);
}
