/*
 * Hands out a copy of the material names under the lock.
 */
#include "boardlink/store/CParamStore.h"
#include "common/ScopedLock.h"

std::vector<std::string> CParamStore::GetMaterialNames()
{
    ScopedLock guard(&lock_);
    return materials_;
}
