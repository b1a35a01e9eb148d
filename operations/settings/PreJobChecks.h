#pragma once
// Tests the print-job routine runs before a job: the boards' waveform point type, the head
// temperature with the operator's consent, and the job-path guard.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Cwinpcap;
class PrintJobServices;

// True when for some used board "电压设置值" pointtype + 1 differs from the point type (VSD
// number, counted from 1).
bool AnyBoardPointTypeDiffers(const std::vector<Cwinpcap*>& boards, int pointType);

struct NozzleTemperatureDeps {
    std::function<bool()> patternPrinting;   // m_patternPrinting
    std::function<bool()> anyHeadBelowMin;   // the head-temperature check
    // With both set, the error alarm is on while the question shows.
    PrintJobServices* window = nullptr;
    std::atomic<uint8_t>* errorAlarm = nullptr;
    // Text, caption, style -> answer.
    std::function<int(const std::u16string&, const std::u16string&, uint32_t)> messageBox;
    std::function<void(int code, const std::string& text)> log;
};
inline constexpr int kColdHeadLogCode = 7566;
inline constexpr int kWarningCaptionId = 202;
// The question of a head at or below its lower limit, in the display language.
std::u16string ColdHeadQuestion();
// False when a head is cold and the operator does not answer Yes; no question during a pattern
// print.
bool ConfirmNozzleTemperature(const NozzleTemperatureDeps& deps);

// The job routine's machine checks always run.
inline bool HasCurrentJobPath() { return true; }
