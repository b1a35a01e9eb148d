#include "tools/boardsim/FlashSpraySide.h"

void FlashSpraySide::Receive(const SprayCommand& command)
{
    commands_.push_back(command);
    word_ = command.word;
    const bool marked = (word_ >> 24) == 0xAAu;
    end_ = command.at + (marked ? double(word_ & 0xFFu) : defaultSeconds_);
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

bool MediaSensor::Covered(double x) const
{
    for (const Span& s : spans_)
        if (x >= s.from && x <= s.to)
            return true;
    return false;
}
