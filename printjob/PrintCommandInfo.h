#pragma once
// One board's command for one pass, handed by value from the pass loop to the print pass thread.
// The first six values are the fields of the same names in "开始打印".
#include <cstdint>

struct PRINTCMDINFO {
    int32_t xdirection = 0;
    int32_t fireframecount = 0;
    int32_t xfrequency = 0;
    int32_t startpose = 0;
    int32_t FireNO_1_pass = 0;
    int32_t firefrequency = 0;
    double feedStep = 0;      // divided by the step factor for the nozzle count when sent
    int32_t driveWord = 0;
    int32_t boardIndex = 0;   // the board that receives the command
    int32_t lastCommand = 0;  // last command of the job
    int32_t passNumber = 0;
    int32_t extra = 0;
    double nozzleCount = 0;
};
