#pragma once
// Ink bars beside the image: narrow stripes of every channel at the left and/or right edge of each
// pass that keep all nozzles firing, plus the room reserved for check bars. Built once per job,
// read-only afterwards (the channel workers call the writers at the same time).

#include "printdata/InkBarSettings.h"

#include <array>
#include <cstdint>
#include <vector>

// The job's mark rows (byte rows), cut out of the bars.
using MarkRowList = std::vector<std::vector<uint8_t>>;

class InkBar {
public:
    // settings may be null (no bars). xDpi D, channels K, image width in pixels, bpp, bar groups n,
    // twoStripe e (eight colours in one group), nozzleColumns (1 selects the alternative patterns).
    InkBar(const InkBarSettings* settings, int xDpi, int channels, int imageWidth, int bpp, int barGroups,
           bool twoStripe, int nozzleColumns, const MarkRowList* marks);

    bool Active() const { return active_; }
    int ImageStart() const { return x0_; }           // x0, pixels
    int ExtraWidth() const { return extraWidth_; }   // pixels added to every pass row
    int BarWidth() const { return w_ * channels_; }  // one bar, all channels, pixels
    int ChannelBarWidth() const { return w_; }       // w
    int RightBarStart() const { return xr_; }
    int InkOffset() const { return g_; }
    int CheckWidth() const { return cw_; }
    int CheckOffset() const { return co_; }
    int StripOffset() const { return so_; }
    int BarBytes() const { return barBytes_; }
    bool InkLeft() const { return inkLeft_; }
    bool InkRight() const { return inkRight_; }
    bool CheckLeft() const { return checkLeft_; }
    bool CheckRight() const { return checkRight_; }
    const std::vector<uint8_t>& DensityMask() const { return density_; }
    // side 0 left, 1 right.
    const std::vector<uint8_t>& Pattern(int channel, int side, int group) const;

    void WriteRow(uint8_t* row, int channel, int group, int rowNumber, bool keep, bool erase) const;
    void WriteRowHalves(uint8_t* row, int channel, int group, bool keep, bool erase) const;
    void WriteRows(uint8_t* buffer, int channel, int group, int rowStride, int firstRow, int count,
                   const int32_t* nozzleMap, bool keep, bool erase) const;
    void WriteRowsHalves(uint8_t* buffer, int channel, int group, int rowStride, int firstRow, int count,
                         const int32_t* nozzleMap, bool keep, bool erase) const;
    void CutMarks(uint8_t* buffer, int channel, int pass, int rowStride, int firstRowNumber, int count) const;

private:
    void BuildPatterns(bool twoStripe, int nozzleColumns);
    void SetPixels(std::vector<uint8_t>& bar, int first, int count, bool msbOnly) const;
    void WriteBytes(uint8_t* row, int channel, int side, int group, int from, int to, bool keep,
                    bool erase) const;
    int BarStartByte(int side) const;

    bool active_ = false;
    bool twoStripe_ = false;
    int nozzleColumns_ = 0;
    int channels_ = 0;
    int stripes_ = 0;
    int bpp_ = 2;
    int groups_ = 1;
    int w_ = 0, g_ = 0, cw_ = 0, co_ = 0, so_ = 0;
    bool inkLeft_ = false, inkRight_ = false, checkLeft_ = false, checkRight_ = false;
    int x0_ = 0, xr_ = 0, extraWidth_ = 0;
    int barBytes_ = 0;
    std::vector<uint8_t> density_;
    std::vector<std::vector<uint8_t>> patterns_;  // [channel][side][group]
    const MarkRowList* marks_ = nullptr;
};
