#pragma once
// The pattern print thread: turns a prepared pattern into rows of the window's RIP data queue, from
// which the window's timer starts the "Calibration" job. One thread at a time; it owns the
// pattern's bitmaps (taken from the canvas when the start routine ends, so drawing on the canvas,
// e.g. the job label, never touches them) and is joined by its owner.
//
// Modes: a band list fed `bandRepeat` times (bandRepeat above 0); a band list fed band by band as
// a worker fills it (band index j, the header's height the first band's times the band count); a
// single bitmap with an optional overlay bitmap and raw rows.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mainwindow/PatternPassStep.h"
#include "patterns/PatternBandList.h"
#include "patterns/PatternRows.h"

class CQuenlo;

struct PatternPrintJob {
    std::unique_ptr<platform::gfx::Bitmap> bitmap;   // single-bitmap mode
    std::unique_ptr<platform::gfx::Bitmap> overlay;  // printed with the bitmap
    std::vector<uint8_t> rawRows;                    // ORed into the bitmap's rows
    PatternBands bands;                              // repeated band list
    int bandRepeat = 0;
    std::shared_ptr<PatternBandList> bandList;       // band by band, filled by a worker
    int xResolution = 0;                             // 0: the store's x print resolution
};

// What a start routine sets besides the drawing (the start-routine contract).
struct PatternStartPlan {
    std::vector<PatternPassStep> steps;  // entries 0, 1, ... of the pass table
    int copies = 1;                      // copies along x of the calibration job
    bool keepCanvasBitmap = false;       // the drawing is in the job already; leave the canvas
    bool voltageTest = false;            // the voltage-test mark of the job
};

class PatternPrinter {
public:
    static constexpr int kBandListSettleMs = 1000;

    explicit PatternPrinter(CQuenlo& window);
    // Stops the feeding and joins the thread.
    ~PatternPrinter();
    PatternPrinter(const PatternPrinter&) = delete;
    PatternPrinter& operator=(const PatternPrinter&) = delete;

    // The start routine's end, inside the pattern gate: pending flag, pass table, x resolution,
    // copies, the canvas bitmap into the job when it has none, then the thread.
    void StartPattern(PatternStartPlan plan, PatternPrintJob job);
    // The thread alone (the job's bitmaps as given).
    void StartThread(PatternPrintJob job);
    // Running, or started and not yet ended.
    bool IsRunning() const { return running_.load(); }
    // Waits for a started thread to end (tests).
    void Join();
    // Feeding control of the thread (tests put a sleep of their own).
    void SetFeedControl(PatternFeedControl control) { control_ = std::move(control); }

private:
    void Run(PatternPrintJob job);
    bool Stopping() const;

    CQuenlo& window_;
    std::mutex threadLock_;
    std::thread thread_;  // under threadLock_
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    PatternFeedControl control_;
};
