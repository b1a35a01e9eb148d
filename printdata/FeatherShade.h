#pragma once
// Feathering: consecutive passes overlap by F nozzle rows; both copies of the seam are thinned with
// complementary threshold masks that ramp over the F rows, so the seam between passes fades. The
// masks take their threshold rows from the paper position, so the lower zone of one pass and the
// upper zone of the later pass over the same paper rows print every pixel exactly once.

#include "printdata/ThresHold.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeadLayout;

class BandFeather {
public:
    static constexpr int kMaxHeads = 64;
    static constexpr int kMaskChannels = 4;
    static constexpr int kExtraMaskRows = 400;

    virtual ~BandFeather();
    virtual void FeatherSideBySide(uint8_t* const* buffers, int channel, int mode, int heads, int lines,
                                   int pass) = 0;
    virtual void FeatherStacked(uint8_t* const* buffers, int channel, int mode, int heads, int lines,
                                int pass) = 0;

    // Before each pass of the end-of-job flush: a flag already held adds one to the drain count.
    void SetDrainFlag(uint8_t flag);
    void SetDirection(int direction) { direction_ = direction ? 1 : 0; }
    void SetBufferCount(int buffers) { buffers_ = buffers; }
    void SetBidirectional(bool on) { bidirectional_ = on; }
    // Copies each head's first overlap rows and works out the grouped spreads once per job.
    void SetHeadLayout(const HeadLayout* layout);

    int DrainCount() const { return drainCount_; }
    int FeatherRows() const { return F_; }
    int MaskStride() const { return stride_; }
    // Row j of mask (channel, side); side 0 is the lower end of a pass, side 1 the upper end.
    const uint8_t* MaskRow(int channel, int side, int row) const;

protected:
    BandFeather(int bpp, int rowWidth, int R, int e, int F, const std::string& dataFolder);
    uint8_t* Mask(int channel, int side) { return masks_[static_cast<size_t>(channel + 4 * side)].data(); }
    int MaskRows() const { return F_ + kExtraMaskRows; }

    uint8_t drainFlag_ = 0;
    int drainCount_ = 0;
    int direction_ = 0;
    bool bidirectional_ = false;
    int bpp_ = 0;
    int rowWidth_ = 0;
    int rowBytes_ = 0;
    int R_ = 0, e_ = 0, F_ = 0, buffers_ = 0;
    int stride_ = 0;
    const HeadLayout* layout_ = nullptr;
    std::array<std::array<int, kMaxHeads>, 2> ov_{};
    // Values of a complete usable-rows query, taken once so the workers never see one in progress.
    int usableRows_ = 0;
    int maxGroupSum_ = 0;
    std::array<int, 4> groupSpread_{};
    std::array<std::vector<uint8_t>, 8> masks_;
};

class FeatherShade : public BandFeather {
public:
    // bpp, pass row width in pixels, R rows per pass step, e rows to compose, F feather rows.
    FeatherShade(int bpp, int rowWidth, int R, int e, int F, const std::string& dataFolder);
    ~FeatherShade() override;

    void FeatherSideBySide(uint8_t* const* buffers, int channel, int mode, int heads, int lines,
                           int pass) override;
    void FeatherStacked(uint8_t* const* buffers, int channel, int mode, int heads, int lines, int pass) override;

    void BuildMasks(int channel, int startRow, int count, int side);
    void ApplyMask(uint8_t* source, uint8_t* destination, int side, int maskRow, int channel);

private:
    uint8_t* BufferRow(uint8_t* const* buffers, int row) const;
    void ApplyToRow(uint8_t* const* buffers, int row, int side, int maskRow, int channel, int maskCount);

    std::unique_ptr<ThresHold> thresholds_;
};
