#pragma once
// ripsend: plays the RIP software's part of a job stream over TCP, for trials and tests of the
// receive server. It sends a PRN file as it is, or a job it makes up.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RipJobShape {
    uint32_t width = 200;
    uint32_t height = 10;
    uint32_t channels = 4;
    uint32_t xDpi = 720;
    uint32_t yDpi = 600;
    bool legacy = false;     // 48-byte "fyft" header instead of the 84-byte "VKDR" one
    bool encipher = false;   // the 84-byte header enciphered as the RIP software may send it
    uint32_t seed = 1;
};

// Header and rows of a made-up job, 2 bits per pixel.
std::vector<uint8_t> BuildRipJob(const RipJobShape& shape);

// Dots (pixels other than 0) of each channel of a stream's rows; empty when the header cannot be
// read or its bytes per line are 0.
std::vector<uint64_t> CountRipDots(const std::vector<uint8_t>& stream);
// The same by the pixel's value (the drop size, 1..3; entry 0 is 0).
std::vector<std::array<uint64_t, 4>> CountRipDotsBySize(const std::vector<uint8_t>& stream);

struct RipSendPlan {
    size_t segment = 65536;    // bytes per send
    uint64_t pauseAfter = 0;   // pause once after this many bytes (0: no pause)
    int pauseMs = 0;
    uint64_t closeAfter = 0;   // close after this many bytes (0: send all)
    int timeoutMs = 10000;     // for the connect, each send and the wait for the server's close
};

struct RipSendResult {
    bool ok = false;
    uint64_t sent = 0;
    std::string error;
};

// Connects, sends by the plan and, after the last byte, waits until the server closes.
RipSendResult SendRipStream(const std::string& host, int port, const std::vector<uint8_t>& stream,
                            const RipSendPlan& plan);

// The program: ripsend [options] HOST PORT (see the usage text).
int RipSendMain(int argc, const char* const* argv);
