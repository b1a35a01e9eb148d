#pragma once
// The pass half of the engine set-up: pass count, passes per group, the interleave mode nFlat,
// the feather mode and strength, the firing resolution D and the x factor, with the resolution
// checks that refuse a job the heads cannot print. The inputs are read once (ReadPassInputs);
// the rules work on them alone and write the engine records of the job context.
#include <cstdint>
#include <string>

#include "printjob/routine/JobMessages.h"

class JobRoutineServices;
struct JobContext;

struct PassInputs {
    bool pattern = false;
    int X = 0;                  // the job header's x dpi
    int Y = 0;                  // scaled y dpi
    int J = 0;                  // heads of the job
    int G = 1;                  // heads per group
    int groupCount = 1;
    unsigned colourCount = 4;
    int modelHeads = 0;
    double xPrintResolution = 0;  // XP
    double xResolution = 0;       // encoder dpi
    int prnXDpi = 0;              // the PRN's x dpi (the queue header's when the queue holds lines)
    int patternXDpi = 0;
    bool stacking = false;
    int featherType = 0;          // 0: feather off
    int featherTypeIndex = 0;
    bool type12C = false;
    int jobMode = 1;              // the task's job mode, 1 without a task
    bool passDisplay = false;
    int taskPasses = 1;           // the task's pass choice + 1
    double featherFile = -1.0;    // "featherlevel.txt", -1 when unreadable
    double featherSetting = 0;    // the store's feather width
    double taskFeather = 0;       // the task's own strength, 0 for none
    int yDpiHeader = 0;           // the header's y dpi (status line)
    int passIndex = 0;            // the task's pass choice (status line)
    bool english = false;
};

struct PassDecision {
    const JobMessage* refusal = nullptr;
    bool logResolution = false;   // code 5133 goes with the refusal
    int r = 0;                    // Y / 600
    unsigned q = 0;               // X / D
    unsigned D = 0;
    unsigned passesPerGroup = 1;
    double featherPercent = 0;
    std::string statusText;
};

PassInputs ReadPassInputs(JobRoutineServices& services, JobContext& job);
// Applies the pass, feather and resolution rules to the job's records (the head layout is set
// up before). A refusal leaves the message in the decision.
PassDecision DecidePasses(const PassInputs& in, JobContext& job);
// "featherlevel.txt" in the folder as a decimal number; -1 when it cannot be read.
double ReadFeatherLevel(const std::string& folder);
// Copies along y replay a cache of the first copy's lines: none when it would hold more than the
// print cache limit (decided only once the boards' configuration is read), with a point type,
// or with at most one copy along.
void DecideCopyCache(JobContext& job, bool configUnread);
// Bytes the copy cache holds for copies along y: one copy's assembled lines, copies across and
// the gaps between them included.
uint64_t CopyCacheBytes(const JobContext& job);
