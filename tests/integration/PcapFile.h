#pragma once
// Reads a classic pcap file (as boardsim writes it) into its frames; written here, apart from the
// writer, so the test checks the file independently.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::vector<uint8_t>> ReadPcapFrames(const std::string& path) {
    std::vector<std::vector<uint8_t>> frames;
    std::ifstream in(path, std::ios::binary);
    uint8_t global[24];
    if (!in.read(reinterpret_cast<char*>(global), sizeof global)) return frames;
    const bool le = global[0] == 0xD4 && global[1] == 0xC3 && global[2] == 0xB2 && global[3] == 0xA1;
    auto u32 = [le](const uint8_t* p) {
        return le ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    };
    uint8_t rec[16];
    while (in.read(reinterpret_cast<char*>(rec), sizeof rec)) {
        const uint32_t caplen = u32(rec + 8);
        if (caplen > 65536) break;
        std::vector<uint8_t> f(caplen);
        if (!in.read(reinterpret_cast<char*>(f.data()), caplen)) break;
        frames.push_back(std::move(f));
    }
    return frames;
}
