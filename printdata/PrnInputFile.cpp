/*
 * Wraps a binary stdio stream that the object owns and closes. Without an open file, Seek fails,
 * Read returns 0 and AtEnd is true.
 */
#include "printdata/PrnInputFile.h"

PrnInputFile::~PrnInputFile() { Close(); }

bool PrnInputFile::Open(const std::string& path)
{
    Close();
    path_ = path;
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void PrnInputFile::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

// Close keeps path_, so the same file is opened again and reading restarts at offset 0.
bool PrnInputFile::Reopen()
{
    Close();
    file_ = std::fopen(path_.c_str(), "rb");
    return file_ != nullptr;
}

bool PrnInputFile::Seek(uint64_t offset)
{
    return file_ && fseeko(file_, off_t(offset), SEEK_SET) == 0;
}

uint64_t PrnInputFile::Tell() const
{
    if (!file_)
        return 0;
    const off_t pos = ftello(file_);
    return pos < 0 ? 0 : uint64_t(pos);
}

size_t PrnInputFile::Read(void* buffer, size_t bytes)
{
    return file_ ? std::fread(buffer, 1, bytes, file_) : 0;
}

bool PrnInputFile::AtEnd() const { return !file_ || std::feof(file_) != 0; }
