/*
 * Builds the paths by plain concatenation onto GetSystemDrive(), adding no separator after it, and
 * neither creates a folder nor checks that a file exists.
 */
#include "history/HistoryPaths.h"

#include "common/Paths.h"

std::string GetPrintHistoryFolder() { return GetSystemDrive() + "temp/PrintHistory/"; }

std::string GetHistoryFilePath(const std::string& fileName) { return GetPrintHistoryFolder() + fileName; }

std::string GetCleanHistoryPath() { return GetHistoryFilePath("CleanHistory"); }

std::string GetWarnHistoryPath() { return GetHistoryFilePath("WarnHistory"); }

std::string GetVoltageChangeHistoryPath() { return GetHistoryFilePath("VoltagChangeHistory"); }
