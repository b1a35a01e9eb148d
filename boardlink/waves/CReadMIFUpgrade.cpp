// The waveform upgrade over a board list: one joined writer per board. Flash boards get every
// table's two 256-byte halves, each settled with keep-alive frames and read back; boards with
// narrow pulse widths take the file through DownloadWaveSet, small-core boards through their
// EEPROM between the two waveform region codes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/DataPacket.h"
#include "boardlink/memory/CReadMIF.h"
#include "boardlink/memory/EEPromLock.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"
#include "common/WaveformFile.h"
#include "platform/os/Files.h"

namespace {

constexpr uint32_t kWaveBase = 0x80000;
constexpr uint32_t kWaveUpperBase = 0x880000;
constexpr uint32_t kSlotBytes = 2048;
constexpr uint32_t kHalfBytes = 256;
constexpr size_t kHalfWords = 128;
constexpr size_t kFrameWords = 64;

// The writers of several boards share one progress value, hence the atomic store; a null pointer
// means that no progress is kept.
void StoreProgress(double* progress, double value) {
    if (progress != nullptr) std::atomic_ref<double>(*progress).store(value);
}

// The 64 wire words of half k of a table: words 2n and 2n+1 as one little-endian 32-bit value.
std::vector<uint32_t> HalfWords(const Waveform& table, int k) {
    std::vector<uint32_t> words(kFrameWords);
    for (size_t n = 0; n < kFrameWords; ++n) {
        // Half 1 begins at word 128: its first wire word carries word 129 in the upper 16 bits and
        // word 128 in the lower.
        const int w = int(size_t(k) * kHalfWords + 2 * n);
        words[n] = uint32_t(WaveWord(table, w + 1)) << 16 | WaveWord(table, w);
    }
    return words;
}

// The words of a fresh read-back reply (empty when none came within the wait).
std::vector<uint32_t> ReadBack(Cwinpcap& board, uint64_t before) {
    // A reply counts as fresh once its serial differs from the one the caller took before sending
    // the read. After the wait the last reply is handed back as it stands, which the caller
    // cleared beforehand.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CReadMIF::kReplyWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const BlockReadReply reply = board.GetBlockReadReply();
        if (reply.serial != before) return reply.flashWords;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return board.GetBlockReadReply().flashWords;
}

}  // namespace

// The reply needs at least the full 64 words, so an empty or short one never matches; words beyond
// the 64th are ignored.
bool CReadMIF::ReadBackMatches(const std::vector<uint32_t>& sent, const std::vector<uint32_t>& got) {
    return sent.size() == kFrameWords && got.size() >= kFrameWords && std::equal(sent.begin(), sent.end(), got.begin());
}

// Takes only the mutex of the list, so a call during a running upgrade does not wait for its end
// and gets the list as last stored.
std::vector<int> CReadMIF::GetFailedBoards() const {
    std::lock_guard<std::mutex> guard(failedMutex_);
    return failed_;
}

// Sends before it looks at the clock, so even 0 seconds give one frame. The return value is the
// number of frames sent.
int CReadMIF::SettleAfterWrite(Cwinpcap* board, int seconds) {
    StopWatch watch;
    watch.Start();
    int frames = 0;
    for (;;) {
        board->SendLockKeepAlive();
        ++frames;
        if (watch.Elapsed() >= double(seconds)) break;
        if (sleep_)
            sleep_(10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return frames;
}

// Writes, settles and reads back one half before the next; the first failed send or mismatch ends
// this board's work, with earlier halves already in flash.
bool CReadMIF::WriteFlashWaveTables(Cwinpcap* board, const std::vector<Waveform>& tables, int firstSlot,
                                    double* progress, int index, int count) {
    if (!board->IsConnected()) return false;
    const uint32_t base = board->UsesUpperFlashBank() ? kWaveUpperBase : kWaveBase;
    for (size_t w = 0; w < tables.size(); ++w) {
        for (int k = 0; k < 2; ++k) {
            // The second board of two, at its second half, reports (1 + 2 + 1) / 5 = 0.8; the
            // value stays below 1 until UpgradeWaveforms stores 1.0.
            StoreProgress(progress, double(k + 2 * index + 1) / double(2 * count + 1));
            // Slots are 2048 bytes apart but only the first 512 of each are written: slot 3, half
            // 1 in the lower bank lies at 0x80000 + 0x1800 + 0x100 = 0x81900.
            const uint32_t address = base + kSlotBytes * uint32_t(int(w) + firstSlot) + kHalfBytes * uint32_t(k);
            const std::vector<uint32_t> words = HalfWords(tables[w], k);
            DataPacket data;
            data.SetFlashWriteCommand(2, int32_t(address), 0);
            for (size_t n = 0; n < kFrameWords; ++n) data.SetDataWord(n, words[n]);
            board->SendLockKeepAlive();
            if (board->SendPacketWithRetry(data.data(), DataPacket::kSize) != 0) return false;
            SettleAfterWrite(board, SettleSeconds(time_span));
            // Both steps come before the read command: the old words are dropped and the serial is
            // noted, or a reply from the previous half could pass for this one.
            board->ClearBlockReadReply();
            const uint64_t before = board->GetBlockReadReply().serial;
            CommandPacket read;
            read.SetFlashReadCommand(2, int32_t(address), 0);
            if (board->SendPacketWithRetry(read.data(), CommandPacket::kSize) != 0) return false;
            const std::vector<uint32_t> got = ReadBack(*board, before);
            if (!ReadBackMatches(words, got)) {
                board->WriteLog(3775, "waveform flash block " + std::to_string(address) + " does not read back (" +
                                          std::to_string(got.size()) + " words)");
                return false;
            }
        }
    }
    return true;
}

// Runs in the board's own thread and picks its route. A null board counts as failed, one without
// wave upgrade as done.
bool CReadMIF::UpgradeWaveformsThread(std::vector<Cwinpcap*> boards, std::string path, int firstSlot,
                                      double* progress, const std::vector<Waveform>& tables, int index) {
    Cwinpcap* board = boards[size_t(index)];
    if (board == nullptr) return false;
    board->SendStartPrintMessage();
    ScopedLock own(&board->WaveDownloadLock());
    if (!board->SupportsWaveUpgrade()) return true;
    // Asked before the small-core test, so a small-core board with narrow pulse widths goes this
    // way too.
    if (board->HasNarrowPulseWidths()) return board->DownloadWaveSet(path, progress, nullptr);
    if (board->IsSmallCoreBoard()) {
        { EEPromLock regionA(board, EEPromLock::kCodeRegionA); }
        // Region A's guard is gone before the files are sent, and region B's comes after them
        // whether or not the sending worked.
        const bool written = board->SendWaveFiles(path, -1, false) != 0;
        { EEPromLock regionB(board, EEPromLock::kCodeRegionB); }
        if (!written && prompt_)
            prompt_(PickLangString("数据发送失败！重新升级！", "Data sent failure!To upgrade!"),
                    PickLangString("升级失败", "upgrade failure"));
        return written;
    }
    return WriteFlashWaveTables(board, tables, firstSlot, progress, index, int(boards.size()));
}

bool CReadMIF::UpgradeWaveforms(const std::vector<Cwinpcap*>& boards, const std::string& path, int firstSlot,
                                double* progress, const bool* quiet) {
    // One upgrade at a time per object; a missing file returns before the failed list is touched.
    ScopedLock guard(&lock_);
    if (!platform::IsFile(path)) return false;
    const std::vector<Waveform> tables = LoadWaveforms(path);
    if (tables.empty()) {
        // Flash boards would write nothing and the upgrade would still count as done.
        for (Cwinpcap* board : boards)
            if (board != nullptr) board->WriteLog(3779, "no valid waveform table in " + path);
        std::lock_guard<std::mutex> hold(failedMutex_);
        failed_.clear();
        for (size_t i = 0; i < boards.size(); ++i) failed_.push_back(int(i) + 1);
        return false;
    }
    StoreProgress(progress, 0.0);
    // One char per board rather than a vector of bool, whose packed bits the threads could not
    // write side by side without a data race.
    std::vector<char> results(boards.size(), 0);
    {
        // The guard spans all writers: the braces end it only after the joins.
        EEPromLock open(boards, EEPromLock::kCodeUnlock);
        std::vector<std::thread> writers;
        for (size_t i = 0; i < boards.size(); ++i) {
            if (boards[i] != nullptr) boards[i]->SendStartPrintMessage();
            // The references stay valid because every thread is joined before the function goes
            // on; i is copied, since the loop changes it.
            writers.emplace_back([this, &boards, &path, firstSlot, progress, &tables, &results, i] {
                results[i] = UpgradeWaveformsThread(boards, path, firstSlot, progress, tables, int(i)) ? 1 : 0;
            });
        }
        for (std::thread& t : writers) t.join();
    }
    std::vector<int> failed;
    for (size_t i = 0; i < results.size(); ++i)
        if (!results[i]) failed.push_back(int(i) + 1);
    {
        std::lock_guard<std::mutex> hold(failedMutex_);
        failed_ = failed;
    }
    StoreProgress(progress, 1.0);
    if (!failed.empty()) {
        std::string list;
        for (int b : failed) list += (list.empty() ? "" : ",") + std::to_string(b);
        for (int b : failed)
            if (Cwinpcap* board = boards[size_t(b - 1)]) board->WriteLog(3776, "waveform upgrade failed on board " + list);
        // A null quiet means that prompts are wanted; the flag is looked at after the writers have
        // finished.
        if (prompt_ && !(quiet != nullptr && *quiet))
            prompt_(PickLangString("板卡 " + list + " 波形升级失败，请重新升级！",
                                   "Waveform upgrade failed on board " + list + ", please upgrade again!"),
                    PickLangString("升级失败", "upgrade failure"));
        return false;
    }
    if (prompt_ && !(quiet != nullptr && *quiet))
        prompt_(PickLangString("升级成功！", "  upgrade!"), PickLangString("升级成功", "upgrade success"));
    return true;
}
