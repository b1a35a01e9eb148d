#pragma once
// Reading a PRN file's header into the own 84-byte layout, and the checks a job's header passes
// before the job is listed.
#include <cstdint>
#include <optional>
#include <string>

#include "common/PrnHeader.h"

// True when the first word is "VKDR", "DUZI", 0x5555 or "fyft" (unlike IsKnownPrnMagic, 0 is not
// one of them).
bool IsKnownPrnTag(const void* header);

// Reads and normalises the file's header: "VKDR" whole (84 bytes), "DUZI" and the legacy tags
// ("fyft", 0x5555, 0) from 48 bytes, deciphering where the first word is not a known tag. rawTag
// gets the file's first word as stored, headerSize 84 or 48. False (header unchanged) when the
// file cannot be opened or is shorter than 16 bytes, or the tag is none of the five.
bool ReadJobHeader(const std::string& path, PRN_HEADER& header, uint32_t* rawTag = nullptr,
                   uint32_t* headerSize = nullptr);
bool ReadPrnHeader(const std::string& path, PRN_HEADER& header);

// The header can be shown and printed: non-zero width, height, resolutions and channels (the
// job rows, the details panel and the preview divide by them).
bool IsHeaderUsable(const PRN_HEADER& header);

// What the printer offers for the resolution check.
struct PrinterResolution {
    double xPrintResolution = 0;  // P, dpi
    double encoderResolution = 0; // E
    int groupCount = 0;           // G
    bool is8C1G = false;
};

// A refusal: both texts of the message.
struct JobRefusal {
    std::string chinese;
    std::string english;
};

// Nothing when the job's resolutions suit the printer; otherwise the message to show. P or G of
// 0 and unusable headers are refused.
std::optional<JobRefusal> CheckJobResolution(const PRN_HEADER& header, const PrinterResolution& printer);
