/*
 * Moves motors by elapsed time. The move and stop commands first bring all motors up to the given
 * time, then change one of them; Advance carries it on until it reaches its target or limit and
 * counts the stop. Commands for motor ids outside 1 to 10 are ignored. NextReport reads the
 * positions left by the last Update, so the caller updates first, and it takes each of its calls
 * for one status frame.
 */
#include "tools/boardsim/MotionModel.h"

#include <algorithm>
#include <cmath>

void MotionModel::SetProfile(int motor, double maxSpeed)
{
    if (Valid(motor) && maxSpeed > 0)
        motors_[motor].speed = maxSpeed;
}

void MotionModel::SetLimit(int motor, double limit)
{
    if (Valid(motor))
        motors_[motor].limit = limit > 0 ? limit : 0;
}

void MotionModel::SetPosition(int motor, double position)
{
    if (Valid(motor))
        motors_[motor].position = motors_[motor].target = position;
}

void MotionModel::MoveBy(int motor, int direction, double pulses, double now)
{
    if (!Valid(motor))
        return;
    // Brings the position up to now, so that the distance counts from where the motor really is;
    // the second Update inside MoveTo then finds no time passed.
    Update(now);
    Motor& m = motors_[motor];
    MoveTo(motor, m.position + (direction == 1 ? pulses : -pulses), now);
}

void MotionModel::MoveUntilStopped(int motor, int direction, double now)
{
    if (!Valid(motor))
        return;
    Update(now);
    Motor& m = motors_[motor];
    m.endless = true;
    m.direction = direction == 1 ? 1 : -1;
    m.moving = true;
    m.lastUpdate = now;
}

void MotionModel::MoveTo(int motor, double position, double now)
{
    if (!Valid(motor))
        return;
    Update(now);
    Motor& m = motors_[motor];
    // The media feed has no range; for the others a limit of 1000 turns a target of 1200 into 1000
    // and one of -50 into 0.
    if (m.limit > 0 && motor != kY)
        position = std::clamp(position, 0.0, m.limit);
    m.endless = false;
    m.target = position;
    m.direction = position >= m.position ? 1 : -1;
    m.lastUpdate = now;
    if (position == m.position) {
        // A move of nothing still completes as a motion the host can count.
        if (m.moving)
            m.moving = false;
        ++stops_;
        return;
    }
    m.moving = true;
}

void MotionModel::Stop(int motor, double now)
{
    if (!Valid(motor))
        return;
    Update(now);
    Motor& m = motors_[motor];
    // A motor already at rest adds no stop.
    if (m.moving) {
        m.moving = false;
        m.endless = false;
        m.target = m.position;
        ++stops_;
    }
}

void MotionModel::Update(double now)
{
    for (Motor& m : motors_)
        Advance(m, now);
}

void MotionModel::Advance(Motor& m, double now)
{
    if (!m.moving) {
        m.lastUpdate = now;
        return;
    }
    // At 20000 pulses per second and time scale 1, 0.1 s gives a step of 2000. A time earlier than
    // the last one gives no step. lastUpdate moves on even while stalled, so a motor does not
    // catch up afterwards.
    const double step = stalled_ ? 0.0 : m.speed * timeScale_ * std::max(0.0, now - m.lastUpdate);
    m.lastUpdate = now;
    if (m.endless) {
        m.position += m.direction * step;
        const bool atLimit = m.limit > 0 && &m != &motors_[kY] && (m.position <= 0 || m.position >= m.limit);
        if (atLimit) {
            m.position = std::clamp(m.position, 0.0, m.limit);
            m.moving = m.endless = false;
            ++stops_;
        }
        return;
    }
    const double left = m.target - m.position;
    // With 500 pulses left and a step of 2000 the motor lands on the target instead of passing it.
    if (std::fabs(left) <= step) {
        m.position = m.target;
        m.moving = false;
        ++stops_;
    } else {
        m.position += left > 0 ? step : -step;
    }
}

bool MotionModel::AnyMoving() const
{
    for (int i = 1; i < kMotorCount; ++i)
        if (i != kY && motors_[i].moving)
            return true;
    return false;
}

uint8_t MotionModel::OriginSensor(int index) const
{
    const int motor = index == 0 ? kZ : kScraper;
    return motors_[motor].position <= 0.5 ? 0 : 1;
}

MotionModel::Report MotionModel::NextReport()
{
    // Ink stack at its origin and scraper away from it give 0 | 1 << 1 = 2.
    const uint8_t origins = uint8_t(OriginSensor(0) | OriginSensor(1) << 1);
    if (origins != reportedOrigins_) {
        reportedOrigins_ = origins;
        steadyFrames_ = 0;
    } else if (steadyFrames_ < kOriginSettleFrames) {
        ++steadyFrames_;
    }
    // The frame that shows a sensor change and the seven after it report moving with the old stop
    // count; the next one can show the new count. Another change in between starts the wait again.
    const bool settling = steadyFrames_ < kOriginSettleFrames;
    if (!settling)
        reportedStops_ = stops_;
    return {AnyMoving() || settling, reportedStops_};
}

std::vector<std::string> MotionModel::Describe() const
{
    std::vector<std::string> lines;
    for (int i = 1; i < kMotorCount; ++i) {
        const Motor& m = motors_[i];
        if (!m.moving && m.position == 0)
            continue;
        lines.push_back("motor " + std::to_string(i) + " moving " + std::to_string(int(m.moving)) + " endless " +
                        std::to_string(int(m.endless)) + " position " + std::to_string(m.position) + " target " +
                        std::to_string(m.target) + " speed " + std::to_string(m.speed));
    }
    lines.push_back("stops " + std::to_string(stops_) + " reported " + std::to_string(reportedStops_) +
                    " steady_frames " + std::to_string(steadyFrames_) + " stalled " + std::to_string(int(stalled_)));
    return lines;
}
