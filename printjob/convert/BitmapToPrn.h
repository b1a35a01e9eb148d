#pragma once
// Pictures the program draws become PRN data through one colour code (ApplyPixelToPlanes): the
// pixel's RGB picks the plane Y, M, C or K and its alpha the drop size. The picture is turned by
// half a turn: output row 0 is the picture's bottom row, output column j its column w - 1 - j.
// Planes are lines of L = ((2w + 7) / 8 + 7) / 8 x 8 bytes, four per row.
//
// BitmapToPrnBuffer is the memory form (RenderPatternToPlanes): its header's width is 4 x L, the
// capacity of a plane line. ConvertBmpToPrn is the file form: its header's width is the picture's
// width w; it reads a BMP file's rows in file order, which is bottom row first.
#include "platform/gfx/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> BitmapToPrnBuffer(const platform::gfx::Bitmap& picture, int xResolution, int yResolution);

// The PRN file (84-byte header, then the rows) of a BMP file held in memory. Only the form the
// program writes is taken: "BM", a 40-byte information header, 32 bits per pixel without
// compression, a positive width and height (rows bottom-up), the pixels right after the headers,
// and every row present. False for anything else.
bool BmpToPrnBytes(const uint8_t* bmp, size_t size, int xResolution, int yResolution, std::vector<uint8_t>& prn);

// Converts the BMP file `fileName` beside the program into the file of the same name with ".prn"
// added ("test.bmp" gives "test.bmp.prn"), then deletes the BMP. The PRN file is written under a
// temporary name and renamed when whole; the BMP goes only after that. False, with the BMP kept and
// no PRN file written, when the BMP cannot be read or is of another form, or the PRN file cannot
// be written.
bool ConvertBmpToPrn(const std::string& fileName, int xResolution, int yResolution);
