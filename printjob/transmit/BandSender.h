#pragma once
// The band sender of one board for one pass: announces the band, sends its frames in chunks while
// the board has room, resends from where the board's count stops, and for boards after the first
// sends the pass command. Runs on a thread of its own; RunBandSenders starts one per board and
// joins them.
#include <cstdint>
#include <vector>

#include "printjob/transmit/PrintCommandInfo.h"

class BandSendServices;
class Cwinpcap;

struct BandSendJob {
    uint8_t* records = nullptr;  // the board's first band frame record in the pass block
    double fireFactor = 0;
    int32_t bandIndex = 0;
    uint32_t frameTotal = 0;     // heads x columns: all records of the board in the block
    int32_t firstColumn = 0;
    uint32_t columns = 0;
    int32_t lastColumn = 0;
    int32_t heads = 0;           // the board's records per column in the block
};

// The thread body (m_busyFlags[boardIndex] is 1 while it runs, 0 when it ends).
void SendBandThread(BandSendServices& window, unsigned boardIndex, BandSendJob job, std::vector<Cwinpcap*>& boards,
                    std::vector<int32_t> headCounts, PRINTCMDINFO command);

// One sender per board (jobs[k] and commands[k] for board k), all joined before it returns.
void RunBandSenders(BandSendServices& window, const std::vector<BandSendJob>& jobs, std::vector<Cwinpcap*>& boards,
                    const std::vector<int32_t>& headCounts, const std::vector<PRINTCMDINFO>& commands);
