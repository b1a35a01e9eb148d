#pragma once
// The change path of the machine settings: the parameters a dialog or procedure changed in a codec
// message (the codec's change list) are logged, encoded into the message's raw buffer and their
// bytes queued for the boards' EEPROM (the raw buffer position of a byte is its EEPROM address).
// Also the decode of the settings message after the boards were read, with its backup copy under
// "ConfigTemp", and the automatic defaults of blank settings. The main window owns one, beside
// its EEPROM write queue.
#include <cstdint>
#include <functional>
#include <string>

class CParamStore;
class CriticalSection;
class Decode;
class EepromWriteQueue;
struct _Message;

class SettingsWriteBack {
public:
    static constexpr int kChangeLogCode = 8057;
    static constexpr int32_t kUnknownName = -1;

    SettingsWriteBack(Decode* codec, EepromWriteQueue& queue) : codec_(codec), queue_(queue) {}

    // The main window's "EEPROM设置" instance and its log lock.
    void SetSettingsMessage(_Message* settings) { settings_ = settings; }
    void SetLogLock(CriticalSection* lock) { logLock_ = lock; }

    // Logs and queues every parameter of the message changed since the last call. An unknown name
    // is logged and skipped; the others are still queued. -1 when a name was unknown, else 0.
    int32_t QueueMessageWrite(_Message* msg);
    // QueueMessageWrite on the settings message; 0.
    int32_t QueueSettingsWrite();
    // Per-parameter change hook; nothing to do.
    void LogParameterChange(_Message* msg, int index);
    // Decodes the settings message from its own raw buffer, backs it up when asked, and returns
    // the terminal position in mm.
    double DecodeEepromSettings(bool backup, CParamStore& store);
    // Blank automatic cleaning, spray and moisturising settings to their defaults, queued.
    void ApplyAutoDefaults(CParamStore& store);
    // The settings parameter that holds the EEPROM byte, as the operator is told of it: its shown
    // name with the key ("打印速度(m_print_speed)"), the key alone when both are the same; empty
    // when no parameter holds the byte (the first one wins where fields share bytes).
    std::string ParameterNameAt(int32_t address) const;

    // Body of the printed-pose watcher thread: returns at once.
    static int32_t WatchPrintedPose(int32_t seconds);

private:
    void Log(int code, const std::string& text);

    Decode* codec_;
    EepromWriteQueue& queue_;
    _Message* settings_ = nullptr;
    CriticalSection* logLock_ = nullptr;
};

// "%.6f" with '.' whatever the locale: 1.5 -> "1.500000".
std::string DoubleToFixedString(double value);
// Writes the message's raw buffer to ConfigTemp/<timestamp suffix>.bin beside the program,
// creating the folder; failures are ignored.
void BackupMessageToConfigTemp(Decode* codec, const _Message* msg);
