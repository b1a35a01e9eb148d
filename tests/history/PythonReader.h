#pragma once
// Runs the suites' independent Python readers and checkers (python3), whose JSON output the tests
// compare with what our code wrote.
#include <json/json.h>

#include <string>
#include <vector>

// Runs tests/<script> with the arguments, its standard output going through the file `scratch`;
// the parsed JSON. Null after a test failure when python3 could not run, the script failed (`what`
// names the run in the message) or its output did not parse.
Json::Value RunPythonJson(const std::string& script, const std::vector<std::string>& arguments,
                          const std::string& scratch, const std::string& what);

// history_reader.py on a history file ("print", "clean", "warn" or "voltage"): an independent
// reader of the record layouts.
Json::Value ReadWithPython(const std::string& kind, const std::string& path, const std::string& scratch);
