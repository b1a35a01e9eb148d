#pragma once
// The flash block downloader of the main window: reads 256-byte parameter-image blocks from the
// boards' flash into each board's first image. (The waveform upgrade over a board list joins it
// later.) It lives beside the link because the main window, which owns one, sits below the
// upgrade tools.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "common/CriticalSection.h"

class Cwinpcap;

class CReadMIF {
public:
    static constexpr int32_t kDefaultTimeSpan = 3000;  // ms
    static constexpr int kFlashReadTries = 15;
    static constexpr int kReplyWaitMs = 200;
    static constexpr int kBusyBoards = 8;
    static constexpr uint32_t kBlockBytes = 256;
    static constexpr uint32_t kLowerBankBase = 0x90000;
    static constexpr uint32_t kUpperBankBase = 0x890000;

    // `owner` is the window that hears about finished upgrades; reads "time_span.txt" beside the program.
    explicit CReadMIF(void* owner = nullptr);
    CReadMIF(const CReadMIF&) = delete;
    CReadMIF& operator=(const CReadMIF&) = delete;

    // Reads the block at `offset` from every board that takes waveform writes, is not small-core and
    // has no narrow pulse widths; a board whose link is down gets 0xFF there. Always true.
    bool ReadFlashBlocks(const std::vector<Cwinpcap*>& boards, int32_t offset);

    // Reads back block k of the active waveform of every board that takes waveform writes;
    // true when every board passes. Holds the downloader's lock. (wave: WaveVerify.cpp)
    uint8_t VerifyWaveBlock(std::vector<Cwinpcap*> boards, int32_t k);

    int32_t GetTimeSpan() const { return time_span; }
    CriticalSection& Lock() { return lock_; }
    void* GetOwner() const { return owner_; }

private:
    int32_t time_span = kDefaultTimeSpan;
    CriticalSection lock_;
    void* owner_ = nullptr;
    std::array<std::atomic<uint8_t>, kBusyBoards> busy_{};
};
