/*
 * Supplies the default clock of the motion procedures: a real one on the platform tick count, or
 * the one installed in its place. Real() looks at the installed pointer on each call, but a caller
 * that keeps the result does not notice a later Install.
 */
#include "boardlink/motion/MotionClock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/Clock.h"

namespace {
class RealMotionClock : public MotionClock {
public:
    double Seconds() override { return double(platform::TickCount64()) / 1000.0; }
    void SleepMs(int ms) override
    {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

std::atomic<MotionClock*> installed{nullptr};
}  // namespace

MotionClock& MotionClock::Real()
{
    static RealMotionClock clock;
    MotionClock* other = installed.load();
    return other != nullptr ? *other : clock;
}

void MotionClock::Install(MotionClock* clock) { installed = clock; }
