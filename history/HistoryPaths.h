#pragma once
// Where the history files live: temp/PrintHistory/ under the data root. (The parameter-change
// history path belongs to the settings write-back: GetParamChangeHistoryDir.)
#include <string>

inline constexpr const char kPrintHistoryFileName[] = "PrintHistory";

// GetSystemDrive() + "temp/PrintHistory/".
std::string GetPrintHistoryFolder();
// The folder + the file name, e.g. "PrintHistory".
std::string GetHistoryFilePath(const std::string& fileName);

std::string GetCleanHistoryPath();
std::string GetWarnHistoryPath();
std::string GetVoltageChangeHistoryPath();
