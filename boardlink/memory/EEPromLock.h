#pragma once
// Scoped write lock of the boards' flash and protected EEPROM: opening sends the lock frame with
// its code three times; one opened with the unlock code (85) locks the boards again (code 0) when
// it ends, also on early returns. The two waveform region codes (5, 10) are one-shot frames.
// Lives here, beside the link, because both the main window's flash reads and the upgrade tools
// hold one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/CriticalSection.h"

class Cwinpcap;

class EEPromLock {
public:
    static constexpr int32_t kCodeUnlock = 85;
    static constexpr int32_t kCodeLock = 0;
    static constexpr int32_t kCodeRegionA = 5;
    static constexpr int32_t kCodeRegionB = 10;
    static constexpr int kPasses = 3;

    EEPromLock(Cwinpcap* link, int32_t code);
    EEPromLock(const std::vector<Cwinpcap*>& links, int32_t code);
    ~EEPromLock();
    EEPromLock(const EEPromLock&) = delete;
    EEPromLock& operator=(const EEPromLock&) = delete;

    // Fills the frame for a code: command word 7, mode word 10 (0 for codes 5 and 10), code byte 35.
    void BuildFrame(int32_t code);
    static uint32_t GetFrameSize() { return 88; }
    const uint8_t* Frame() const { return frame_.data(); }
    int32_t GetCode() const { return code_; }

    // One coded line to Log/<fileName> beside the program, or to the day log when no name is given.
    void WriteLog(int number, const std::string& text, const std::string& fileName = std::string());

private:
    void SendPasses(bool includeOwnLink);

    std::array<uint8_t, 88> frame_{};
    std::vector<Cwinpcap*> links_;
    Cwinpcap* link_ = nullptr;
    int32_t code_ = kCodeUnlock;
    CriticalSection logLock_;
};
