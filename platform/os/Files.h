#pragma once
// Whole files, appends, copies and writes under a byte-range lock. Bytes go through unchanged;
// line-end handling belongs to the callers that want it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// true when the path names an existing entry that is not a folder.
bool IsFile(const std::string& path);
// Size in bytes, or -1 when the path does not name a file.
int64_t FileSize(const std::string& path);

// Whole contents; false when the file cannot be opened or read.
bool ReadFile(const std::string& path, std::string& out);
// Creates or replaces the file with the bytes.
bool WriteFile(const std::string& path, const void* data, size_t length);
// Appends in one write (O_APPEND), creating the file but never its folder.
bool AppendFile(const std::string& path, const void* data, size_t length);
// Copies in 4096-byte pieces; the destination is opened (and replaced) only once the source opened.
bool CopyFile(const std::string& source, const std::string& destination);

// Writes the bytes at the offset while holding an exclusive lock on [offset, offset + length).
// The lock is an open-file-description lock, so it excludes other threads of this process as well
// as other processes; a second writer waits. Creates the file when missing (never truncates it);
// a gap past the end reads as zeros. Data is flushed to the disk before the lock is released.
bool WriteAtLocked(const std::string& path, uint64_t offset, const void* data, size_t length);

}  // namespace platform
