#pragma once
// Left-right mirror of a line of 2-bit pixels: bytes swap ends and each byte has its four pixels
// reversed.
#include <cstddef>
#include <cstdint>

void MirrorLine2Bit(uint8_t* line, size_t bytes);
