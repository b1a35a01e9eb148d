// What the machine procedures need of the simulated board: the flash-spray handshake, the media
// sensor and placing a motor.
#include "tools/boardsim/BoardSim.h"

void BoardSim::SetSprayFaults(const SprayFaults& faults)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    spray_.SetFaults(faults);
}

std::vector<SprayCommand> BoardSim::SprayCommands() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return spray_.Commands();
}

void BoardSim::SetMediaSpans(std::vector<MediaSensor::Span> spans)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    media_.SetSpans(std::move(spans));
}

void BoardSim::SetMotorPosition(int motor, double position)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    motion_.SetPosition(motor, position);
}
