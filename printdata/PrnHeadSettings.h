#pragma once
// The head description of one print job, filled by the job routine (zero-initialised first) and
// lent to the engine from Open until Close. The head layout and the later stages read it.

#include <cstdint>
#include <map>

struct BandFrameSettings;
class RipDataQueue;
struct OverlayPatternList;

// Band split record built by the job routine: how a head's nozzle rows are split. Words the
// engine does not read are kept so the record keeps its shape.
struct BandSplit {
    uint32_t halfBandHeight = 0;     // 1
    uint32_t reserved1 = 0;          // 2 (0)
    uint32_t halfBandHeight2 = 0;    // 3: half band height used for the band height
    uint32_t rowGroupLines = 0;      // 4: L, lines per row group (4; 2 on the newer head board)
    uint32_t columnUnits = 0;        // 5: column units per head (2)
    uint32_t word6 = 0;              // 6 (1)
    uint32_t word7 = 0;              // 7 (L)
    uint32_t word8 = 0;              // 8 (2)
    uint32_t unread9 = 0;            // 9
    uint32_t halfBandHeight10 = 0;   // 10
    uint32_t nozzleRowsPerInch = 0;  // 11 (600)
};

struct PrnHeadSettings {
    uint32_t headBoardType = 0;   // 2 for the newer head board
    uint32_t bitsPerPixel = 0;    // 2
    uint32_t channels = 0;        // colour channels per head (4)
    int32_t headCount = 0;
    uint32_t xDpi = 0;
    uint32_t lineMapHeads = 0;
    uint32_t rowFactor = 0;       // low two bits, 0 counts as 1
    const double* leftSpacing = nullptr;   // inches per head, direction 0
    const double* rightSpacing = nullptr;  // inches per head, direction 1
    const double* rowOffsetsA = nullptr;   // dots per nozzle row (8 per head), direction 0
    const double* rowOffsetsB = nullptr;   // direction 1
    const int32_t* overlapRows = nullptr;  // channels per head
    const uint16_t* lineMap = nullptr;
    uint32_t firstGroupOverlap = 0;
    const double* overlapLeft = nullptr;   // percent per head
    const double* overlapRight = nullptr;
    uint32_t compensateColour = 0;
    uint32_t printerCount = 0;
    const uint8_t* inkSequence = nullptr;  // 8 per head: row within its half (0..3)
    const double* nozzleRowX = nullptr;    // 8 x positions in inches of one head's nozzle rows
    const OverlayPatternList* overlayPatterns = nullptr;  // 504-byte patterns, read by Open
    RipDataQueue* ripQueue = nullptr;                     // RIP line queue, read by Open
    const int32_t* headYOffsets = nullptr; // nozzle rows per head
    const char* programFolder = nullptr;   // set by Open
    const BandSplit* bandSplit = nullptr;
    uint8_t featherMode = 0;
    uint32_t nFlat = 0;                    // set by Open
    uint8_t stackedPattern = 0;
    uint32_t overlapType = 0;
    uint32_t cachePasses = 0;
    double dotScale = 0.0;
    uint32_t groupSize = 0;
    const uint8_t* fanHeads = nullptr;     // per head; non-zero swaps the two halves
    const BandFrameSettings* boardLayout = nullptr;
    int32_t continueWidthPixels = 0;
    uint32_t centre = 0;                   // 0 left, 1 centred, 2 right
    const std::map<int, int>* groupSpacingRows = nullptr;
};
