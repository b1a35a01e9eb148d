#pragma once
// Routing of head data to the controller boards, built by the job routine and read by the band
// stage (reached through PrnHeadSettings::boardLayout).

#include <cstdint>
#include <vector>

struct BandFrameSettings {
    int wordsPerHeadColumn = 200;        // 32-bit words; 400 16-bit words in 16-bit mode
    int wordsPerColumn = 0;              // heads x wordsPerHeadColumn
    uint16_t routingStart = 0;           // first working head: where one step's slice of the map begins
    uint16_t routingLength = 0;          // heads that print (H)
    uint16_t framedHeads = 0;            // head total of all boards: sizes the frame area
    uint8_t mode16 = 0;                  // newer head boards: 16-bit words
    std::vector<uint8_t> routingMap;     // per head position: routing table entry, 255 drops the word
    std::vector<uint8_t> boardHeads;     // heads[k] per board
    std::vector<uint32_t> routingTable;  // byte 2 board index, byte 3 slot within the board's step
    std::vector<uint16_t> boardBytes;    // per board, from the board link
    std::vector<uint32_t> addressWords;  // per board, from the board link

    static uint32_t RouteEntry(uint8_t board, uint8_t slot)
    {
        return (uint32_t{board} << 16) | (uint32_t{slot} << 24);
    }
    static int RouteBoard(uint32_t entry) { return static_cast<int>((entry >> 16) & 0xFF); }
    static int RouteSlot(uint32_t entry) { return static_cast<int>((entry >> 24) & 0xFF); }
};
