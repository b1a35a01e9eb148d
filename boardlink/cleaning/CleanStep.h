#pragma once
// One cleaning step, the names of the step types in both languages, and the 11-byte board record
// of a step (type, its complement, eight parameter bytes, CRC-8 check byte).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum CleanStepType : uint8_t {
    kCleanSleep = 0,
    kCleanXOrigin = 1,
    kCleanM5Origin = 2,
    kCleanZOrigin = 3,
    kCleanXMoveLeft = 4,
    kCleanM5MoveUp = 5,
    kCleanZMoveUp = 6,
    kCleanSuckInk = 7,
    kCleanFlash = 8,
    kCleanDeviceDriver = 9,
    kCleanS2MoveUp = 11,
    kCleanM5MoveDown = 12,
    kCleanM4MoveUp = 13,
    kCleanXMoveRight = 14,
};

constexpr size_t kCleanRecordSize = 11;
// The longest suction time a record holds: 255 whole seconds and 9 tenths.
constexpr double kMaxStoredSuctionSeconds = 255.9;

struct CleanStep {
    uint8_t stepType = 0;
    uint8_t sleepSeconds = 0;
    uint32_t moveDistance = 0;     // pulses
    uint32_t moveSpeed = 0;        // pulses per second
    uint8_t flashInterval = 0;     // stored and read back; nothing else uses it
    uint16_t flashStrength = 0;    // percent
    uint8_t flashFrequency = 0;    // code 1..6
    uint32_t inkStackHeight = 0;   // pulses
    uint8_t flashSeconds = 0;
    double suctionSeconds = 0.0;
    std::array<uint16_t, 4> pumpMask{};  // bit k of word k/16 = pump k
    double xResolution = 720.0;    // dpi; not stored
    int32_t procedureIndex = 0;    // not stored
    uint32_t outputMask = 0;       // bit i = device output i
    std::string stepName;          // display name of the type in the display language

    CleanStep() = default;

    // The display text of the step; pumpCount pumps are listed for "Suck Ink".
    std::string Describe(int pumpCount) const;
};

// Display name of a type in the current language; empty for 10 and codes above 14.
std::string GetCleanStepName(int type);
// Display name of a type in the given language.
std::string GetCleanStepName(int type, bool english);
// The type whose display name in the current language is exactly `name`; -1 when none is.
int FindCleanStepType(const std::string& name);
// The types in the order the chooser offers them.
const std::vector<int>& CleanStepTypeOrder();

// The 11-byte record. The parameters follow the step's name; a flash strength above 100 is
// replaced by 50 in the step; a suction time is stored within 0..255.9 s.
void EncodeCleanStep(CleanStep& step, std::vector<uint8_t>& out);
std::array<uint8_t, kCleanRecordSize> EncodeCleanStep(const CleanStep& step);

// Fills `step` from a record (bytes missing from a short record count as 0); the parameters
// follow the type byte and the name becomes the type's display name.
void DecodeCleanStep(CleanStep& step, std::span<const uint8_t> record, int procedureIndex);
