/*
 * Keeps the spray commands in arrival order and derives from the newest one the word and its end
 * time, which Reported checks against the time it is given. The media sensor beside it tests
 * positions against spans that include both ends.
 */
#include "tools/boardsim/FlashSpraySide.h"

#include <cmath>

void FlashSpraySide::Receive(const SprayCommand& command)
{
    commands_.push_back(command);
    word_ = command.word;
    const bool marked = (word_ >> 24) == 0xAAu;
    // Word 0xAA000003 arriving at 10 with time scale 2 ends at 10 + 3 / 2 = 11.5.
    end_ = command.at + (marked ? double(word_ & 0xFFu) : defaultSeconds_) / timeScale_;
    // Latched only on arrival, so turning the fault on later does not hold an earlier word.
    if (word_ != 0 && faults_.stuckBusy)
        stuckWord_ = word_;
}

uint32_t FlashSpraySide::Reported(double now) const
{
    if (faults_.stuckBusy && stuckWord_ != 0)
        return stuckWord_;
    if (faults_.noEcho)
        return 0;
    return now < end_ ? word_ : 0;
}

SpraySettings FlashSpraySide::Settings() const
{
    // Spans and periods come in 8 ns ticks; a marked word carries whole seconds.
    constexpr double kTicksPerSecond = 125e6;
    SpraySettings s;
    if (commands_.empty())
        return s;
    const SprayCommand& last = commands_.back();
    const bool marked = (last.word >> 24) == 0xAAu;
    s.seconds = marked ? double(last.word & 0xFFu) : std::round(double(last.word) / kTicksPerSecond);
    s.count = last.count;
    s.period = last.frequency / kTicksPerSecond;
    return s;
}

bool MediaSensor::Covered(double x) const
{
    for (const Span& s : spans_)
        if (x >= s.from && x <= s.to)
            return true;
    return false;
}
