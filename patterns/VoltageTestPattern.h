#pragma once
// Voltage test: a fixed test image read from "voltage1.bin" / "voltage2.bin" (records of one plane
// row of 8448 dots, 2112 bytes, four records a printed row, 3200 a head) laid as raw rows over a
// canvas that carries the caption and a label per head. 1 unit is 1 pixel.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boardlink/records/CDrawCanvas.h"

constexpr int kVoltageRecordBytes = 2112;
constexpr int kVoltageRecords = 25600;  // record indices wrap here
constexpr int kVoltageWidth = 8448;     // pixels of one group

struct VoltageTestShape {
    int heads = 1;          // H
    int groups = 1;         // G
    int headsPerGroup = 1;  // P
    int firstHead = 0;
    bool stacked = false;   // several head groups
    std::function<double(int)> overlapT;
};

// "voltage1.bin" for VSD1 and (test buttons) VSD5 or (adjust buttons) VSD4, else "voltage2.bin".
std::string VoltageFileName(const std::string& vsdName, bool adjust);

// Why the file or the head set-up cannot be printed (empty: it can). Names the file.
std::string VoltageFileProblem(size_t fileBytes);
std::string VoltageShapeProblem(const VoltageTestShape& shape, int testIndex);

// The raw rows: H x 800 x 4 rows of G x 2112 bytes (three groups: 2112, only the test's group).
std::vector<uint8_t> LoadVoltageTestRows(const std::vector<uint8_t>& file, const VoltageTestShape& shape);
std::vector<uint8_t> LoadVoltageTestRowsThreeGroups(const std::vector<uint8_t>& file, const VoltageTestShape& shape,
                                                    int testIndex);

void DrawVoltageHeadLabels(CDrawCanvas& canvas, int heads, int bandHeight, int groups);
void DrawVoltageHeadLabelsThreeGroups(CDrawCanvas& canvas, int heads, int bandHeight, int first, int step);

// The canvas bitmap and the raw rows; false (nothing drawn) when the height leaves no row.
bool BuildVoltageTestPattern(CDrawCanvas& canvas, const std::vector<uint8_t>& file, const VoltageTestShape& shape,
                             int testIndex, std::vector<uint8_t>& rawRows);
