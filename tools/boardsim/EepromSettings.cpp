/*
 * Reads KEY=VALUE texts and lays the values into an EEPROM image. The codec encodes the whole
 * settings message into a scratch buffer, and only the bytes of the setting in hand are copied, so
 * the rest of a seeded image is kept.
 */
#include "tools/boardsim/EepromSettings.h"

#include <cmath>
#include <cstdlib>

#include "codec/Decode.h"

namespace {
constexpr const char* kSettingsMessage = "EEPROM设置";
}

bool ParseEepromSetting(const std::string& text, EepromSetting& out)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        return false;
    const std::string number = text.substr(eq + 1);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // The number must use up the whole text, so "12x" and "1=2" fail; "inf", "nan" and overflowing
    // values are refused too.
    if (end == nullptr || *end != '\0' || !std::isfinite(value))
        return false;
    out = {text.substr(0, eq), value};
    return true;
}

bool ApplyEepromSettings(Decode& codec, const std::vector<EepromSetting>& settings, std::vector<uint8_t>& image,
                         std::string& error)
{
    if (settings.empty())
        return true;
    _Message* m = codec.create_msg_by_Name(kSettingsMessage);
    if (m == nullptr) {
        error = std::string("no message ") + kSettingsMessage;
        return false;
    }
    bool ok = true;
    std::vector<uint8_t> raw(size_t(codec.getMsgRawLength(m)));
    for (const EepromSetting& s : settings) {
        const int index = codec.getIndex(m, s.first);
        if (index < 0) {
            // Settings before the unknown one are already in the image and stay there; the break
            // still reaches ReleaseMessage.
            error = "unknown setting " + s.first;
            ok = false;
            break;
        }
        codec.setValue(m, s.first, s.second);
        codec.recode_msg(m, raw.data());
        // The message's byte positions count from 1; the image holds the message from address 0.
        const size_t at = size_t(codec.getParmStartByte(m, index) - 1);
        // A two-byte setting starting at byte 5 goes to addresses 4 and 5, so a 3-byte image grows
        // to 6, with 0xFF at address 3.
        const size_t count = size_t(codec.getParmByteCount(m, index));
        if (image.size() < at + count)
            image.resize(at + count, 0xFF);
        for (size_t n = 0; n < count; ++n)
            image[at + n] = raw[at + n];
    }
    codec.ReleaseMessage(m);
    return ok;
}
