#include "printdata/BandWorkers.h"

#include <algorithm>

int ChooseBandWorkers(int allowed, int framedHeads, unsigned cores)
{
    const int cap = allowed > 0 ? allowed : 4;
    const int machine = cores > 0 ? static_cast<int>(std::min(cores, 1024u)) : 4;
    const int wanted = std::max(2, (std::max(framedHeads, 1) + 3) / 4);
    return std::max(1, std::min({wanted, cap, machine}));
}
