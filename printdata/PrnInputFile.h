#pragma once
// A PRN file opened for binary reading, shared with writers (a converter may still be growing it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class PrnInputFile {
public:
    PrnInputFile() = default;
    ~PrnInputFile();
    PrnInputFile(const PrnInputFile&) = delete;
    PrnInputFile& operator=(const PrnInputFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    // Closes and opens the same path again, so a file that was replaced or grew is seen afresh.
    bool Reopen();
    bool IsOpen() const { return file_ != nullptr; }

    bool Seek(uint64_t offset);
    uint64_t Tell() const;
    // Bytes read; fewer than asked at the end of the file or on an error.
    size_t Read(void* buffer, size_t bytes);
    bool AtEnd() const;
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};
