/*
 * Each board's worker thread resets its board once and then repeats Cycle until a stop is asked
 * for. Cycle counts the non-zero readings of every sensor and publishes state and stopwatch start
 * through atomics, which the getters read from other threads without a lock. Reader, link test and
 * sleep are plain members that the running threads use, so they have to be set before Start. Stop
 * has to end the threads before anything the reader uses goes away.
 */
#include "operations/supervision/SensorDebounce.h"

#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "platform/os/Clock.h"

SensorDebounce::SensorDebounce()
{
    for (auto& t : threads_) t = std::make_unique<WorkerThread>();
}

void SensorDebounce::ReadFromLinks(std::vector<Cwinpcap*> links)
{
    // The lambda keeps only the raw pointers, so the links must live as long as the threads read
    // them. A board without a link reads 0.0 and so counts as off.
    reader_ = [links = std::move(links)](int board, int sensor) {
        if (board < 0 || board >= int(links.size()) || links[board] == nullptr) return 0.0;
        return links[board]->GetParamValue("板卡状态", "Sensor" + std::to_string(sensor));
    };
}

void SensorDebounce::Start(int boardCount)
{
    for (int b = 0; b < boardCount && b < kMaxBoards; ++b) {
        WorkerThread& worker = *threads_[b];
        worker.Start([this, b, &worker](const WorkerThread::SleepFn& own) {
            const WorkerThread::SleepFn& sleep = sleep_ ? sleep_ : own;
            ResetBoard(b);
            while (!worker.StopRequested() && Cycle(b, sleep)) {
            }
        });
    }
}

void SensorDebounce::Stop()
{
    for (auto& t : threads_) t->Stop();
}

void SensorDebounce::ResetBoard(int board)
{
    if (!Valid(board, 0)) return;
    const uint64_t now = platform::TickCount64();
    for (int k = 0; k < kSensors; ++k) {
        watchStart_[board][k] = now;
        states_[board][k] = 0;
    }
}

bool SensorDebounce::Cycle(int board, const WorkerThread::SleepFn& sleep)
{
    if (!Valid(board, 0)) return false;
    std::array<int, kSensors> onCount{};
    for (int s = 0; s < kSamples; ++s) {
        for (int k = 0; k < kSensors; ++k) {
            const double v = reader_ ? reader_(board, k) : 0.0;
            if (v != 0.0) ++onCount[k];  // NaN compares unequal: on
        }
        // Eight sleeps of 10 ms make a cycle last at least about 80 ms. A stop here drops the
        // partial counts and leaves the published states as they were.
        if (!sleep(kSampleSpacingMs)) return false;
    }
    const bool lost = linkLost_ && linkLost_();
    const uint64_t now = platform::TickCount64();
    for (int k = 0; k < kSensors; ++k) {
        // A lost link restarts the stopwatch only; the state below still follows the samples.
        if (lost) watchStart_[board][k] = now;
        if (onCount[k] == 0) {
            watchStart_[board][k] = now;
            states_[board][k] = 0;
        } else if (onCount[k] == kSamples) {
            states_[board][k] = 1;
        }
    }
    return true;
}

uint8_t SensorDebounce::GetSensorState(int board, int sensor) const
{
    return Valid(board, sensor) ? states_[board][sensor].load() : 0;
}

double SensorDebounce::GetSensorActiveSeconds(int board, int sensor) const
{
    if (!Valid(board, sensor)) return 0.0;
    const uint64_t now = platform::TickCount64();
    // The board's thread can restart the stopwatch after the clock was read above. The start is
    // then later than now, and the unsigned difference would wrap to a huge time.
    const uint64_t start = watchStart_[board][sensor].load();
    return now > start ? double(now - start) / 1000.0 : 0.0;
}
