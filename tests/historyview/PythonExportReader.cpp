/*
 * Delegates each read to a shared Python runner, adding a label with mode and path.
 */
#include "PythonExportReader.h"

#include "../history/PythonReader.h"

Json::Value RunExportReader(const std::string& mode, const std::string& path, const std::string& scratch) {
    return RunPythonJson("historyview/export_reader.py", {mode, path}, scratch,
                         "export_reader.py " + mode + " on " + path);
}
