#pragma once
// Ink bar and check bar settings of the engine configuration: a 44-byte record, little-endian.

#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct InkBarSettings {
    int32_t one = 1;                  // always 1
    int32_t inkBarMode = 0;           // bit 0 left bar, bit 1 right bar
    float zero = 0.0f;
    float inkBarWidth = 0.0f;         // inches, all channels
    float inkBarOffset = 0.0f;        // inches between bar and image
    int32_t overlapFlag = 0;          // bars on every pass
    int32_t inkBarPercent = 0;        // 12, 25, 50, 75, 100 or 0
    float colourStripOffset = 0.0f;   // inches (0.2559055 with the colour-strip step switch on)
    float checkBarWidth = 0.0f;       // inches
    int32_t checkBarMode = 0;         // bit 0 left, bit 1 right
    float checkBarOffset = 0.0f;      // inches
};
#pragma pack(pop)

static_assert(sizeof(InkBarSettings) == 44);
static_assert(offsetof(InkBarSettings, inkBarPercent) == 24);
static_assert(offsetof(InkBarSettings, checkBarOffset) == 40);
static_assert(std::endian::native == std::endian::little, "the record is stored little-endian");
