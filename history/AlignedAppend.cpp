/*
 * Appends a fixed-size record, overwriting any cut tail.
 */
#include "history/AlignedAppend.h"

#include <cstdint>

#include "common/FileIO.h"
#include "common/ScopedLock.h"

bool WriteRecordAligned(const std::string& path, const void* record, size_t size, CriticalSection& fileLock)
{
    // AppendStamped already holds this lock, so it must be re-entrant.
    ScopedLock hold(&fileLock);
    const auto length = static_cast<uint64_t>(GetFileLength(path));
    // Length 40 with size 16 writes at 32.
    return WriteFileLocked(path, length - length % size, record, static_cast<int32_t>(size));
}
