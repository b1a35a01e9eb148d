/*
 * Converts a cleaning step to and from its 11-byte board record and maps step types to display
 * names. Encoding takes the type byte from the step's type but picks the parameter layout by
 * looking up its name, while decoding uses the type byte for both. The name lookup depends on the
 * global language setting, so a step must carry a name in the current language when it is encoded.
 * Multi-byte values are stored low byte first, and the two parameter switches must be changed
 * together.
 */
#include "boardlink/cleaning/CleanStep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "boardlink/link/Crc8Poly31.h"
#include "common/LangText.h"

namespace {

struct TypeName {
    int type;
    const char* english;
    const char* chinese;
};

// These texts also serve as lookup keys and are compared exactly, spelling included. After a text
// is changed here, a step still holding the old one no longer finds its type.
constexpr TypeName kNames[] = {
    {kCleanSleep, "Sleep", "空操作"},
    {kCleanXOrigin, "X goto Orgin", "小车回原点"},
    {kCleanM5Origin, "M5 goto Orgin", "刮片回原点"},
    {kCleanZOrigin, "Z goto Orgin", "墨栈回原点"},
    {kCleanXMoveLeft, "X move left", "小车正向移动"},
    {kCleanM5MoveUp, "M5 move up", "刮片正向移动"},
    {kCleanZMoveUp, "Z move up", "墨栈正向移动"},
    {kCleanSuckInk, "Suck Ink", "吸墨"},
    {kCleanFlash, "flash", "闪喷"},
    {kCleanDeviceDriver, "common device driver", "普通设备驱动"},
    {kCleanS2MoveUp, "S2 move up", "刮片2正向移动"},
    {kCleanM5MoveDown, "M5 move down", "刮片反向移动"},
    {kCleanM4MoveUp, "M4 move up", "电机4正向移动"},
    {kCleanXMoveRight, "X move right", "小车反向移动"},
};

// The order in which the encoder compares a step's name with the type names.
constexpr int kEncodeOrder[] = {
    kCleanSleep, kCleanXOrigin, kCleanM5Origin, kCleanZOrigin, kCleanXMoveLeft,
    kCleanXMoveRight, kCleanM5MoveUp, kCleanM5MoveDown, kCleanM4MoveUp, kCleanZMoveUp,
    kCleanS2MoveUp, kCleanSuckInk, kCleanFlash, kCleanDeviceDriver,
};

// Keeps the low 16 bits, low byte first: 803 (0x0323) becomes 0x23, 0x03.
void Put16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get16(const uint8_t* at) { return at[0] | (at[1] << 8); }

uint32_t Get32(const uint8_t* at)
{
    // The top byte is widened to unsigned before the shift, because a value of 128 or more would
    // otherwise reach the sign bit of an int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Parameter bytes 2..9 of a type chosen by name.
void PutParameters(int type, const CleanStep& step, uint8_t* r)
{
    // The caller hands in a zeroed record, so the bytes a type does not use stay 0; the origin
    // steps write nothing here.
    switch (type) {
    case kCleanSleep:
        r[2] = step.sleepSeconds;
        break;
    case kCleanXMoveLeft:
    case kCleanM4MoveUp:
    case kCleanXMoveRight:
        // Distance fills bytes 2 to 5 and speed bytes 6 to 9, which leaves no spare byte before
        // the check byte.
        Put32(r + 2, step.moveDistance);
        Put32(r + 6, step.moveSpeed);
        break;
    case kCleanM5MoveUp:
    case kCleanZMoveUp:
    case kCleanS2MoveUp:
    case kCleanM5MoveDown:
        Put32(r + 2, step.moveDistance);
        break;
    case kCleanSuckInk: {
        // A time the record cannot hold is stored as the nearest it can. Tenths are truncated
        // with a small tolerance against binary fractions, so 2.3 s stays 2.3 s.
        double seconds = std::clamp(std::isfinite(step.suctionSeconds) ? step.suctionSeconds : 0.0,
                                    0.0, kMaxStoredSuctionSeconds);
        int whole = static_cast<int>(seconds);
        // In binary (2.3 - 2) * 10 comes out just below 3 and would truncate to 2; the added 1e-6
        // lifts it over.
        int tenths = static_cast<int>((seconds - whole) * 10.0 + 1e-6);
        // The tolerance can push a fraction such as 0.99999999 up to 10, which the decoder would
        // ignore, so it is held at 9.
        if (tenths > 9)
            tenths = 9;
        r[2] = static_cast<uint8_t>(whole);
        // The tenths byte sits between the first and second mask words. There is room for three
        // words, so the record carries pumps 0 to 47.
        Put16(r + 3, step.pumpMask[0]);
        r[5] = static_cast<uint8_t>(tenths);
        Put16(r + 6, step.pumpMask[1]);
        Put16(r + 8, step.pumpMask[2]);
        break;
    }
    case kCleanFlash:
        r[2] = step.flashInterval;
        // Packs the strength above a 4-bit frequency code: 50 % with code 3 gives 50 * 16 + 3 =
        // 803, and the decoder gets back 803 >> 4 = 50 and 803 & 15 = 3. A code above 15 would
        // spill into the strength.
        Put16(r + 3, static_cast<uint32_t>(step.flashStrength) * 16u + step.flashFrequency);
        Put32(r + 5, step.inkStackHeight);
        r[9] = step.flashSeconds;
        break;
    case kCleanDeviceDriver:
        Put32(r + 2, step.outputMask);
        break;
    default:
        break;
    }
}

}  // namespace

std::string GetCleanStepName(int type, bool english)
{
    for (const TypeName& n : kNames)
        if (n.type == type)
            return english ? n.english : n.chinese;
    return std::string();
}

std::string GetCleanStepName(int type)
{
    return GetCleanStepName(type, g_englishMode.load());
}

// The language is read at the time of the call, so the same name can match before a language
// switch and give -1 after it. Names are unique within a language, so the order of comparison does
// not affect the result.
int FindCleanStepType(const std::string& name)
{
    for (int type : kEncodeOrder)
        if (name == GetCleanStepName(type))
            return type;
    return -1;
}

const std::vector<int>& CleanStepTypeOrder()
{
    static const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
    return order;
}

void EncodeCleanStep(CleanStep& step, std::vector<uint8_t>& out)
{
    // Corrects the caller's step too, so that it agrees with the strength in the record.
    if (step.flashStrength > 100)
        step.flashStrength = 50;
    const std::array<uint8_t, kCleanRecordSize> record = EncodeCleanStep(static_cast<const CleanStep&>(step));
    out.assign(record.begin(), record.end());
}

std::array<uint8_t, kCleanRecordSize> EncodeCleanStep(const CleanStep& step)
{
    CleanStep s = step;
    if (s.flashStrength > 100)
        s.flashStrength = 50;
    std::array<uint8_t, kCleanRecordSize> r{};
    r[0] = s.stepType;
    // The complement lets a reader check the type byte: type 7 is stored as 0x07, 0xF8.
    r[1] = static_cast<uint8_t>(~s.stepType);
    int type = FindCleanStepType(s.stepName);
    // An unknown name leaves the parameter bytes at 0, but the record still gets its type and a
    // matching check byte.
    if (type >= 0)
        PutParameters(type, s, r.data());
    // Must come last, since the CRC covers bytes 0 to 9, parameters included.
    r[10] = Crc8Poly31(r.data(), 10);
    return r;
}

// Sets only the fields that belong to the record's type; the others keep what the step held
// before, so pass a fresh step when that matters. The complement and check bytes are not read
// here.
void DecodeCleanStep(CleanStep& step, std::span<const uint8_t> record, int procedureIndex)
{
    uint8_t r[kCleanRecordSize] = {};
    std::memcpy(r, record.data(), std::min(record.size(), kCleanRecordSize));
    step.procedureIndex = procedureIndex;
    step.stepType = r[0];
    step.stepName = GetCleanStepName(r[0]);
    switch (r[0]) {
    case kCleanSleep:
        step.sleepSeconds = r[2];
        break;
    case kCleanXMoveLeft:
    case kCleanM4MoveUp:
    case kCleanXMoveRight:
        step.moveDistance = Get32(r + 2);
        step.moveSpeed = Get32(r + 6);
        break;
    case kCleanM5MoveUp:
    case kCleanZMoveUp:
    case kCleanS2MoveUp:
    case kCleanM5MoveDown:
        step.moveDistance = Get32(r + 2);
        break;
    case kCleanSuckInk:
        step.suctionSeconds = r[2];
        // Any byte outside 1 to 9 adds nothing, so the time stays at whole seconds.
        if (r[5] >= 1 && r[5] <= 9)
            step.suctionSeconds += r[5] / 10.0;
        step.pumpMask[0] = static_cast<uint16_t>(Get16(r + 3));
        step.pumpMask[1] = static_cast<uint16_t>(Get16(r + 6));
        step.pumpMask[2] = static_cast<uint16_t>(Get16(r + 8));
        break;
    case kCleanFlash: {
        step.flashInterval = r[2];
        uint32_t v = Get16(r + 3);
        step.flashFrequency = static_cast<uint8_t>(v & 0x0F);
        step.flashStrength = static_cast<uint16_t>(v >> 4);
        // A strength of 0 also reads back as 50, although the encoder stores 0 unchanged.
        if (step.flashStrength == 0 || step.flashStrength > 100)
            step.flashStrength = 50;
        step.inkStackHeight = Get32(r + 5);
        step.flashSeconds = r[9];
        break;
    }
    case kCleanDeviceDriver:
        step.outputMask = Get32(r + 2);
        break;
    default:
        break;
    }
}
