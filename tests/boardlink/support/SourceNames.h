#pragma once
// Message and field names that the program's sources pass to the codec and the board link, found
// by scanning the source tree for the calls that take them.
#include <string>
#include <vector>

struct SourceName {
    std::string message; // empty when the call does not name the message
    std::string key;     // empty for a message-only use
    bool prefix = false; // the key is the start of a composed name ("Sensor" + i)
    std::string where;   // file and call, for the failure message
};

std::vector<SourceName> ScanSourceNames(const std::string& root);
