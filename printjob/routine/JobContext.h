#pragma once
// The state of one print job, handed from phase to phase of the job routine. It owns the three
// engine records and everything they point to; the engine borrows them from Open until the job
// is closed. Members go in reverse order: the engine job first (its reader thread stops before
// the records it reads are freed), then the records, then the guards (the step pattern flag
// written false, then the drive words reset).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/FlagGuard.h"
#include "printdata/BandFrameSettings.h"
#include "printdata/PrnEngine.h"
#include "printdata/PrnHeadSettings.h"
#include "printdata/PrnJobParams.h"
#include "printjob/transmit/PrintBusyGuard.h"
#include "printjob/convert/PrnConvertPhase.h"

struct TaskInfo;

struct JobContext {
    // --- guards (created by phase 1 step 11 and phase 2 step 3)
    std::optional<BoardDriveReset> driveGuard;
    std::optional<FlagGuard> stepPatternGuard;

    // --- job state of the phases
    TaskInfo* task = nullptr;
    bool pattern = false;
    std::string jobPath;
    std::string tempFolder;
    uint64_t printCacheLimit = 0;
    uint64_t dataBytes = 0;
    int xStartDots = 0;
    int terminalDots = 0;
    int materialWidthDots = 0;
    int printSpeedHz = 0;
    int vsdValue = 0;
    std::string vsdName;
    int twoWayAdjust = 0;
    double passCount = 0;
    double featherWidth = 0;
    double passLimit = 0;
    int encoderStep = 0;
    int encoderDpi = 0;
    double dotScale = 1.0;
    int prnYDpi = 0;
    int yFactorIn = 0;
    int yFactorOut = 0;
    uint64_t* inkCounter = nullptr;
    std::vector<int> workHeads;                // per head: 1 prints
    std::vector<int32_t> discardRowsY, discardRowsM, discardRowsC, discardRowsK;
    const int32_t* discardRows[4] = {};
    bool interleaveHeads = false;
    bool twoPassFourGroup = false;
    bool stacking = false;
    bool featherOn = false;
    unsigned groupMode = 0;

    // --- what the engine borrows
    std::vector<int32_t> headYOffsets;
    std::vector<double> leftSpacing, rightSpacing;
    std::vector<double> rowOffsetsA, rowOffsetsB;
    std::vector<int32_t> overlapRows;
    std::vector<double> overlapLeft, overlapRight;
    std::vector<uint8_t> inkSequence;
    std::vector<uint16_t> lineOrder, lineMap;
    std::vector<int32_t> socketMap;
    std::vector<uint8_t> fanFlags;
    std::map<int, int> groupSpacingRows;
    std::vector<uint8_t> interleaveTable;
    std::vector<double> nozzleRowX;
    BandSplit bandSplit;
    BandFrameSettings frames;
    std::string programFolder;
    PrnHeadSettings heads{};
    PrnJobParams job;
    PrnEngine engine;

    // --- the conversion: its records outlive the engine job that reads what it wrote
    PrnConvertJobState convert;
    std::unique_ptr<PrnConverterRun> converter;

    // --- the opened job: closed when dropped, before anything above goes
    std::unique_ptr<PrnEngineJob> engineJob;
};
