#pragma once
// Writes a fixed-size record at the file's length rounded down to whole records, under the
// locked writer (which creates a missing file). `fileLock` is held from taking the length to the
// end of the write.
#include <cstddef>
#include <string>

class CriticalSection;

bool WriteRecordAligned(const std::string& path, const void* record, size_t size, CriticalSection& fileLock);
