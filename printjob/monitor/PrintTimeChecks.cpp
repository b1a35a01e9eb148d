/*
 * Gathers yes-or-no answers from the boards for the job routine, mostly by walking the board list
 * and stopping at the first board that decides. Null entries are tolerated but weigh differently:
 * they pass the head-record check, are skipped by the temperature test and rule out full-flag
 * mode. Logging, sleeping and showing text go through callbacks of the caller.
 */
#include "printjob/monitor/PrintTimeChecks.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "platform/os/Files.h"

namespace {

constexpr int kTemperatureSamples = 30;
constexpr int kColdSampleSleepMs = 50;
constexpr double kNoReading = -100;
constexpr int kHaveFullFlagLogCode = 17428;

}  // namespace

bool HeadRecordCheck::SmallCore8HCheckSPAndCH(const std::vector<Cwinpcap*>& boards, const CheckLog& log)
{
    log(kStartLogCode, "CheckSPAndCHStart");
    count_ = boards.size();
    ok_ = std::make_unique<std::atomic<bool>[]>(count_);
    pending_ = std::make_unique<std::atomic<bool>[]>(count_);
    std::vector<std::thread> tasks;
    for (size_t i = 0; i < count_; ++i) {
        // Set before the thread starts, otherwise the wait below could walk past a board whose
        // task has not begun.
        pending_[i] = true;
        tasks.emplace_back([this, i, link = boards[i]] {
            ok_[i] = link == nullptr || link->CheckHeadRecords();
            pending_[i] = false;
        });
    }
    // Wait until a walk over every board finds no pending flag.
    for (size_t i = 0; i < count_;) {
        if (pending_[i].load())
            i = 0;
        else
            ++i;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The threads must be joined even though their flags are down, since destroying a joinable
    // std::thread terminates the process.
    for (std::thread& t : tasks)
        t.join();
    for (size_t i = 0; i < count_; ++i)
        if (!ok_[i].load())
            return false;
    log(kEndLogCode, "CheckSPAndCHEnd");
    return true;
}

bool IsAnyHeadBelowMinTemperature(const std::vector<Cwinpcap*>& boards, int lowLimit, int highLimit,
                                  const std::function<void(int ms)>& sleepMs)
{
    bool cold = false;
    for (Cwinpcap* link : boards) {
        if (link == nullptr)
            continue;
        const int heads = link->GetHeadCount();
        for (int j = 0; j < heads; ++j) {
            if (lowLimit == highLimit)
                continue;
            if (link->GetHeadTemperature(j) == kNoReading)
                continue;
            for (int n = 0; n < kTemperatureSamples; ++n) {
                // A reading above the limit ends the sampling but does not take back an earlier
                // cold one. With a limit of 20, readings of 19 and then 21 give true after one 50
                // ms sleep, and a head that stays cold costs 30 sleeps, or 1.5 s.
                if (link->GetHeadTemperature(j) > lowLimit)
                    break;
                cold = true;
                sleepMs(kColdSampleSleepMs);
            }
        }
        // The remaining heads of a cold board are still sampled, but no further board is.
        if (cold)
            break;
    }
    return cold;
}

bool CheckBlockingMessage(const std::string& pendingAlarmText, const std::function<void(const std::string&)>& show)
{
    if (pendingAlarmText.empty())
        return true;
    show(pendingAlarmText);
    return false;
}

bool SkipReleaseProtection(bool hasScraper, uint8_t board0Sensor1) { return !hasScraper || board0Sensor1 == 0; }

bool DecideFullFlagMode(const std::vector<Cwinpcap*>& boards, const std::string& programFolder, const CheckLog& log)
{
    std::string text;
    // A file that cannot be read counts as empty text and so does not switch the mode off.
    if (!platform::ReadFile(programFolder + "ffflag.txt", text))
        text.clear();
    if (text == "1")
        return false;
    // Starts false for an empty list, which the loop below would otherwise leave as true.
    bool have = !boards.empty();
    for (auto it = boards.rbegin(); it != boards.rend(); ++it)
        if (*it == nullptr || (*it)->GetFullFlag() == 0) {
            have = false;
            break;
        }
    if (have)
        log(kHaveFullFlagLogCode, "have_full_flag");
    return have;
}
