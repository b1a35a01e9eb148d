// Counts of the store's lists that the machine getters read.
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"
#include "common/ScopedLock.h"

size_t CParamStore::GetMaterialCount()
{
    ScopedLock guard(&lock_);
    return materials_.size();
}

bool CParamStore::AreAllBoardsConnected()
{
    ScopedLock guard(&lock_);
    for (Cwinpcap* link : boards_)
        if (link == nullptr || !link->IsConnected())
            return false;
    return true;
}
