#pragma once
// Whole-file reading and writing. None of these says why it failed: null, empty text, an empty list
// or false means missing or unreadable, and the caller falls back to a default.
//
// "Text" readers and writers keep the bytes of the stored text formats: reading turns CR LF into LF
// (so LF and CR LF files read the same), writing turns every LF into CR LF. Binary ones keep bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/CriticalSection.h"
#include "platform/os/WideString.h"

// Buffer of exactly the file's size; length is set to the size once the file opened.
// Null for a missing, unreadable or empty file.
std::unique_ptr<char[]> ReadBinaryFile(const std::string& path, int32_t& length);
// Contents followed by one zero byte; null for a missing or empty file.
std::unique_ptr<char[]> ReadWholeFile(const std::string& path);
// Text with CR LF read as LF, in a zero-filled buffer of file size + 1; *length (when given) is the
// file's size in bytes. Null for a missing or empty file.
std::unique_ptr<char[]> ReadTextFileRaw(const std::string& path, int32_t* length = nullptr);
// The text (CR LF read as LF); empty when missing.
std::string ReadTextFile(const std::string& path);
// The text (CR LF read as LF); empty when missing, after a note to the debug output.
std::string ReadTemplateFile(const std::string& path);
// Rows of fields: the text is read in lines of at most 4999 characters (a longer line gives several
// rows) and each is split by SplitLine (mode false) or SplitFields (mode true).
std::vector<std::vector<std::string>> ReadDelimitedFile(const std::string& path, char separator, bool mode);

// Creates or replaces the file with the bytes.
bool WriteBinaryFile(const std::string& path, const void* data, int32_t length);
// Creates or replaces the file; every LF is written as CR LF.
bool WriteTextFile(const std::string& path, const char* data, int32_t length);
// Appends the text, every LF as CR LF; creates the file but not its folder.
bool AppendToFile(const std::string& path, const char* data, int32_t length);
// AppendToFile of the text while holding the section for the whole open, write and close.
bool AppendToFileLocked(const std::string& path, const std::string& text, CriticalSection* section);

// True when the path names an existing entry that is not a folder.
bool FileExists(const std::string& path);
bool FileExistsW(const WString& path);
// Size in bytes; 0 when missing.
int64_t GetFileLength(const CString& path);
int64_t GetFileLength(const std::string& path);

// Writes the bytes at the offset under an exclusive byte-range lock that other threads and other
// processes respect (a second writer waits). Creates a missing file (never truncates); a gap past
// the end reads as zeros. True when the bytes were written.
bool WriteFileLocked(const std::string& path, uint64_t offset, const void* data, int32_t length);

// Copies the source over the destination; false (and nothing created) when the source cannot be
// opened, false when the destination cannot be.
bool CopyFileBinary(const std::string& source, const std::string& destination);
