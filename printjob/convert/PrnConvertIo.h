#pragma once
// Reading and writing for the converters: the read with retry of the job file (ReadPrnData), the
// plain header read, and the output file that one converter at a time may write.
#include "printjob/convert/PrnConverterRun.h"
#include "printjob/convert/PrnConvertSource.h"

#include <cstdint>
#include <cstdio>
#include <string>

class PrnInputFile;

// Reads `count` bytes at the file's position. When fewer came, the file is closed and reopened
// (logged with code 19876; "PRN文件打开失败！" when it cannot be), and after 100 ms the same bytes
// are read again from the same position; every 100th retry shows "PRN文件发生错误,...". It retries
// until all bytes came (true) or the converter is to stop (false: the cancel request, the end of
// printing or the job's stop request).
bool ReadPrnData(PrnConverterRun& run, PrnInputFile& file, uint8_t* destination, uint64_t count);

// Buffers are sized from the header only once the file holds `rows` whole rows. A file still being
// written (the RIP cache) is given time to grow; one that stays shorter (50 looks, 100 ms apart,
// without growing) has a damaged size field: refused with HeaderNotReadable before gigabytes are
// allocated for it. Stopped when the converter is to stop meanwhile.
PrnConvertResult AwaitSourceRows(PrnConverterRun& run, const std::string& path, const PrnSourceHeader& header,
                                 uint64_t rows);

// Opens the job file and reads its header with ReadPrnData (the converters that read through it),
// then awaits its first row (AwaitSourceRows). On success the file stands at the data start.
PrnConvertResult OpenPrnSource(PrnConverterRun& run, const std::string& path, PrnInputFile& file,
                               PrnSourceHeader& header);

// The right to write an output path: one converter of the process at a time.
class PrnOutputClaim {
public:
    PrnOutputClaim() = default;
    ~PrnOutputClaim() { Release(); }
    PrnOutputClaim(const PrnOutputClaim&) = delete;
    PrnOutputClaim& operator=(const PrnOutputClaim&) = delete;

    // False when another converter holds the path.
    bool Take(const std::string& path);
    void Release();

private:
    std::string path_;
};

// An output file of a file converter: created (or replaced) for writing, while readers may read it
// as it grows. Only one converter of the process writes a path at a time; a second gets OutputBusy.
// Writes are unbuffered, so a reader sees every row as soon as it is written.
class PrnOutputFile {
public:
    PrnOutputFile() = default;
    ~PrnOutputFile();
    PrnOutputFile(const PrnOutputFile&) = delete;
    PrnOutputFile& operator=(const PrnOutputFile&) = delete;

    PrnConvertFailure Create(const std::string& path);
    bool Write(const void* data, size_t bytes);
    // Closes and lets go of the path; false when the last bytes could not be written.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    PrnOutputClaim claim_;
};
