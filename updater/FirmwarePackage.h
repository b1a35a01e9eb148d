#pragma once
// A firmware package (".dat"): byte 0 the package type, bytes 1-63 zero, the image from byte 64,
// written in 256-byte blocks. The type decides the flash area, its base address and which boards
// may take it.
#include <cstdint>
#include <string>

struct FirmwareTarget {
    uint32_t t = 0;        // area code
    uint32_t s = 0;        // sub-area
    uint32_t f = 0;        // flag
    uint32_t base = 0;
    bool extended = false;
    bool refused = false;  // a type 7 or 8 the board cannot take
    uint32_t Area() const { return t + s; }
    uint32_t StartOpcode() const { return 3 * Area() + 2 + f; }
    uint32_t WriteOpcode() const { return 3 * Area() + 1 + f; }
    uint32_t ReadOpcode() const { return 3 * Area() + 3 + f; }
};

struct FirmwareBoardTraits {
    bool motionVerE = false;
    bool upperFlashBank = false;
    bool headType98Or1118 = false;
    bool addressKind1 = false;
    int headCount = 0;
};

FirmwareTarget MapFirmwareType(uint8_t rawType, const FirmwareBoardTraits& board);

// False when the path carries a head-count tag ("1H", "2H", "4H", "8H") that the board's head
// count rules out; types 15, 16, 20 and 22 and areas other than 2 that are not extended are not
// checked.
bool HeadTagsMatch(uint8_t rawType, const FirmwareTarget& target, const std::string& path, int headCount);

// Address kind 1 boards take only areas 1 and 2; others refuse areas above 3 unless extended.
bool BoardKindAccepts(const FirmwareTarget& target, bool addressKind1);

// The package's header and size, checked before anything is sent or copied: bytes 1-63 zero, an
// image after the header, and every block's address inside the 24 bits of the command word.
bool FirmwareHeaderValid(const std::string& bytes, uint32_t base);
