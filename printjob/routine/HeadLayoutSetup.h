#pragma once
// The head layout half of the engine set-up: where every head of the job sits (y offsets with
// group overlaps, stacking and the interleaved arrangements), its x spacings and nozzle row
// offsets, its overlap rows, ink row order, data line map, sockets and board routing. The
// inputs are read from the store and the window once (ReadHeadLayoutInputs); the layout itself
// is worked out from them alone, so each rule can be checked against hand-computed records.
#include <cstdint>
#include <functional>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "printdata/PrnJobParams.h"

class JobRoutineServices;
class RipDataQueue;
struct JobContext;

struct HeadLayoutInputs {
    int modelHeads = 0;      // N
    int workHeads = 0;       // W
    int firstHead = 0;       // F
    int jobHeads = 0;        // J
    int headsPerGroup = 1;   // G
    int bandHeight = 800;    // B
    int scaledYDpi = 0;      // Y
    int xDpi = 0;            // X, the job header's
    bool pattern = false;
    bool patternUsesJobLayout = false;
    bool patternNoRowOffsets = false;
    bool patternInkByGroup = false;
    bool copyBidirOffsets = false;  // one-shot requests of calibration prints
    bool zeroRowOffsets = false;
    bool stacking = false;
    int groupCount = 1;
    unsigned colourCount = 4;
    double featherTypeIndex = 0;
    double groupSpacingOffset = 0;
    bool type8C4G = false, type8C1G = false, typeHd = false, eightSpChannels = false;
    bool newHeadBoard = false, fan8H4G = false, fan6H3G = false;
    bool systemFlag9Off = true;
    int continueWidthBytes = 0;
    int centre = 0;
    int pointType = 0;
    int totalHeadCount = 0;
    int nozzleColumns = 0;
    int compensateColour = 0;
    int printerCount = 0;
    int firstGroupOverlap = 0;
    double xPrintResolution = 0;  // P
    double xResolution = 0;       // encoder dpi
    std::vector<int> workFlags;   // per head of the model: 0 is off
    std::vector<CParamStore::HeadTableEntry> headTable;
    std::vector<int> boardHeadCounts;
    std::vector<uint16_t> boardBytes;
    std::vector<uint32_t> addressWords;
    const MarkRowList* markRows = nullptr;
    RipDataQueue* ripQueue = nullptr;

    std::function<double(int)> overlapT, overlapLeft, overlapRight;
    std::function<int(int)> groupOverlap;
    // Sets the store's group mode and returns its 128-byte head interleave table.
    std::function<std::vector<uint8_t>(unsigned mode)> interleaveTable;
    std::function<void(bool headOrder, double* right, double* left, int count)> grilleSpacing;
    std::function<std::vector<int32_t>(bool headOrder)> socketMap;
    enum class InkOrder { Plain, HeadOrder, Twice, ByGroup, ForGroup };
    std::function<void(InkOrder, int8_t* buffer, int heads, int first)> inkSequence;
    std::function<void(bool interleaved, double* a, double* b, int heads, std::vector<int32_t> working)> horCalibration;
    std::function<void(int code, const char* text)> log;
};

HeadLayoutInputs ReadHeadLayoutInputs(JobRoutineServices& services, JobContext& job);

// Fills the head settings, the band frame settings and the arrays of the job context; sets the
// job's arrangement flags, dot scale and the job parameters that belong to the layout.
void BuildHeadLayout(const HeadLayoutInputs& in, JobContext& job);

// The four line order tables and the fixed nozzle row x positions (row B).
extern const uint16_t kLineOrderT32a[32], kLineOrderT32b[32], kLineOrderT16a[16], kLineOrderT16b[16];
extern const double kNozzleRowB[8];
// Row A for the x print resolution and dot scale.
void NozzleRowA(double xPrintResolution, double dotScale, double out[8]);
