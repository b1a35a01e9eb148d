#pragma once
// One-line tests the job routine runs before a job and the status monitor every cycle.
#include <cstdint>
#include <vector>

class Cwinpcap;

// The paper-ready input blocks printing: the setting "m_paper_ready" is 1 and sensor 10 of the
// first board is active (its debounced state).
bool IsPaperReady(bool paperReadySetting, uint8_t firstBoardSensor10);
// Some used board reports "HB_crc_err" (Cwinpcap::IsHeadBoardCrcOk false).
bool AnyBoardHeadCrcError(const std::vector<Cwinpcap*>& boards);
