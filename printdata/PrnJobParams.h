#pragma once
// What to print and how to place it: filled by the job routine, lent to the engine from Open to
// Close; the engine writes back the geometry.
#include "printdata/PrnGeometry.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct PrnLabel;
using MarkRowList = std::vector<std::vector<uint8_t>>;

struct PrnJobParams {
    double copiesX = 0;    // copies across; a fraction cuts the last copy
    double copiesY = 0;    // copies along
    double gapX = 0;       // mm between copies across
    double gapY = 0;       // mm between copies along
    double cropLeft = 0;   // crop window in mm; width or length 0 (or less) means no crop
    double cropWidth = 0;
    double cropTop = 0;
    double cropLength = 0;
    PrnGeometry geometry;  // written at Open
    uint32_t cropLeftDots = 0; // written by the band reader
    uint32_t mirrorX = 0;
    uint32_t nFlat = 0;
    uint8_t interleaveHeads = 0;
    uint8_t twoPassFourGroup = 0;
    uint8_t headStacking = 0;
    uint8_t patternStacked = 0;
    uint32_t overlapType = 0;
    uint32_t centreOverlap = 0;
    uint32_t pointType = 0;
    uint32_t headsPerGroup = 0;
    const MarkRowList* markRows = nullptr;
    uint32_t headCount = 0;
    int32_t firstGroupOverlap = 0;
    uint8_t patternPrint = 0;
    uint8_t noCopyCache = 0;
    uint8_t eightColourOneGroup = 0;
    int32_t yDpiRatio = 0;
    uint32_t twoPassMode = 0;
    uint8_t continuePrint = 0;
    uint8_t shufflePasses = 0;
    uint32_t nozzleColumns = 0;
    uint8_t threeHeadSixColour = 0;
    const PrnLabel* jobLabel = nullptr;
    PrnLabel* colourStripLabel = nullptr;
    const PrnLabel* twoPassBlackLabel = nullptr;
    std::vector<int32_t> colourIndex;
    // Set by the pass loop after the engine has started; read by the engine thread.
    std::atomic<const PrnLabel*> stepLabel{nullptr};
    // Set by the pass loop while the step label is still to come: the passes after the first wait
    // for it, so that none is composed without its mark.
    std::atomic<bool> stepLabelPending{false};
    uint8_t colourStripOn = 0;
    std::atomic<int32_t>* rowCounter = nullptr;
    uint32_t threadCount = 0;
    double labelLengthMm = 0;
    uint8_t typeI3200 = 0;
    // Written by the job routine's thread, read by the engine's threads.
    std::atomic<uint8_t> stopFlag{0};
    const char* prnPath = nullptr;
    // How long the engine waits for memory for its pass blocks before it gives the job up.
    int blockWaitMs = 30000;
};
