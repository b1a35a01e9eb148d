#pragma once
// Texts of the board information log and of status messages on multi-board machines.
#include "platform/os/WideString.h"

#include <string>

// The software version number as "%04X": "FB1073".
std::string& BuildSoftwareVersionText(std::string& out);

// "(System<n>)" / "(系统<n>)" with n = board index + 1 when more than one board link is used and
// the index is 0 or more; otherwise empty.
CString& FormatSystemSuffix(CString& out, int boardIndex, int boardCount);
