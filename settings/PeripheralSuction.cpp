/*
 * Turns ticked head boxes into drive words, for boards of eight heads or for one 64-bit word.
 */
#include "settings/PeripheralSuction.h"

namespace settings {

uint32_t PerBoardSuctionWord(const SuctionBoxes& heads, int board) {
    uint32_t word = 0;
    for (int b = 0; b < 8; ++b) {
        const int head = 8 * board + b;
        if (head < 0 || head >= kSuctionHeads || !heads[size_t(head)]) continue;
        word |= 1u << (b < 4 ? 12 + b : 8 + (b - 4));
    }
    return word;
}

int SingleSuctionBit(int head) {
    if (head < 24) {
        const int g = head / 8;
        const int b = head % 8;
        // Head 8 gets bit 22 and head 20 bit 28; head 16 gives 32, which wraps to bit 0.
        return b < 4 ? (10 * g + 12 + b) % 32 : 10 * g + 8 + (b - 4);
    }
    // Heads 24 to 27 take bits 36 to 39, heads 28 and 29 bits 32 and 33.
    return head < 28 ? 36 + (head - 24) : 32 + (head - 28);
}

uint64_t SingleSuctionWord(const SuctionBoxes& heads) {
    uint64_t word = 0;
    for (int head = 0; head < kSuctionHeads; ++head)
        if (heads[size_t(head)]) word |= uint64_t{1} << SingleSuctionBit(head);
    return word;
}

}  // namespace settings
