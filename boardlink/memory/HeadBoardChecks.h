#pragma once
// Main-window checks over all boards that rest on the head-board tests: the head temperature
// against the target (suction-fan control) and the read of the boards' parameter-image blocks.
#include <cstdint>
#include <vector>

class CParamStore;
class CReadMIF;
class Cwinpcap;

// True when some head reports a temperature (not -100) and no reading of a reporting head, each
// read 30 more times, is above the target temperature of the settings.
bool IsHeadTemperatureBelowTarget(const std::vector<Cwinpcap*>& boards, CParamStore& store);

// The parameter-image blocks at 0x2000 and then 0x2300 of every board; 1 at once while printing.
uint8_t ReadBoardParameterImages(CReadMIF& reader, const std::vector<Cwinpcap*>& boards, bool printing);
