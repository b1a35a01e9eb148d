#pragma once
// What the settings operations of the main window work on: the codec, its "EEPROM设置" instance
// (the raw buffer is the boards' parameter image), the EEPROM write queue and the day log.
#include <functional>
#include <string>

class Decode;
class EepromWriteQueue;
struct _Message;

struct SettingsTargets {
    Decode* codec = nullptr;
    _Message* settings = nullptr;
    EepromWriteQueue* queue = nullptr;
    std::function<void(int code, const std::string& text)> log;

    void Log(int code, const std::string& text) const
    {
        if (log) log(code, text);
    }
};
