#pragma once
// The pass count of a job as the job list and the details panel show it.
#include "boardlink/records/TaskInfo.h"

#include <string>

// What the pass count needs of the parameter store.
struct PassNumberSettings {
    unsigned groupCount = 1;         // head groups
    unsigned xPrintResolution = 720; // dpi
    unsigned colorCount = 4;
    bool is6C = false;               // a 6C printer type
};

// Writes the pass count as "%d" into `out` and returns it. With three head groups the text is
// passes x (pass choice + 1), otherwise passes + pass choice. Callers show "3" for pass choice 8.
std::string& FormatPassNumber(const TaskInfo& job, const PassNumberSettings& settings, std::string& out);
