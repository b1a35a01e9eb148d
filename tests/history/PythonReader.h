#pragma once
// Runs history_reader.py (python3) on a history file: an independent reader of the record layouts.
#include <json/json.h>

#include <string>

// The reader's JSON for the file ("print", "clean", "warn" or "voltage"); null after a test
// failure when the reader could not run or its output did not parse. `scratch` is a file the
// output goes through.
Json::Value ReadWithPython(const std::string& kind, const std::string& path, const std::string& scratch);
