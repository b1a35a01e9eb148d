#pragma once
// The 84-byte header of PRN raster files: the record, its default values and byte conversion.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "PRN headers are little-endian records read and written whole");

// First words of the accepted layouts, as little-endian 32-bit values of the bytes in file order.
constexpr uint32_t PrnMagicWord(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kPrnMagicVKDR = PrnMagicWord('V', 'K', 'D', 'R');
constexpr uint32_t kPrnMagicDUZI = PrnMagicWord('D', 'U', 'Z', 'I');
constexpr uint32_t kPrnMagicFyft = PrnMagicWord('f', 'y', 'f', 't');
constexpr uint32_t kPrnMagic5555 = 0x5555;

constexpr size_t kPrnHeaderSize = 84;

#pragma pack(push, 1)
struct PRN_HEADER {
    uint32_t magic;        // "VKDR" or "DUZI"
    uint32_t reserved4;    // written as 1
    uint32_t width;        // pixels per line
    uint32_t height;       // image rows
    uint32_t channels;     // channel lines per row
    uint32_t bitsPerPixel; // 2
    uint32_t xDpi;
    uint32_t yDpi;
    uint32_t reserved32;   // written as 0
    uint32_t bytesPerLine; // bytes of one channel line
    uint32_t reserved40;   // written as 0
    uint32_t reserved44;   // written as 1
    uint8_t reserved48[36];

    // The default header: "VKDR", 4 channels of 2 bits at 720 x 600 dpi, size fields zero.
    PRN_HEADER();

    // Explicit little-endian conversion from and to the 84 bytes of a file.
    static PRN_HEADER FromBytes(const uint8_t* bytes);
    void ToBytes(uint8_t* bytes) const;

    // Image size in mm: width / x resolution * 25.4 and height / y resolution * 25.4.
    double GetWidthMm() const;
    double GetLengthMm() const;
};
#pragma pack(pop)

static_assert(sizeof(PRN_HEADER) == kPrnHeaderSize);
static_assert(offsetof(PRN_HEADER, bytesPerLine) == 36);

// Little-endian word access for byte buffers.
inline uint32_t PrnLoadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PrnStoreLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// True for the first words that name an accepted layout: "VKDR", "fyft", 0x5555, "DUZI" or 0.
bool IsKnownPrnMagic(const void* firstWord);
