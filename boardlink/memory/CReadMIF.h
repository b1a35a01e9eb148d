#pragma once
// The flash block downloader of the main window: reads 256-byte parameter-image blocks from the
// boards' flash into each board's first image, and writes waveform files to a board list. It
// lives beside the link because the main window, which owns one, sits below the upgrade tools.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/CriticalSection.h"
#include "common/Waveform.h"

class Cwinpcap;

class CReadMIF {
public:
    static constexpr int32_t kDefaultTimeSpan = 3000;  // ms
    static constexpr int kFlashReadTries = 15;
    static constexpr int kReplyWaitMs = 200;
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

    // --- the waveform upgrade over a board list (wave: CReadMIFUpgrade.cpp) ---
    // Writes the file's tables to every board, one joined writer per board, under lock code 85.
    // False when the file is missing or holds no valid table (nothing sent, progress untouched),
    // or when a board was not written and verified; GetFailedBoards names them (from 1).
    bool UpgradeWaveforms(const std::vector<Cwinpcap*>& boards, const std::string& path, int firstSlot,
                          double* progress, const bool* quiet = nullptr);
    bool UpgradeWaveformsThread(std::vector<Cwinpcap*> boards, std::string path, int firstSlot, double* progress,
                                const std::vector<Waveform>& tables, int index);
    // Flash boards: each table's two 256-byte halves to slot w + firstSlot, settled and read back.
    bool WriteFlashWaveTables(Cwinpcap* board, const std::vector<Waveform>& tables, int firstSlot, double* progress,
                              int index, int count);
    std::vector<int> GetFailedBoards() const;
    // A read-back passes when it holds at least the 64 words sent and they are equal.
    static bool ReadBackMatches(const std::vector<uint32_t>& sent, const std::vector<uint32_t>& got);
    // Whole seconds a written block settles: time_span / 1000.
    static int SettleSeconds(int32_t timeSpan) { return timeSpan / 1000; }
    // Sends keep-alives until `seconds` have passed on the platform clock; gives their number.
    int SettleAfterWrite(Cwinpcap* board, int seconds);
    // Seams: the 10 ms pause of the settle loop, and the boxes the upgrade shows (text, caption).
    void SetSleep(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }
    void SetPrompt(std::function<void(const std::string&, const std::string&)> prompt) { prompt_ = std::move(prompt); }
    // The time span from the text of "time_span.txt": 3000 unless it starts with a number other than 0.
    static int32_t ParseTimeSpan(const std::string& text);

    int32_t GetTimeSpan() const { return time_span; }
    CriticalSection& Lock() { return lock_; }
    void* GetOwner() const { return owner_; }

private:
    int32_t time_span = kDefaultTimeSpan;
    CriticalSection lock_;
    void* owner_ = nullptr;
    std::function<void(int)> sleep_;
    std::function<void(const std::string&, const std::string&)> prompt_;
    mutable std::mutex failedMutex_;
    std::vector<int> failed_;
};
