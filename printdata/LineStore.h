#pragma once
// The image lines the heads of a job can reach: per channel one ring buffer per y-interleave phase,
// each S segments of R lines deep. Lines are written in place by the line intake, handed to the
// nozzle mapping through line tables, counted for ink drops as they enter the window and cleared
// segment by segment as they leave it.

#include "printdata/DropCountTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class HeadLayout;
struct PrnJobParams;

class LineStore {
public:
    static constexpr int kMaxPhases = 128;
    static constexpr int kTableEntries = 384;  // line table entries the pass processor gives each store

    // lineBytes E (a line's bytes), phaseProduct A, segments S, yMultiple L (phases), segmentRows R.
    // lineOrderFlag: the raster's line order; clear with L = 4 stores phases 2 and 3 swapped.
    // Null when a size is not positive or L is above kMaxPhases.
    static std::unique_ptr<LineStore> Create(const HeadLayout& layout, int lineBytes, int phaseProduct,
                                             int segments, int yMultiple, int segmentRows,
                                             const PrnJobParams* job, bool lineOrderFlag = true);
    ~LineStore();

    int PassPhase(int pass) const;
    uint8_t* LinePointer(int channel, int64_t line);
    // Copies bitCount bits of source (from sourceBit) into line n at destinationBit; returns the line.
    uint8_t* WriteLine(int channel, int64_t line, const uint8_t* source, int64_t sourceBit,
                       int64_t bitCount, int64_t destinationBit);
    // Modes 0, 1: entries 0..S-1; modes 2, 3: entries i + j x S for every phase j.
    void FillLineTable(int channel, int pass, uint8_t** table, int mode);
    // Adds the drops of the segment entering the window with pass b to counts[0..2] (big, middle, small).
    void CountDrops(int pass, int channel, uint64_t counts[3]) const;
    int64_t PassesForLines(int64_t lines) const;
    void ClearSegment(int pass);

    int Phases() const { return phases_; }
    int Segments() const { return segments_; }
    int SegmentRows() const { return segmentRows_; }
    int LineBytes() const { return lineBytes_; }
    int Channels() const { return channels_; }
    const uint8_t* PhaseOrder() const { return order_.data(); }

private:
    LineStore() = default;
    uint8_t* Ring(int channel, int phase) { return rings_[static_cast<size_t>(channel * phases_ + phase)].get(); }
    const uint8_t* Ring(int channel, int phase) const
    {
        return rings_[static_cast<size_t>(channel * phases_ + phase)].get();
    }
    size_t SegmentOffset(int segment) const;

    const PrnJobParams* job_ = nullptr;
    int phases_ = 1;          // L
    int phaseGroups_ = 1;     // A / L
    int phaseProduct_ = 1;    // A
    int channels_ = 0;
    int segments_ = 0;        // S
    int segmentRows_ = 0;     // R
    int lineBytes_ = 0;       // E
    int64_t ringLines_ = 0;   // R x S
    size_t ringBytes_ = 0;    // E x R x S
    std::vector<uint8_t> order_;
    std::vector<std::unique_ptr<uint8_t[]>> rings_;  // channel x phase
};
