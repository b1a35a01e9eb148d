#pragma once
// The main window's machine state flags: plain bytes written by their owners (print job,
// procedures, monitors) and read without a lock by the motion procedures, the drive word and
// the toolbar state. One object, owned by the main window and shared by reference.
#include <array>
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
    Flag operatorPause{0};          // paused by the operator or the warning-time check; cleared per job and by continue
    Flag cancelRequest{0};
    Flag cleaningRunning{0};
    Flag raiseInProgress{0};        // the toolbar's raise procedure
    Flag jogRunning{0};             // an X jog (move left) runs, from its press to its thread's end
    Flag xJogStarting{0};           // an X jog was pressed and its thread has not begun yet
    Flag xMoveActive{0};            // the move-right press runs a return to origin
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

    // ---- the main window's further flags (the window's flag inventory, mainwindow/MAINWINDOW.md)
    static constexpr int kMaxBoards = 9;
    // A band sender or a board operation is busy on that board (one place per board link).
    std::array<Flag, kMaxBoards> boardBusy{};
    Flag cancelledWhilePaused{0};   // the stop request came while the job stood paused
    Flag jobCancelled{0};           // the job ended by cancel, stop or a lost link
    Flag originReturnBusy{0};       // a return to origin runs; a second request is refused
    Flag originReturnRunning{0};
    Flag capBusy{0};                // idle capping
    Flag wetMoveBusy{0};            // the capping move
    Flag manualMoveBusy{0};
    Flag pauseBusy{0};              // the pause procedure runs
    Flag cancelBusy{0};             // the cancel procedure runs
    Flag passLoopActive{0};         // the print-job routine is inside its pass section
    Flag motionWait{0};             // the print path waits for the motors to stop
    Flag cleaningState{0};          // a cleaning procedure is shown as running
    Flag hotFolderStarted{0};       // a hot-folder worker runs
    Flag hotFolderJobRunning{0};    // the print-job thread prints a hot-folder job
    Flag xJogCommandWanted{0};
    Flag yUpMoveActive{0};
    Flag yDownMoveActive{0};
    Flag messageBoxShown{0};        // the message display has a box open
    Flag panelReady{0};
    Flag panelCancelConfirm{0};
    Flag boardInitialising{0};
    Flag settingsWriteBusy{0};      // a settings window writes the boards' settings
    Flag statusLoopEnabled{1};      // the board status loop acts only while set
    // Set by the setup wizard: automatic ink-stack raises only while autoInkStack is set (clear
    // while its cleaning page is current); motionTest is set while its move or I/O test page is
    // current and holds back the automatic capping and the Y-jog release stop.
    Flag autoInkStack{1};
    Flag motionTest{0};

    // Takes a flag that claims a procedure: true for the one caller that found it clear.
    static bool Claim(Flag& flag)
    {
        uint8_t expected = 0;
        return flag.compare_exchange_strong(expected, 1);
    }
};
