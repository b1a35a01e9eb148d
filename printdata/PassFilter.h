#pragma once
// Pass filters: which drops of a nozzle row a pass prints. One per colour channel and job.
// PureCpy copies rows (one-pass jobs); Filtrate holds N complementary masks cut from the shared
// threshold table, so every pixel is printable in exactly one of N consecutive passes.

#include "printdata/ThresHold.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeadLayout;

class I_Filtrate {
public:
    virtual ~I_Filtrate() = default;
    // Writes byteCount bytes of the filtered source row to dst.
    virtual void Apply(const uint8_t* src, uint8_t* dst, int pass, int maskRow, int byteCount) = 0;

    // From the second drained pass on, every pass moves the nozzle mapping by one more buffer.
    void SetDrainFlag(bool flag) {
        if (lastDrainFlag) ++drainShift;
        lastDrainFlag = flag;
    }
    void SetBufferCount(int count) { bufferCount = count; }

    int rowBytes = 0;            // written by the nozzle mapping on every call
    bool lastDrainFlag = false;
    int drainShift = 0;
    int bufferCount = 0;
    int nozzleBase = 0;          // written by the nozzle mapping, read back by the pass processor
    const HeadLayout* headLayout = nullptr;
};

class PureCpy : public I_Filtrate {
public:
    void Apply(const uint8_t* src, uint8_t* dst, int pass, int maskRow, int byteCount) override;
};

class Filtrate : public ThresHold, public I_Filtrate {
public:
    static constexpr int kMaxPasses = 8;
    static constexpr int kMaskRows = 544;

    Filtrate(int passes, int channel, uint8_t bpp, int width, uint8_t rangeMultiplier,
             const std::string& dataFolder);
    void Apply(const uint8_t* src, uint8_t* dst, int pass, int maskRow, int byteCount) override;

    int PassCount() const { return passCount_; }
    // Mask j: kMaskRows rows of Stride() bytes.
    const uint8_t* Mask(int j) const { return masks_[j].data(); }

private:
    int passCount_;
    int maskBytes_;
    std::vector<uint8_t> masks_[kMaxPasses];
};

enum class PassFilterError { None, BadPassCount, TableNotLoaded, NoMemory };

// passes 1: PureCpy; 2..8: Filtrate. Null with the reason in *error for a pass count outside 1..8,
// a threshold table that could not be loaded, or no memory.
std::unique_ptr<I_Filtrate> CreatePassFilter(int passes, int channel, uint8_t bpp, int width,
                                             uint8_t rangeMultiplier, const std::string& dataFolder,
                                             PassFilterError* error = nullptr);
const char* PassFilterErrorText(PassFilterError error);
