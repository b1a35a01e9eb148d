#pragma once
// The flash-spray side of the simulated board: every "闪喷设置" it was sent, and the spray word it
// reports in "闪喷参数".printspanraw: the word for its spray time (bits 0-7 in seconds when the
// marker 0xAA is in bits 24-31, else the configured spray duration), then 0; beside it the time,
// count and period of the last settings it was sent, as it holds them. Faults: a board that
// never echoes (printspanraw stays 0) and one whose printspanraw stays busy with the last word.
#include <cstdint>
#include <vector>

struct SprayFaults {
    bool noEcho = false;
    bool stuckBusy = false;
};

// One "闪喷设置" as the board decoded it.
struct SprayCommand {
    uint32_t word = 0;  // m_print_span
    double count = 0;   // m_spray_count
    double frequency = 0;  // m_spray_frequency (8 ns ticks)
    double printerIndex = 0;
    double motorId = 0;
    double at = 0;      // board time it arrived
};

// What the board reports of the last "闪喷设置": spray time in seconds, count, period in seconds.
struct SpraySettings {
    double seconds = 0;
    double count = 0;
    double period = 0;
};

class FlashSpraySide {
public:
    explicit FlashSpraySide(double defaultSeconds = 1.0) : defaultSeconds_(defaultSeconds) {}
    void SetDefaultSeconds(double seconds) { defaultSeconds_ = seconds; }
    void SetFaults(const SprayFaults& faults) { faults_ = faults; }
    // A spray runs this many times faster than its seconds say (a board on fast time).
    void SetTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 1.0; }
    void Receive(const SprayCommand& command);
    uint32_t Reported(double now) const;
    SpraySettings Settings() const;
    const std::vector<SprayCommand>& Commands() const { return commands_; }

private:
    double defaultSeconds_;
    double timeScale_ = 1.0;
    SprayFaults faults_;
    std::vector<SprayCommand> commands_;
    uint32_t word_ = 0;
    double end_ = 0;
    uint32_t stuckWord_ = 0;
};

// The media under the sensor that rides on the carriage: spans of X positions (encoder units)
// covered by media. Covered positions set bit 3 of the status word (edge-sensor state 2).
class MediaSensor {
public:
    struct Span {
        double from = 0;
        double to = 0;
    };
    void SetSpans(std::vector<Span> spans) { spans_ = std::move(spans); }
    bool Covered(double x) const;

private:
    std::vector<Span> spans_;
};
