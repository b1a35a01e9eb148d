#pragma once
// The process-wide screening threshold table (16 planes of 544 x 544 unsigned 16-bit thresholds,
// read modulo 544), the screen geometry every row and mask builder reads, and the threshold rows.
// Loading and freeing never overlap with the row builders (see the engine's threading rules).

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kThresholdPeriod = 544;
constexpr int kThresholdPlanes = 16;
constexpr size_t kThresholdPlaneValues = size_t{kThresholdPeriod} * kThresholdPeriod;

struct ScreenGeometry {
    uint8_t bitsPerPixel = 0;
    uint32_t bytesPerLine = 0;
    uint32_t widthPixels = 0;
};

// Sets the screen geometry and, when no table is loaded, loads it: from "Ui.dll" in folder (a
// folder ending with a separator) when that file exists, else from the built-in table. A file that
// is not a valid table leaves an all-zero table (every threshold 0) and the call returns false; so
// do later calls until FreeThresholdTable. True when a valid table is loaded.
bool LoadThresholdTable(uint8_t bitsPerPixel, uint32_t bytesPerLine, uint32_t widthPixels,
                        const std::string& folder);
// Same, with the stored table given as bytes instead of a file.
bool LoadThresholdTableFromBuffer(uint8_t bitsPerPixel, uint32_t bytesPerLine, uint32_t widthPixels,
                                  const uint8_t* data, size_t size);
void FreeThresholdTable();

bool IsThresholdTableLoaded();   // allocated (valid or all zero)
bool IsThresholdTableValid();    // loaded from a valid stored table
// Element p * 295,936 + r * 544 + x; null when not loaded.
const uint16_t* GetThresholdTable();
ScreenGeometry GetScreenGeometry();
// Threshold of a plane at a row and column, both taken modulo 544 (plane modulo 16). 0 when not loaded.
uint16_t ThresholdAt(int plane, int row, int column);

// Clears bytesPerLine bytes of out, then sets every pixel whose threshold is below level (all of them
// at 65535). Null when no table is loaded.
uint8_t* ThresholdRowBelow(uint16_t level, int32_t row, int32_t plane, uint8_t* out);
// Sets (without clearing first) every pixel whose threshold lies in lo..hi, wrapping when hi < lo.
uint8_t* ThresholdRowInRange(uint16_t lo, uint16_t hi, int32_t row, int32_t plane, uint8_t* out);

// The stored table compiled into the program (empty until the resource is linked in).
const uint8_t* BuiltInThresholdTableData(size_t* size);
