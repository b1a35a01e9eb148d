#pragma once
// The board's motors moving over time: relative moves, moves until stopped, stops and origin
// runs, with the origin sensors that follow from the positions.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class MotionModel {
public:
    static constexpr int kMotorCount = 11; // motor ids 1-10; 0 is "none"
    static constexpr int kX = 1, kY = 2, kZ = 3, kM4 = 4, kScraper = 5, kS2 = 6;
    static constexpr double kDefaultSpeed = 20000.0; // pulses per second

    void SetProfile(int motor, double maxSpeed);
    // Travel limit in pulses from the origin (0 = none).
    void SetLimit(int motor, double limit);
    void SetPosition(int motor, double position);
    // direction 1 moves away from the origin (X left, ink stack and scrapers up).
    void MoveBy(int motor, int direction, double pulses, double now);
    void MoveUntilStopped(int motor, int direction, double now);
    void MoveTo(int motor, double position, double now);
    void Stop(int motor, double now);
    void Update(double now);
    // Motors travel this many times faster than their speed says (a board on fast time).
    void SetTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 1.0; }
    // A stalled model keeps its moving motors where they are (they still report moving).
    void SetStalled(bool stalled) { stalled_ = stalled; }

    bool AnyMoving() const;          // any motor but the media feed
    bool MediaMoving() const { return motors_[kY].moving; }
    bool Moving(int motor) const { return Valid(motor) && motors_[motor].moving; }
    double Position(int motor) const { return Valid(motor) ? motors_[motor].position : 0; }
    uint32_t StopCount() const { return stops_; }
    // Origin sensors read 0 at the origin: sensor 0 the ink stack, sensor 1 the scraper.
    uint8_t OriginSensor(int index) const;

    // The host debounces the origin sensors over this many status frames.
    static constexpr int kOriginSettleFrames = 8;
    // What the next status frame tells of the motors (not the media feed). A motor that left or
    // reached its origin is reported at rest, and its stop counted, only once the origin sensors
    // have shown their new level in kOriginSettleFrames earlier frames: a board held up long
    // enough to finish a short move between two frames still shows the sensor change first.
    struct Report {
        bool moving;
        uint32_t stops;
    };
    Report NextReport();
    // "motor <id> moving <0|1> endless <0|1> position <p> target <t> speed <s>" for each motor that
    // is moving or away from 0, and the settling of the reported stops.
    std::vector<std::string> Describe() const;

private:
    struct Motor {
        double position = 0;
        double target = 0;
        double speed = kDefaultSpeed;
        double limit = 0;
        double lastUpdate = 0;
        bool moving = false;
        bool endless = false;
        int direction = 0;
    };
    static bool Valid(int motor) { return motor > 0 && motor < kMotorCount; }
    void Advance(Motor& m, double now);

    std::array<Motor, kMotorCount> motors_{};
    uint32_t stops_ = 0;
    uint8_t reportedOrigins_ = 0;  // both sensors at their origin
    int steadyFrames_ = kOriginSettleFrames;
    uint32_t reportedStops_ = 0;
    bool stalled_ = false;
    double timeScale_ = 1.0;
};
