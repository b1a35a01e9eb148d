#pragma once
// One board's command for one pass, handed by value from the pass loop to the band sender of the
// board and to the print pass thread. The first six values go into the fields "xdirection",
// "fireframecount", "xfrequency", "startpose", "FireNO_1_pass" and "firefrequency" of "开始打印".
#include <cstdint>

struct PRINTCMDINFO {
    int32_t xDirection = 0;      // the pass block's direction
    int32_t fireFrameCount = 0;  // heads on the receiving board
    int32_t xFrequency = 0;      // encoder dots per printed dot
    int32_t startPosition = 0;   // x start, encoder dots
    int32_t fireColumns = 0;     // last inked column - first inked column + 1
    int32_t fireFrequency = 0;
    double yStep = 0;            // mm for ordinary jobs (turned into pulses when sent), pulses for patterns
    int32_t yDirection = 1;
    int32_t boardIndex = 0;      // the board that receives the command
    int32_t bandIndex = 0;       // sent as pass_index
    int32_t passNumber = 0;      // pass number from 0
    int32_t passTotal = 0;
    double passHeight = 0;       // nozzle rows per pass step, the argument of the step factor

    PRINTCMDINFO() = default;
    PRINTCMDINFO(int32_t xDirection_, int32_t fireFrameCount_, int32_t xFrequency_, int32_t startPosition_,
                 int32_t fireColumns_, int32_t fireFrequency_, double yStep_, int32_t yDirection_,
                 int32_t boardIndex_, int32_t bandIndex_, int32_t passNumber_, int32_t passTotal_,
                 double passHeight_)
        : xDirection(xDirection_), fireFrameCount(fireFrameCount_), xFrequency(xFrequency_),
          startPosition(startPosition_), fireColumns(fireColumns_), fireFrequency(fireFrequency_), yStep(yStep_),
          yDirection(yDirection_), boardIndex(boardIndex_), bandIndex(bandIndex_), passNumber(passNumber_),
          passTotal(passTotal_), passHeight(passHeight_) {}
};
