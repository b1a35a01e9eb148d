// Small accessors of the job routine, the status monitor and the dialogs.
#include "boardlink/store/CParamStore.h"

#include "common/ScopedLock.h"

std::map<std::string, std::vector<double>> CParamStore::GetVsdMap()
{
    ScopedLock guard(&lock_);
    return vsdByName_;
}

bool CParamStore::GetFullFlag()
{
    CountHeads();
    return true;
}

std::vector<int32_t> CParamStore::GetDataSocketMapInHeadOrder()
{
    ScopedLock guard(&lock_);  // the order table is refilled by every caller
    const std::vector<int32_t> map = GetDataSocketMap();
    const uint8_t* order = GetHeadInterleaveTable();
    std::vector<int32_t> out(map.size());
    for (size_t i = 0; i < map.size(); ++i) {
        const size_t from = i < size_t(kHeadTableSize) ? order[i] : i;
        out[i] = from < map.size() ? map[from] : map[i];
    }
    return out;
}

double CParamStore::Get30MmInXDots() { return 30.0 / 25.4 * GetXResolution(); }
