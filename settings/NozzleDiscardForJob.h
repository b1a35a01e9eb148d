#pragma once
// The nozzle discard table as the job routine takes it: read from "NozzleDis.json" at the start
// of each job, colours as narrow text.
#include <map>
#include <string>
#include <vector>

std::map<std::string, std::vector<int>> NozzleDiscardTableForJob(int headCount);
