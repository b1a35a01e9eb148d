#pragma once
// The ink suction pumps of the heads as drive words. Per board: heads 8g+1 to 8g+8 on board g.
// Single board: heads 1 to 30 in one 64-bit word of board 0.
#include <array>
#include <cstddef>
#include <cstdint>

namespace settings {

constexpr int kSuctionHeads = 30;
using SuctionBoxes = std::array<bool, kSuctionHeads>;

// Heads 8g+1 to 8g+4 on bits 12 to 15, heads 8g+5 to 8g+8 on bits 8 to 11.
uint32_t PerBoardSuctionWord(const SuctionBoxes& heads, int board);
uint64_t SingleSuctionWord(const SuctionBoxes& heads);
// Bit of head box i (0 based) in the single word.
int SingleSuctionBit(int head);

}  // namespace settings
