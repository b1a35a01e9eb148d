#pragma once
// The colour-strip label: while a job prints, the engine asks for the label of each period of
// the label interval (PrnLabel's requested period) and waits until it is ready; this thread then
// draws the length printed so far ("3m") and the colour-strip text, converts it at 360 x 1200 dpi
// and marks the period ready. It draws on a canvas of its own, so the job label and the mark
// print, drawn on the main window's canvas by other threads, never share pixels with it; the label
// record is changed only under its lock.
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/records/PrnImage.h"
#include "printdata/PrnLabel.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CParamStore;

// What the label reads of the parameter store.
class ColorStripLabelSettings {
public:
    virtual ~ColorStripLabelSettings() = default;
    virtual bool ShowLength() = 0;          // the printed length is part of the label
    virtual std::string Text() = 0;         // the colour-strip text; empty when there is none
    virtual double XPrintResolution() = 0;
};

// Over the store: the length switch and the x print resolution from it; the text is the one of
// "marknew.txt" beside the program, which the store holds, read once.
class StoreColorStripSettings : public ColorStripLabelSettings {
public:
    explicit StoreColorStripSettings(CParamStore& store);
    bool ShowLength() override;
    std::string Text() override;
    double XPrintResolution() override;

private:
    CParamStore& store_;
    std::string text_;
};

// "%g" of the whole label intervals printed, in metres, then "m" (when the length is shown), then
// the colour-strip text. Rows count at the y resolution; an interval below one row counts none.
std::string ColorStripLabelText(uint32_t rows, double intervalMm, int yResolution, bool showLength,
                                const std::string& text);

class ColorStripLabel {
public:
    static constexpr double kIntervalMm = 1000.0;
    static constexpr int kStartYResolution = 1200;

    // Starts the thread.
    explicit ColorStripLabel(ColorStripLabelSettings& settings);
    // Stops and joins the thread.
    ~ColorStripLabel();
    ColorStripLabel(const ColorStripLabel&) = delete;
    ColorStripLabel& operator=(const ColorStripLabel&) = delete;

    // The job set-up: the job's y resolution and label width (dots), counters and periods back to
    // 0, and the blank label (ten spaces) drawn, so the engine has a label from its first row.
    void PrepareForJob(int yResolution, int labelWidthDots);
    // The engine's view of the label (PrnJobParams::colourStripLabel).
    PrnLabel& Label() { return label_; }
    // Rows printed, counted by the engine (PrnJobParams::rowCounter).
    std::atomic<int32_t>* RowCounter() { return &rows_; }
    double IntervalMm() const { return kIntervalMm; }
    // The running label row mark: one interval more per label drawn.
    int64_t NextRow() const { return nextRow_.load(); }
    // Copy of the label's PRN buffer, taken under the lock.
    std::vector<uint8_t> BufferCopy();

    void Stop();

private:
    void ThreadMain();
    // Draws the text and takes the result in as the label (with the lock held).
    void DrawLocked(const std::string& text);

    ColorStripLabelSettings& settings_;
    std::mutex lock_;
    CDrawCanvas canvas_;
    PrnImage image_;
    PrnLabel label_;
    std::atomic<int32_t> rows_{0};
    std::atomic<int64_t> nextRow_{0};
    std::atomic<int> yResolution_{kStartYResolution};
    std::atomic<int> labelWidth_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
