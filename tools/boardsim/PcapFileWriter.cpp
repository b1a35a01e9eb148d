/*
 * Writes Ethernet frames to a pcap file as they come, each behind a 16-byte record header with its
 * time and length. A successful Open has to come first, since Write drops its frame while no file
 * is open. Open, Write and Close hold one mutex, so records from several threads do not mix.
 */
#include "tools/boardsim/PcapFileWriter.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {

// Shifts fix the byte order whatever the host: 0xA1B2C3D4 goes out as D4 C3 B2 A1, from which a
// reader tells that the file is little-endian.
void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

} // namespace

PcapFileWriter::~PcapFileWriter()
{
    Close();
}

bool PcapFileWriter::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return false;
    uint8_t h[24];
    PutLe32(h, 0xA1B2C3D4u); // microsecond time stamps, written little-endian
    PutLe16(h + 4, 2);
    PutLe16(h + 6, 4);
    PutLe32(h + 8, 0);       // GMT offset
    PutLe32(h + 12, 0);      // accuracy
    PutLe32(h + 16, 65535);  // snapshot length
    PutLe32(h + 20, 1);      // Ethernet
    std::fwrite(h, 1, sizeof h, file_);
    // Flushed here and after each record, so what is written so far can be read while the
    // simulator still runs.
    std::fflush(file_);
    return true;
}

void PcapFileWriter::Write(const uint8_t* frame, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    uint8_t r[16];
    // 2500000 us is stored as 2 s and 500000 us.
    PutLe32(r, uint32_t(us / 1000000));
    PutLe32(r + 4, uint32_t(us % 1000000));
    PutLe32(r + 8, uint32_t(length));
    PutLe32(r + 12, uint32_t(length));
    std::fwrite(r, 1, sizeof r, file_);
    std::fwrite(frame, 1, length, file_);
    std::fflush(file_);
}

void PcapFileWriter::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) {
        std::fclose(file_);
        // Cleared so that the destructor's Close after an explicit one does nothing.
        file_ = nullptr;
    }
}

std::string PcapFileWriter::EnvironmentPath(const std::string& kind, uint8_t boardByte)
{
    const char* dir = std::getenv("BOARDSIM_PCAP_DIR");
    if (!dir || !*dir)
        return {};
    // Shared by all kinds and boards of the process, and atomic so that writers set up on
    // different threads get different names.
    static std::atomic<int> instance{0};
    return std::string(dir) + "/" + kind + "-" + std::to_string(getpid()) + "-" + std::to_string(instance++) +
           "-board" + std::to_string(boardByte) + ".pcap";
}
