#pragma once
// Named settings of "EEPROM设置" written into an EEPROM image, so a simulated machine can start
// with a usable set-up (origin, ink order, ink bars off) instead of a blank memory.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Decode;

using EepromSetting = std::pair<std::string, double>;

// "KEY=VALUE" (VALUE a decimal number); false when either part is missing or not a number.
bool ParseEepromSetting(const std::string& text, EepromSetting& out);

// Writes each setting's bytes at its place in `image` (grown to the settings' length when shorter,
// new bytes blank); false with the key in `error` when the codec does not know it.
bool ApplyEepromSettings(Decode& codec, const std::vector<EepromSetting>& settings, std::vector<uint8_t>& image,
                         std::string& error);
