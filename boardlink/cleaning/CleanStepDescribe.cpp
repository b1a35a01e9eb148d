/*
 * Builds the one-line display text of a cleaning step in the current language. The step's type
 * code, not its name, selects the wording, and nothing in the step is changed. Carriage distances
 * and speeds are converted from pulses to millimetres, while other moves are shown in raw pulses.
 */
#include <cstdio>

#include "boardlink/cleaning/CleanStep.h"
#include "common/LangText.h"

namespace {

// The index is the bit number in the output mask, so the order must not change. Bits 30 and 31
// have no name and are left out of the text.
constexpr const char* kOutputNames[30] = {
    "J20.1",  "J20.2",  "J20.3",  "J20.4",  "J21.1",  "J21.2",  "J21.3",  "J21.4",
    "J110.1", "J110.2", "J156.1", "J156.2", "J156.3", "J156.4", "J157.1", "J157.2",
    "J157.3", "J157.4", "J158.1", "J158.2", "J159.1", "J159.2", "J159.3", "J159.4",
    "J160.1", "J160.2", "J160.3", "J160.4", "J161.1", "J161.2",
};

std::string Num(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Prints six significant digits without trailing zeros: 2.50 shows as 2.5, and 1234567 pulses as
// 1.23457e+06.
std::string G(double value) { return Num("%g", value); }

}  // namespace

std::string CleanStep::Describe(int pumpCount) const
{
    const bool en = g_englishMode.load();
    switch (stepType) {
    case kCleanSleep:
        return en ? "Duration:" + G(sleepSeconds) + "Second" : "持续时间: " + G(sleepSeconds) + "秒钟";
    case kCleanXOrigin:
    case kCleanM5Origin:
    case kCleanZOrigin:
        return GetCleanStepName(stepType);
    case kCleanXMoveLeft:
    case kCleanXMoveRight: {
        // Pulses per millimetre: at 720 dpi this is about 28.35, so 7200 pulses show as 254.00 mm.
        // The resolution is not part of the board record, so a decoded step shows correct
        // distances only if its resolution matches the machine's.
        const double perMm = xResolution / 25.4;
        const std::string mm = Num("%.02f", moveDistance / perMm);
        const std::string speed = Num("%.02f", moveSpeed / perMm);
        return en ? "Distance:" + mm + ", Speed: " + speed : "距离(毫米): " + mm + ", 速度(毫米/秒): " + speed;
    }
    case kCleanM4MoveUp:
        return en ? "Plus:" + G(moveDistance) + ", Speed: " + G(moveSpeed)
                  : "脉冲: " + G(moveDistance) + ", 速度: " + G(moveSpeed);
    case kCleanM5MoveUp:
    case kCleanZMoveUp:
    // Code 10 has no type name, yet its distance is shown like that of the other plain moves.
    case 10:
    case kCleanS2MoveUp:
    case kCleanM5MoveDown:
        return G(moveDistance);
    case kCleanSuckInk: {
        std::string text;
        // Pumps are numbered from 1 in the text but from 0 in the mask: pump 17 is bit 16, which
        // is bit 0 of word 1. The limit of 64 keeps the index within the four mask words whatever
        // count is passed.
        for (int i = 1; i <= pumpCount && i <= 64; ++i) {
            const int bit = i - 1;
            const bool open = (pumpMask[bit / 16] >> (bit % 16)) & 1;
            char pump[48];
            std::snprintf(pump, sizeof pump, en ? "Ink absorption pump%d" : "吸墨泵%d", i);
            text += pump;
            text += en ? (open ? "Open" : "Close") : (open ? "开" : "关");
            text += ",";
        }
        text += en ? "Ink absorption" + G(suctionSeconds) + "Second" : " 吸墨" + G(suctionSeconds) + "秒钟";
        return text;
    }
    case kCleanFlash:
        if (en)
            return "Flash spray time:" + G(flashSeconds) + "Second," + "Flash spray frequency:" +
                   G(flashFrequency) + "K," + "Flash spray strength:" + G(flashStrength) + "%," +
                   "Z height:" + G(inkStackHeight);
        return "闪喷时间:" + G(flashSeconds) + "秒钟," + "频率:" + G(flashFrequency) + "K," + "强度:" +
               G(flashStrength) + "%," + "墨栈高度:" + G(inkStackHeight);
    case kCleanDeviceDriver: {
        std::string text;
        for (int i = 0; i < 30; ++i)
            if ((outputMask >> i) & 1u)
                text += std::string(kOutputNames[i]) + ",";
        return text;
    }
    default:
        return std::string();
    }
}
