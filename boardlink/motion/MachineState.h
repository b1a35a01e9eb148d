#pragma once
// The main window's machine state flags: plain bytes written by their owners (print job,
// procedures, monitors) and read without a lock by the motion procedures, the drive word and
// the toolbar state. One object, owned by the main window and shared by reference.
#include <atomic>
#include <cstdint>

struct MachineState {
    using Flag = std::atomic<uint8_t>;

    Flag ready{0};                  // configuration read (or working offline)
    Flag printJobRunning{0};        // the print-job thread runs
    Flag printing{0};               // a job prints
    Flag patternJob{0};             // the running or next job is a test or calibration pattern
    Flag paused{0};
    Flag pauseRequest{0};
    Flag resumeRequest{0};
    Flag alarmPause{0};             // the job was paused by an alarm
    Flag cancelRequest{0};
    Flag cleaningRunning{0};
    Flag raiseInProgress{0};        // the toolbar's raise procedure
    Flag jogRunning{0};
    Flag inkStackMoveRunning{0};
    Flag toolbarProcedureRunning{0};  // carriage home, media measurement, paper test
    Flag idleMark{0};               // the idle toolbar is enabled
    Flag busy{0};                   // print, pause, cancel and status procedures
    Flag alarm{0};                  // an alarm is shown
    Flag continuousYMove{0};        // hot-key Y move
    Flag dryer{0};                  // dryer heating on
    Flag suctionFan{0};
    Flag mediaMeasurement{0};       // automatic media-width measurement runs
    Flag flashSprayRunning{0};
    Flag fullFlagSwitch{0};         // FullFlag flow control in use
    // Moisturising spray thread.
    Flag wetSprayRunning{0};
    Flag wetSprayStopRequest{0};
    Flag wetSprayFinished{0};
    // Seconds without paper movement that count as a paper stall.
    std::atomic<int32_t> paperErrorTime{0};
};
