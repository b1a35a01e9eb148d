/*
 * Turns sensor readings, taken in a worker loop, into an atomic paper flag that other threads can
 * read without a lock.
 */
#include "operations/supervision/PaperSensor.h"

void PaperSensor::Start()
{
    worker_.Start([this](const WorkerThread::SleepFn& own) {
        const WorkerThread::SleepFn& sleep = sleep_ ? sleep_ : own;
        while (!worker_.StopRequested() && Cycle(sleep)) {
        }
    });
}

bool PaperSensor::Cycle(const WorkerThread::SleepFn& sleep)
{
    if (simulationPrint_.load()) {
        paperPresent_ = true;
        return sleep(1);
    }
    int i = 0;
    while (i < kSampleCount) {
        const double lackSetting = yLackPaper_ ? yLackPaper_() : 0.0;
        if (lackSetting == 0.0) break;
        const double value = sensor_ ? sensor_() : 0.0;
        if (value != 2.0 - lackSetting) break;
        if (!sleep(kSampleSpacingMs)) return false;
        ++i;
    }
    // A break leaves i below kSampleCount, so a single differing reading restores paper present
    // and the next cycle counts from 0.
    paperPresent_ = i != kSampleCount;
    return sleep(kSampleSpacingMs);
}
