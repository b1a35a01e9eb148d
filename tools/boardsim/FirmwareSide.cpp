/*
 * Plays the firmware areas by sorting each frame by its length and by its opcode's distance from
 * the start opcodes already seen. Start opcodes collect in open_, and images_ is keyed by them, so
 * a write or read is accepted only after its area was started. The mutex guards all of this state,
 * which other methods expose as copies.
 */
#include "tools/boardsim/FirmwareSide.h"

#include "tools/boardsim/BoardFrames.h"

namespace {

constexpr uint32_t kParameterFlashRead = 9;

bool IsStartOpcode(uint32_t opcode)
{
    // Areas take f = 0 (3n + 2), and the one flagged area 3 takes 12.
    return opcode != kParameterFlashRead && (opcode % 3 == 2 || opcode == 12);
}

}  // namespace

bool FirmwareSide::Handle(uint32_t opcode, uint32_t address, const uint8_t* frame, size_t length,
                          std::vector<std::vector<uint8_t>>& replies)
{
    std::lock_guard<std::mutex> hold(mutex_);
    // Long frames are taken as writes only, with data in bytes 28-283; opcode 4 writes to the area
    // started by 5.
    if (length >= 288) {
        if (!open_.count(opcode + 1)) return false;
        auto& image = images_[opcode + 1];
        // Each word is turned round: the byte for address + 0 comes from frame[31], the one for
        // address + 3 from frame[28].
        for (uint32_t g = 0; g < 64; ++g)
            for (uint32_t k = 0; k < 4; ++k) image[address + 4 * g + k] = frame[28 + 4 * g + 3 - k];
        ++writes_;
        return true;
    }
    // Reads are tried before starts, so once 11 is open, opcode 12 reads that area instead of
    // opening its own. The test for 1 keeps opcode 0 from wrapping.
    if (opcode >= 1 && open_.count(opcode - 1)) {
        const auto& image = images_[opcode - 1];
        uint8_t data[256];
        for (uint32_t g = 0; g < 64; ++g)
            for (uint32_t k = 0; k < 4; ++k) {
                const auto it = image.find(address + 4 * g + k);
                data[4 * g + 3 - k] = it == image.end() ? 0xFF : it->second;
            }
        if (failReads_ > 0) {
            --failReads_;
            // Only the reply is altered, in the byte that stands for address + 3; the stored image
            // stays intact.
            data[0] ^= 0x5A;
        }
        replies.push_back(boardframes::RawBlockReply(data));
        return true;
    }
    if (open_.count(opcode) || IsStartOpcode(opcode)) {
        open_.insert(opcode);
        // Opcode in the top byte, address below it: 5 and 0x100 give 0x05000100. A repeated start
        // is logged again but does not clear the image.
        starts_.push_back(opcode << 24 | address);
        return true;
    }
    return false;
}

std::vector<uint8_t> FirmwareSide::Area(uint32_t startOpcode, uint32_t address, size_t length) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<uint8_t> out(length, 0xFF);
    const auto found = images_.find(startOpcode);
    if (found == images_.end()) return out;
    for (size_t i = 0; i < length; ++i) {
        const auto it = found->second.find(address + uint32_t(i));
        if (it != found->second.end()) out[i] = it->second;
    }
    return out;
}

std::vector<uint32_t> FirmwareSide::Starts() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return starts_;
}

void FirmwareSide::FailNextReads(int count)
{
    std::lock_guard<std::mutex> hold(mutex_);
    failReads_ = count;
}

int FirmwareSide::WritesSeen() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return writes_;
}
