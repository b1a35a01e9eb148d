#pragma once
// The printer-type and board tests that select variants of the job routine.
#include <vector>

class CParamStore;
class Cwinpcap;

// The printer type has "8C" but not "8C4G".
bool Is8ColorExcept4Group(CParamStore& store);
// The printer type has "_S0".
bool IsPrinterTypeS0(CParamStore& store);
// "m_wait_step_temp" of the settings reads 1.
bool IsWaitStepTemp(CParamStore& store);
// A waveform-upgradable board that is not small-core.
bool IsExtendedHeadType(Cwinpcap& board);
// Some board (in order, the first hit ends the walk) is of the extended head type.
bool AnyBoardExtendedHeadType(const std::vector<Cwinpcap*>& boards);
