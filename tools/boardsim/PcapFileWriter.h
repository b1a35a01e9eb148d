#pragma once
// Writes frames to a classic pcap file (Ethernet link type) that tshark and friends read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class PcapFileWriter {
public:
    PcapFileWriter() = default;
    ~PcapFileWriter();
    PcapFileWriter(const PcapFileWriter&) = delete;
    PcapFileWriter& operator=(const PcapFileWriter&) = delete;

    // Creates the file and writes the global header; false when it cannot be created.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // One record stamped with the wall clock; the whole frame is kept.
    void Write(const uint8_t* frame, size_t length);
    void Close();

    // A new file in $BOARDSIM_PCAP_DIR for one simulated board of this process,
    // "<kind>-<pid>-<instance>-board<N>.pcap"; empty when the variable is not set.
    static std::string EnvironmentPath(const std::string& kind, uint8_t boardByte);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};
