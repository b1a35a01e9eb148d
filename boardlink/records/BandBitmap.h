#pragma once
// Pictures the system draws itself become print data: a PRN buffer of an 84-byte header and, per
// picture row, four planes (Y, M, C, K) of 2-bit pixels. The pixel colour picks the plane and the
// alpha byte the drop size:
//   opaque white 0xFFFFFFFF: nothing;  opaque grey 0xFF808080: 3 in all four planes;
//   RGB FFFF00 plane 0, FF00FF plane 1, 00FFFF plane 2, 000000 plane 3, any other RGB nothing;
//   alpha FF: 3, EE: 2, DD: 1 in that plane; CC or BB: 3 in all planes; AA: 1 in all planes;
//   any other alpha: nothing.
#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <vector>

// ORs bit 7 - (n mod 8) of byte n / 8 when the flag is set (bit 0 is the top bit of byte 0).
void SetBufferBit(uint8_t* buffer, uint32_t n, bool flag);

// Bytes of one plane line of a picture `width` pixels wide: the 2-bit pixels rounded up to whole
// bytes, then up to a multiple of 8 bytes.
uint32_t PlaneLineBytes(uint32_t width);

// Sets the 2-bit values that `pixel` asks for at column x of a print row of four plane lines of
// `lineBytes` bytes each. Bits are only ever set.
void ApplyPixelToPlanes(uint8_t* row, uint32_t lineBytes, uint32_t x, platform::gfx::Argb pixel);

// The PRN buffer of a picture: header (the default header with width 4 x L, height, resolutions,
// bytes per channel line L) and the rows of the picture turned by 180 degrees: output row r comes
// from picture row H - 1 - r and output pixel x from picture column W - 1 - x.
std::vector<uint8_t> RenderPatternToPlanes(const platform::gfx::Bitmap& bitmap, int xResolution, int yResolution);
