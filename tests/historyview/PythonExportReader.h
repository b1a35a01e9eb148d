#pragma once
// Runs export_reader.py (python3, standard library only): the independent reader of the CSV and
// XLSX exports and the maker of the fixtures that must not come from our own code.
#include <json/json.h>

#include <string>

// The script's JSON for `mode` on `path`; null after a test failure when it could not run or its
// output did not parse. `scratch` is a file the output goes through.
Json::Value RunExportReader(const std::string& mode, const std::string& path, const std::string& scratch);
