#pragma once
// The "wat" folder beside the program, where a loaded package's waveform files are unpacked.
#include <string>
#include <vector>

#include "waveform/WatPackage.h"

// GetExeDir() + "wat" (no trailing slash: a "wat" that is a link is removed as a link).
std::string GetWatFolder();

// Empties the folder (a link in its place is removed, never followed), makes it again and writes
// every named entry into it. `paths` gets one path per entry ("" for an entry without a name).
// False when the folder cannot be made or a file cannot be written.
bool UnpackWatEntries(const WatPackage& package, const std::string& folder, std::vector<std::string>& paths);
