#pragma once
// Time of the motion procedures: a reading in seconds and a sleep. The real one runs on the
// clock in use (platform::CurrentClock) and sleeps; tests give a scaled or scripted one so that
// 60 s limits and settle times pass quickly.
#include <cstdint>

class MotionClock {
public:
    virtual ~MotionClock() = default;
    virtual double Seconds() = 0;
    virtual void SleepMs(int ms) = 0;
    // Milliseconds a pause of `ms` that paces the machine (the pass loop's rest after a pass) lasts
    // on this clock.
    virtual int PaceMs(int ms) { return ms; }

    // The clock the procedures use unless one is given: the real one, or the one installed.
    static MotionClock& Real();
    // Installs the clock Real() hands out from now on (nullptr: the real one again); tests whose
    // boards move on fast time pace the machine on it. It must outlive its use.
    static void Install(MotionClock* clock);
};

// Elapsed seconds on a MotionClock.
class MotionStopWatch {
public:
    explicit MotionStopWatch(MotionClock& clock) : clock_(clock), start_(clock.Seconds()) {}
    void Start() { start_ = clock_.Seconds(); }
    double Elapsed() const { return clock_.Seconds() - start_; }

private:
    MotionClock& clock_;
    double start_;
};
