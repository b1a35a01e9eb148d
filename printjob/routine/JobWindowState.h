#pragma once
// The main window's values that the job routine reads and resets once per job. The window owns
// one and hands it to the routine through JobRoutineServices; flags that other threads set or
// poll (monitors, pattern builders, the waveform editor, the label thread) are atomics.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "common/StopWatch.h"

struct JobWindowState {
    // --- set by the print-job thread and the procedures that start jobs
    std::atomic<int> printQueueIndex{0};          // 0: first job of the run
    std::atomic<bool> patternPrint{false};        // calibration or test pattern built in memory
    std::atomic<bool> patternUsesJobLayout{false};
    std::atomic<bool> ripWhilePrinting{false};

    // --- set by other parts of the window
    std::atomic<bool> waveformEditActive{false};  // held by an open waveform edit
    std::atomic<bool> stepPatternActive{false};   // the step pattern builders; cleared by every return
    std::atomic<bool> paperEndWarned{false};      // the status monitor's paper-end warning
    std::atomic<bool> configUnread{false};        // the boards' configuration is not read yet
    std::atomic<bool> patternNoRowOffsets{false}; // the horizontal pattern prints without row offsets
    std::atomic<bool> patternInkByGroup{false};   // 8C1G pattern prints take the by-group ink order
    std::atomic<bool> copyBidirOffsets{false};    // one-shot: row offsets B copied into A
    std::atomic<bool> zeroRowOffsets{false};      // one-shot: row offsets zeroed
    std::atomic<int> patternXDpi{0};              // x dpi a pattern was drawn for
    // Voltage test prints check the voltages of real printing: the job loads the ordinary print
    // settings for them. Set or cleared by every pattern start, cleared when the job ends.
    std::atomic<bool> voltageTest{false};
    // Band kinds of the group calibration print (1 reference band, 0 head band), one per pass:
    // the band worker writes band i before it hands the band over, so the engine reading pass i
    // finds it written. Zeroed by the start, under the pattern gate (no job reads it then).
    static constexpr size_t kGroupPrintFlags = 1000;
    std::array<int32_t, kGroupPrintFlags> groupPrintFlags{};

    // --- kept from job to job
    std::atomic<uint32_t> directionWord{1};       // set by the print-job thread from the direction option
    std::atomic<double> labelIntervalMm{1000.0};  // the length label interval
    std::atomic<int> jobSequence{0};              // counts the jobs the print-job thread ran
    bool waveformsVerified = false;               // the read-back check passed once this run

    // --- per job (written by the routine)
    std::atomic<bool> converterRunning{false};
    std::atomic<bool> passCommandFailed{false};
    std::atomic<int> passCommandState{0};
    std::atomic<bool> extraPassPending{false};
    std::atomic<double> printedLengthMm{0.0};
    std::atomic<int32_t> labelRows{0};            // rows of the length label; the label thread reads it
    std::atomic<int32_t> labelNextRow{0};
    std::atomic<bool> paused{false};
    std::atomic<bool> jobStopped{false};
    std::atomic<bool> inkLowPaused{false};
    std::atomic<bool> convertStop{true};
    std::atomic<int> convertProgress{0x0FFFFFFF};
    std::atomic<int> passesSinceClean{0};
    std::atomic<int> colourStripWidth{0};         // colour-strip label width in print dots
    std::atomic<double> passAreaM2{0.0};          // printed area of the last pass
    std::atomic<double> firedWidthMm{0.0};        // fired width of the last pass (FullFlag)
    std::atomic<double> lastPassCommandTime{0.0}; // job clock when the last pass command was prepared
    std::atomic<int> currentStepNozzles{0};       // feed of the current pass in nozzle rows
    unsigned jobHeadCount = 0;
    unsigned totalHeadCount = 0;
    int scaledYDpi = 0;
    int passesPerGroup = 1;
    // The Y step unit: the y_move button's distance is divided by it (read on its own thread).
    std::atomic<double> stepFactor{0.001};
    std::string statusText;                       // feather percent and pass count
    LockedStopWatch jobClock;                     // started by the machine checks
};
