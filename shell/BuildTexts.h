#pragma once
// The build texts of the About page.
#include <string>

// "%d%02d%02d-hhmmss" from compiler date ("Mmm dd yyyy") and time ("hh:mm:ss") texts.
std::string BuildDateText(const char* date, const char* time);
// This build's stamp.
std::string GetBuildDateText();
// The software version number as "%04X".
std::string GetSoftwareVersionText();
