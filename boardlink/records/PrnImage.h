#pragma once
// A print picture held by the main window (the job label and the print job's other pictures):
// the whole PRN buffer and the row geometry read from its header.
#include <cstdint>
#include <vector>

struct PrnImage {
    uint8_t present = 0;           // 0: no picture
    uint8_t mirror = 0;            // set by the owner
    int32_t bytesPerLine = 0;      // bytes of one channel line
    int32_t width = 0;             // dots
    int32_t height = 0;            // rows
    std::vector<uint8_t> buffer;   // the whole PRN buffer, header included
    const uint8_t* data = nullptr; // buffer + 84: the rows
};

// Frees the buffer the record held and takes the new one: its header (deciphered in a copy when
// needed) gives bytes per line, width and height; data points after the header and the record
// becomes present. The mirror flag is kept. A buffer shorter than a header is refused (false) and
// leaves the record as it was.
bool AttachPrnBuffer(PrnImage& record, std::vector<uint8_t> buffer);
