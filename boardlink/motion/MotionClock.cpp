#include "boardlink/motion/MotionClock.h"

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
}  // namespace

MotionClock& MotionClock::Real()
{
    static RealMotionClock clock;
    return clock;
}
