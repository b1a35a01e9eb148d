#pragma once
// How far each pass advances (in nozzle rows at 600 per inch) and how many passes a job needs.
#include <cstdint>

struct PassGeometryInput {
    int usableRows = 0;       // a: usable nozzle rows of the head layout
    int subPasses = 1;        // P
    double featherPercent = 0;
    int featherMode = 0;      // 0..3
    int heads = 1;
    int yFactor = 1;
    bool nFlat = false;
    int groupSize = 1;
    bool eightColourOneGroup = false;
    bool patternPrint = false;
    int arrayHeight = 0;      // head layout's array height
    int64_t rows = 0;         // y rows of the job (image rows x copies + gaps + label)
    bool continuePrint = false; // continued printing allowed (no interleaved heads, no two-pass four-group)
    int firstGroupSpan = 0;
};

struct PassGeometry {
    int step = 0;
    int rest = 0;
    int usableRows = 0;
    int segments = 0;
    int phaseGroups = 1;
    int jobRows = 0;
    int imageEnd = 0;
    int passTotal = 0;
    int lastPass = 0;
    int lastPassRows = 0;
};

// False when the set-up gives no positive step.
bool ComputePassGeometry(const PassGeometryInput& in, PassGeometry& out);
