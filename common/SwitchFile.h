#pragma once
// The switch file: GetSystemDrive() + "temp/config", one line of entries each followed by '$'
// (label switches, label texts, size correction, mirror, splicing compensation, feathering).

#include <string>

std::string SystemConfigFilePath();

// Integer (leading digits) of entry n; 0 for text, a missing file or fewer than n + 1 entries.
int ReadSystemConfigFlag(int n);
bool IsSystemConfigFlagOff(int n);
bool IsSystemConfigFlag9Off();
