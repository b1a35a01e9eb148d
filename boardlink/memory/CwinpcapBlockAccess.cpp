// EEPROM and parameter-flash block access of one board: 128-byte block reads, 64-byte writes with
// read-back, page verification, the waveform header reads and the lock frames. Every operation
// holds the board's block access lock; repetitions are loops with a bound, so a board that keeps
// answering wrongly or a cell that never takes its value ends in a reported failure.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "boardlink/link/BlockReplyWait.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/DataPacket.h"
#include "boardlink/link/LockFrame.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {

constexpr int32_t kParamFlashBase = 0x90000;
// ReadFlashBlock only sends the request for this offset and reports success without waiting, so
// the caller's buffer stays as it was.
constexpr int32_t kFlashTriggerOffset = 4096;
constexpr int kBlockBytes = blockreply::kBlockBytes;
constexpr int kHalfBytes = 64;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// With blockRelative set, data already points at the bytes to write; otherwise it is the start of
// a whole image and the address indexes into it.
const uint8_t* BlockData(const uint8_t* data, int32_t address, uint8_t blockRelative) {
    return blockRelative ? data : data + address;
}

}  // namespace

// A result of 1 does not prove that the buffer was filled: a board using the main board's EEPROM
// returns 1 at once and leaves it untouched. The page write and verify methods call this while
// holding the same lock, so that lock must allow re-entry by its own thread.
uint8_t Cwinpcap::ReadEepromBlock(int32_t address, uint8_t* buffer) {
    ScopedLock access(&blockAccessLock_);
    if (UsesMainBoardEeprom()) return 1;
    for (int attempt = 0; attempt < kMaxBlockReadAttempts; ++attempt) {
        if (!IsConnected()) return 0;
        _Message* msg = GetMessage("连续读取");
        if (msg == nullptr) {
            WriteLog(1606, std::to_string(address));
            return 0;
        }
        BlockReadReply reply;
        bool fresh = false;
        // The request's log line is written while the board answers, not before the request.
        const bool complete = blockreply::RequestEepromBlock(*this, *codec_, *msg, address, reply, fresh,
                                                             [this, address] { WriteLog(1606, std::to_string(address)); });
        // Replies are matched on the low 16 bits of the address only, so the request address is
        // cut the same way before comparing.
        const int32_t wanted = address & 0xFFFF;
        if (!fresh || reply.startAddress == wanted) {
            if (complete && reply.startAddress == wanted) {
                std::memcpy(buffer, reply.eepromBytes.data(), kBlockBytes);
                ClearBlockReadReply();
                return 1;
            }
            // Silent, or an unreadable reply: wake the board and ask again.
            SendStartPrintMessage();
            continue;
        }
        // A fresh reply for another block is not copied. This path backs off by attempt number and
        // sends no start-print message, unlike the silent case above.
        WriteLog(1631, std::to_string(reply.startAddress));
        blockreply::BackOff(attempt);
    }
    WriteLog(1632, "EEPROM block " + std::to_string(address) + " not read");
    return 0;
}

// Boards excluded by the first check get 1 with the buffer unchanged, so a caller that inspects
// the bytes must fill the buffer beforehand.
uint8_t Cwinpcap::ReadFlashBlock(int32_t offset, uint8_t* buffer) {
    ScopedLock access(&blockAccessLock_);
    if (IsSmallCoreBoard() || !HasNarrowPulseWidths() || !SupportsWaveUpgrade()) return 1;
    for (int attempt = 0; attempt < kMaxBlockReadAttempts; ++attempt) {
        CommandPacket packet;
        packet.SetFlashReadCommand(2, kParamFlashBase + offset, 0);
        ClearBlockReadReply();
        // The serial is taken before the request goes out. Taken afterwards, it could already
        // include a quick reply, and the wait would then miss it.
        const uint64_t before = GetBlockReadReply().serial;
        if (SendPacketWithRetry(packet.data(), CommandPacket::kSize) != 0) return 0;
        if (offset == kFlashTriggerOffset) return 1;
        BlockReadReply reply;
        bool fresh = false;
        const bool complete = blockreply::WaitForBlockReply(*this, before, reply, fresh);
        // The base 0x90000 has no low 16 bits, so the offset alone gives the expected reply
        // address: offset 0x12080 is flash address 0xA2080, and both end in 0x2080.
        const int32_t wanted = offset & 0xFFFF;
        if (!fresh || reply.startAddress == wanted) {
            if (complete && reply.startAddress == wanted) {
                std::memcpy(buffer, reply.eepromBytes.data(), kBlockBytes);
                ClearBlockReadReply();
                return 1;
            }
        } else {
            WriteLog(3267, " H eepromstartaddr" + std::to_string(reply.startAddress));
            blockreply::BackOff(attempt);
        }
        SendStartPrintMessage();
    }
    WriteLog(3268, "flash block " + std::to_string(offset) + " not read");
    return 0;
}

// Writes 64 bytes, which must lie within one 128-byte block because the read-back fetches just
// that block. Address 10176, for example, is compared at byte 64 of the block starting at 10112.
uint8_t Cwinpcap::WriteEepromPage64(int32_t address, const uint8_t* data, uint8_t blockRelative, double* progress,
                                    uint8_t verify) {
    ScopedLock access(&blockAccessLock_);
    SendLockKeepAlive();
    DataPacket packet;
    packet.SetEepromBlock(address, BlockData(data, address, blockRelative));
    if (SendPacketWithRetry(packet.data(), DataPacket::kSize) != 0) return 0;
    if (verify) {
        SleepMs(10);
        uint8_t page[kBlockBytes];
        const int32_t pageStart = address - address % kBlockBytes;
        const bool read = ReadEepromBlock(pageStart, page) != 0;
        // A failed or differing read-back causes one rewrite with verify off, which ends the
        // recursion. The result then tells only whether that second send succeeded, so
        // VerifyEepromPage is the stronger check.
        if (!read || std::memcmp(page + address % kBlockBytes, BlockData(data, address, blockRelative), kHalfBytes) != 0)
            return WriteEepromPage64(address, data, blockRelative, progress, 0);
    }
    // The rewrite path returns before this point and adds its share inside the nested call, so a
    // block counts once. With 8 heads the total is 8 * 1024 + 256 = 8448 bytes, and 132 writes of
    // 64 bytes add up to 1.
    if (progress != nullptr)
        *progress += double(64.0f / float(waveHeadsPerBoard_ * 512 * 2 + 256));
    return 1;
}

uint8_t Cwinpcap::WriteFlashBlock64(int32_t offset, const uint8_t* data, uint8_t blockRelative, double* progress,
                                    uint8_t verify) {
    ScopedLock access(&blockAccessLock_);
    if (IsSmallCoreBoard() || !SupportsWaveUpgrade()) return 1;
    const uint8_t* bytes = BlockData(data, offset, blockRelative);
    DataPacket packet;
    // Each byte is tagged with its offset inside the parameter flash, while the command set
    // afterwards takes the address with the base added.
    for (int i = 0; i < kHalfBytes; ++i) packet.SetAddressedByte(size_t(i), uint32_t(offset + i), bytes[i]);
    packet.SetFlashWriteCommand(2, kParamFlashBase + offset, 0);
    if (SendPacketWithRetry(packet.data(), DataPacket::kSize) != 0) return 0;
    if (verify) {
        SleepMs(10);
        uint8_t page[kBlockBytes];
        // ReadFlashBlock can return 1 without filling the page, for instance on a board without
        // narrow pulse widths. The 0xFF fill gives the comparison defined bytes; data other than
        // 0xFF then differs and is sent a second time.
        std::memset(page, 0xFF, sizeof page);
        const int32_t pageStart = offset - offset % kBlockBytes;
        const bool read = ReadFlashBlock(pageStart, page) != 0;
        if (!read || std::memcmp(page + offset % kBlockBytes, bytes, kHalfBytes) != 0)
            return WriteFlashBlock64(offset, data, blockRelative, progress, 0);
    }
    // With 8 heads the total is 13 * 1536 + 256 = 20224 bytes, so 316 writes bring the progress to
    // 1.
    if (progress != nullptr)
        *progress += double(64.0f / float((5 + waveHeadsPerBoard_) * 512 * 3 + 256));
    return 1;
}

namespace {

// Reads the page and rewrites it from the half that holds the first differing byte, until it reads
// back equal or the rounds are used up.
template <typename Read, typename Write>
uint8_t VerifyPage(int32_t page, const uint8_t* data, uint8_t blockRelative, int rounds, Read read, Write write) {
    const uint8_t* expected = BlockData(data, page, blockRelative);
    // The extra pass only reads: up to rounds rewrites are made, and the last of them is still
    // checked. A failed read or write ends the verification at once.
    for (int round = 0; round <= rounds; ++round) {
        uint8_t got[kBlockBytes];
        if (!read(page, got)) return 0;
        const auto diff = std::mismatch(got, got + kBlockBytes, expected);
        if (diff.first == got + kBlockBytes) return 1;
        if (round == rounds) break;
        const int firstBad = int(diff.first - got);
        // Rounds the first difference down to its half. A difference at byte 70 rewrites only
        // bytes 64 to 127, while one at byte 10 rewrites both halves, since the second has not
        // been compared yet.
        for (int half = firstBad / kHalfBytes * kHalfBytes; half < kBlockBytes; half += kHalfBytes) {
            // The writer applies BlockData again, so a whole image is passed from its start;
            // adding the half here as well would shift the data twice.
            const uint8_t* from = blockRelative ? data + half : data;
            if (!write(page + half, from)) return 0;
        }
    }
    return 0;
}

}  // namespace

uint8_t Cwinpcap::VerifyEepromPage(int32_t page, const uint8_t* data, uint8_t blockRelative) {
    ScopedLock access(&blockAccessLock_);
    // The writes run with verify off because VerifyPage reads the page back itself, and without
    // progress so that repairs do not count as new blocks.
    const uint8_t result = VerifyPage(
        page, data, blockRelative, kMaxVerifyRounds, [this](int32_t a, uint8_t* b) { return ReadEepromBlock(a, b) != 0; },
        [this, blockRelative](int32_t a, const uint8_t* d) { return WriteEepromPage64(a, d, blockRelative, nullptr, 0) != 0; });
    if (!result) WriteLog(1633, "EEPROM page " + std::to_string(page) + " does not read back");
    return result;
}

uint8_t Cwinpcap::VerifyFlashPage(int32_t page, const uint8_t* data, uint8_t blockRelative) {
    ScopedLock access(&blockAccessLock_);
    if (IsSmallCoreBoard()) return 1;
    const uint8_t result = VerifyPage(
        page, data, blockRelative, kMaxVerifyRounds, [this](int32_t a, uint8_t* b) { return ReadFlashBlock(a, b) != 0; },
        [this, blockRelative](int32_t a, const uint8_t* d) { return WriteFlashBlock64(a, d, blockRelative, nullptr, 0) != 0; });
    if (!result) WriteLog(3269, "flash page " + std::to_string(page) + " does not read back");
    return result;
}

// The block lands at its own EEPROM address within the image. The read result is dropped, so after
// a failure the image keeps its earlier bytes.
void Cwinpcap::ReadWaveHeaderFromEeprom() {
    ReadEepromBlock(kWaveHeaderPage, WaveImage() + kWaveHeaderPage);
}

void Cwinpcap::ReadWaveHeaderFromFlash() {
    // Counts the 512-byte blocks ahead of the header. Board 1 with 8 heads gives 13, so the header
    // is read 6656 bytes past the waveform offset; it is stored at the same image position as the
    // EEPROM header.
    const int32_t block = boardNumber_ == 1 ? 5 + waveHeadsPerBoard_ : GetWaveBlockCount();
    ReadFlashBlock(int32_t(waveFlashOffset_) + block * 512, WaveImage() + kWaveHeaderPage);
}

// Sends a single frame, whereas EEPromLock repeats its frame. The send result is passed on, with 0
// meaning success.
int32_t Cwinpcap::SendLockFrame(int32_t code) {
    const uint32_t mode = (code == LockFrame::kCodeRegionA || code == LockFrame::kCodeRegionB) ? LockFrame::kModeRegion
                                                                                           : LockFrame::kModeDefault;
    std::array<uint8_t, LockFrame::kSize> frame = LockFrame::Build(mode, static_cast<uint8_t>(code));
    return SendPacketWithRetry(frame.data(), LockFrame::kSize);
}

// WriteEepromPage64 calls this with the block access lock held, so the order is block access lock
// first, send lock second. Taking them the other way round elsewhere could deadlock.
void Cwinpcap::SendLockKeepAlive() {
    if (IsSmallCoreBoard() || HasNarrowPulseWidths() || !SupportsWaveUpgrade() || !preventWaveLoss_.load()) return;
    // The send lock keeps the code switch and its frame together.
    ScopedLock sending(&sendLock_);
    const uint8_t code = LockFrame::NextKeepAliveCode(keepAliveCode_.load());
    // The code advances before the send and the watch restarts after it, whatever the send
    // returns, so a failed frame is not repeated with the same code.
    keepAliveCode_ = code;
    std::array<uint8_t, LockFrame::kSize> frame = LockFrame::BuildKeepAlive(code);
    SendPacketWithRetry(frame.data(), LockFrame::kSize);
    keepAliveWatch_.Start();
    WriteLog(2778, std::to_string(code));
}
