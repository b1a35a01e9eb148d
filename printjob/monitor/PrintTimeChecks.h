#pragma once
// The checks the job routine makes before and during a job: the head-record check of small-core
// 8-head boards, the lower head-temperature test, the pending-alarm refusal, the release
// protection switch and the FullFlag flow-control decision.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Cwinpcap;

using CheckLog = std::function<void(int code, const std::string& text)>;

// The head-record check of every board, one task per board in parallel. The result and pending
// flags have one place per board in use (nine boards can be bound; the check walks each one).
class HeadRecordCheck {
public:
    static constexpr int kStartLogCode = 13483;
    static constexpr int kEndLogCode = 13504;

    // True when every board passed; logs "CheckSPAndCHStart", and "CheckSPAndCHEnd" on success.
    bool SmallCore8HCheckSPAndCH(const std::vector<Cwinpcap*>& boards, const CheckLog& log);

    bool IsBoardOk(size_t board) const { return board < count_ && ok_[board].load(); }
    size_t BoardCount() const { return count_; }

private:
    std::unique_ptr<std::atomic<bool>[]> ok_;
    std::unique_ptr<std::atomic<bool>[]> pending_;
    size_t count_ = 0;
};

// Some head of some board read at or below the lower limit while it was sampled (up to 30 reads,
// `sleepMs` 50 between cold reads). Equal limits switch the test off; -100 is no reading.
bool IsAnyHeadBelowMinTemperature(const std::vector<Cwinpcap*>& boards, int lowLimit, int highLimit,
                                  const std::function<void(int ms)>& sleepMs);

// True when no alarm text is pending; else shows it (the caller waits for the box) and false.
bool CheckBlockingMessage(const std::string& pendingAlarmText, const std::function<void(const std::string&)>& show);

// No scraper, or board 0's sensor 1 reads 0.
bool SkipReleaseProtection(bool hasScraper, uint8_t board0Sensor1);

// FullFlag flow control for the job, after every board's LatchFullFlag: off when "ffflag.txt"
// beside the program holds exactly "1"; else on only when every board latched FullFlag 1.
// Logs "have_full_flag" (17428) when on.
bool DecideFullFlagMode(const std::vector<Cwinpcap*>& boards, const std::string& programFolder, const CheckLog& log);
