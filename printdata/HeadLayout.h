#pragma once
// Read-only description of the print heads of one job: heads, channels, nozzle rows, overlaps and
// the x position in dots of every nozzle row for both print directions. Built once per job from
// PrnHeadSettings, which the caller keeps alive until the job is closed.

#include "printdata/PrnHeadSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeadLayout {
public:
    // Null when the settings cannot describe a layout (no heads, more than 4 channels, missing
    // band split / ink sequence / nozzle positions, an ink sequence entry above 3, an x offset
    // outside 16 bits, or nFlat with a group size outside 1..4).
    static std::unique_ptr<HeadLayout> Create(const PrnHeadSettings& settings);

    const PrnHeadSettings& Settings() const { return *settings_; }

    int GetGroupSize() const { return static_cast<int>(groupSize_); }
    int GetChannels() const { return static_cast<int>(channels_); }
    int GetHeadCount() const { return headCount_; }
    int GetBitsPerPixel() const { return static_cast<int>(bitsPerPixel_); }
    int GetXDpi() const { return static_cast<int>(xDpi_); }
    int GetNozzleRowsPerHead() const { return nozzleRowsPerHead_; }
    int GetNozzleRowsPerInch() const { return 600; }
    int GetHalfBandHeight() const { return static_cast<int>(split_.halfBandHeight2); }
    int GetRowGroupLines() const { return static_cast<int>(split_.rowGroupLines); }
    int GetColumnUnits() const { return static_cast<int>(split_.columnUnits); }
    int GetHeadBoardType() const { return static_cast<int>(headBoardType_); }
    const std::string& GetProgramFolder() const { return programFolder_; }
    int GetExtraWidth() const { return maxRowX_[0] > maxRowX_[1] ? maxRowX_[0] : maxRowX_[1]; }
    const uint8_t* GetFanHeads() const { return settings_->fanHeads; }
    int GetRowsPerChannel() const { return rowsPerChannel_; }
    int GetLineMapSize() const { return lineMapSize_; }
    const int32_t* GetHeadYOffsets() const { return settings_->headYOffsets; }
    int GetMaxHeadYOffset() const;
    int GetArrayHeight() const { return GetMaxHeadYOffset() + nozzleRowsPerHead_; }
    int GetFirstGroupSpan() const;
    // Index channel + channels * (head + headCount * half).
    const int16_t* GetRowX(int direction) const { return rowX_[direction ? 1 : 0].data(); }
    int GetRowXMax(int i) const;
    int GetMaxGroupSpread() const;
    int GetMaxGroupSum() const { return maxGroupSum_; }
    int GetUsableNozzleRows() const;
    int GetTotalOverlapRows() const;
    // Overlap rows of head h, channel k at index h * channels + k.
    const int32_t* GetOverlapTable() const { return overlapTable_.data(); }

    // Overlap densities in percent per head for a print direction (0: overlapRight, 1: overlapLeft).
    const double* GetOverlapDensity(int direction) const { return overlapDensity_[direction ? 1 : 0]; }
    int GetTotalNozzleRows() const { return totalNozzleRows_; }
    int GetRowXCount() const { return static_cast<int>(rowX_[0].size()); }

    int GetOverlapType() const { return static_cast<int>(overlapType_); }
    int GetFeatherMode() const { return featherMode_; }
    int GetFirstGroupOverlap() const { return static_cast<int>(firstGroupOverlap_); }
    int GetCompensateColour() const { return static_cast<int>(compensateColour_); }
    int GetPrinterCount() const { return static_cast<int>(printerCount_); }
    int GetCachePasses() const { return static_cast<int>(cachePasses_); }
    const uint16_t* GetLineMap() const { return settings_->lineMap; }
    // Band split words 6 x 7 and 6 x 7 x 8, and the nozzle rows per inch times the row factor.
    int GetSplitProduct() const { return static_cast<int>(word67_); }
    int GetSplitProduct3() const { return static_cast<int>(word678_); }
    int GetScaledNozzleRowsPerInch() const { return nozzleRowsPerInch_; }

    // For a once-per-job computation of the grouped spreads outside the usable-rows query.
    void SetGroupSpread(const int spread[4], int maxGroupSum) const;

private:
    explicit HeadLayout(const PrnHeadSettings& settings);
    bool Build();

    const PrnHeadSettings* settings_;
    BandSplit split_{};
    uint32_t word67_ = 0, word678_ = 0;
    int rowFactor_ = 1;
    int rowsPerChannel_ = 2;
    int nozzleRowsPerHead_ = 0;
    int nozzleRowsPerInch_ = 600;
    int totalNozzleRows_ = 0;
    int lineMapSize_ = 0;
    uint32_t headBoardType_ = 0, bitsPerPixel_ = 0, channels_ = 0;
    int headCount_ = 0;
    uint32_t xDpi_ = 0, groupSize_ = 0, overlapType_ = 0;
    uint8_t featherMode_ = 0;
    uint32_t firstGroupOverlap_ = 0, compensateColour_ = 0, printerCount_ = 0, cachePasses_ = 0;
    std::string programFolder_;
    std::array<const double*, 2> overlapDensity_{};
    std::vector<int32_t> overlapTable_;
    std::array<std::vector<int16_t>, 2> rowX_;
    std::array<int, 2> maxRowX_{};
    mutable std::array<int, 4> groupSpread_{};
    mutable int maxGroupSum_ = 0;
};
