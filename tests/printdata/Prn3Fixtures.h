/*
 * Builds a complete, self-contained set of head settings for a chosen number of heads, so a test
 * can change one value and leave the rest alone. The vectors own the data and the settings struct
 * only points into them, so the pointers have to be renewed after a vector is replaced or resized.
 * Creating the layout renews them first, so tests edit the vectors or the settings and then ask
 * for a layout. Board routing stays empty unless a test asks for the single-board set-up.
 */
#pragma once
// Head settings for the compositor, feathering and line store tests: heads of 800 nozzle rows
// (half band height 400, row groups of 4, two column units), four 2-bit channels.

#include "printdata/BandFrameSettings.h"
#include "printdata/HeadLayout.h"
#include "printdata/PrnHeadSettings.h"

#include <map>
#include <memory>
#include <vector>

struct Prn3Heads {
    explicit Prn3Heads(int heads, int groupSize = 1)
    {
        split = BandSplit{400, 0, 400, 4, 2, 1, 4, 2, 0, 400, 600};
        inkSequence.assign(static_cast<size_t>(heads) * 8, 0);
        // Each head gets eight entries that run 0, 1, 2, 3, 0, 1, 2, 3.
        for (size_t i = 0; i < inkSequence.size(); ++i)
            inkSequence[i] = static_cast<uint8_t>(i % 4);
        nozzleRowX.assign(8, 0.0);
        overlaps.assign(static_cast<size_t>(heads) * 4, 0);
        overlapLeft.assign(static_cast<size_t>(heads), 0.0);
        overlapRight.assign(static_cast<size_t>(heads), 0.0);
        fan.assign(static_cast<size_t>(heads), 0);
        offsets.assign(static_cast<size_t>(heads), 0);
        // Row table: one distinct base per (slot, group), so the composite rows are a permutation.
        lineMap.assign(static_cast<size_t>(4 * heads * 4 * 2), 0);
        for (size_t i = 0; i < lineMap.size(); ++i)
            lineMap[i] = static_cast<uint16_t>(i);
        s.bitsPerPixel = 2;
        s.channels = 4;
        s.headCount = heads;
        s.xDpi = 720;
        s.lineMapHeads = static_cast<uint32_t>(heads);
        s.rowFactor = 1;
        s.dotScale = 1.0;
        s.groupSize = static_cast<uint32_t>(groupSize);
        s.compensateColour = 100;  // no density words unless a test asks
        s.printerCount = 100;
        // Must come after the last assign, because an assign may reallocate and leave an earlier
        // pointer dangling.
        Bind();
    }
    // Safe to repeat: it only overwrites pointers. It also resets the program folder, so a folder
    // set by a test does not survive a call to Layout.
    void Bind()
    {
        s.bandSplit = &split;
        s.inkSequence = inkSequence.data();
        s.nozzleRowX = nozzleRowX.data();
        s.overlapRows = overlaps.data();
        s.overlapLeft = overlapLeft.data();
        s.overlapRight = overlapRight.data();
        s.fanHeads = fan.data();
        s.headYOffsets = offsets.data();
        s.lineMap = lineMap.data();
        s.groupSpacingRows = &shifts;
        s.boardLayout = &frames;
        s.programFolder = "";
    }
    std::unique_ptr<HeadLayout> Layout()
    {
        Bind();
        return HeadLayout::Create(s);
    }
    // One board holding every head, routed in order.
    void OneBoard()
    {
        // Read from the settings, not from the constructor argument, so a changed head count must
        // be in place before this call. With two heads a column takes 400 words and the map is 0,
        // 1. Head numbers are stored in a byte, which limits this set-up to 255 heads.
        const int heads = s.headCount;
        frames.wordsPerHeadColumn = 200;
        frames.wordsPerColumn = 200 * heads;
        frames.routingStart = 0;
        frames.routingLength = static_cast<uint16_t>(heads);
        frames.framedHeads = static_cast<uint16_t>(heads);
        frames.routingMap.clear();
        frames.routingTable.clear();
        for (int h = 0; h < heads; ++h) {
            frames.routingMap.push_back(static_cast<uint8_t>(h));
            frames.routingTable.push_back(BandFrameSettings::RouteEntry(0, static_cast<uint8_t>(h)));
        }
        frames.boardHeads = {static_cast<uint8_t>(heads)};
        frames.boardBytes = {1};
        frames.addressWords = {0x237BBC9A};
    }

    PrnHeadSettings s{};
    BandSplit split{};
    std::vector<uint8_t> inkSequence;
    std::vector<double> nozzleRowX;
    std::vector<int32_t> overlaps;
    std::vector<double> overlapLeft, overlapRight;
    std::vector<uint8_t> fan;
    std::vector<int32_t> offsets;
    std::vector<uint16_t> lineMap;
    std::map<int, int> shifts;
    BandFrameSettings frames;
};
