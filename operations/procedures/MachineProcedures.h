#pragma once
// The machine procedures of the main window: return to origin and capping (OriginReturn.cpp),
// cleaning runs and ink suction (CleaningRun.cpp), flash spray (FlashSpray.cpp), moisturising
// (AutoWetSpray.cpp), manual motor move (ManualMotorMove.cpp), media width (MediaWidth.cpp) and
// the release-protection step (ReleaseProtection.cpp). They run over the main window's motion
// control, drive word and parameter store, and reach the rest of the window through
// ProcedureHost. The main window owns one and forwards its operations of the same names.
//
// Busy flags that a procedure tests and takes (origin return, capping move, cleaning run, flash
// spray, moisturising) are taken with one compare-exchange (MachineState::Claim). Threads the
// procedures start are owned here; StopThreads asks them to end and joins them. Every wait of a
// flash-spray handshake ends within the spray time plus kSprayMargin seconds.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "operations/procedures/ProcedureHost.h"
#include "operations/procedures/ProcedureThreads.h"

class CParamStore;
class Cwinpcap;
class MessageSet;
class MotionControl;
class PeripheralDrive;
struct MachineState;

// The motor test request of the calibration wizard (window message 1148).
struct MotorMoveRequest {
    int maxspeed = 0;
    int minspeed = 0;
    double acctime = 0;
    int moven = 0;
    int motorid = 0;
    int direction = 0;
    bool stop = false;  // stop motorid instead of moving it
};

class MachineProcedures {
public:
    // Seconds a spray handshake waits beyond the spray time for a board to become idle or finish.
    static constexpr double kSprayMargin = 10.0;
    static constexpr double kSprayStartupSeconds = 6.0;
    static constexpr int kSprayTries = 8;

    MachineProcedures(MachineState& state, MotionControl& motion, PeripheralDrive& drive, CParamStore& store,
                      MessageSet& messages, ProcedureHost& host);
    ~MachineProcedures();
    MachineProcedures(const MachineProcedures&) = delete;
    MachineProcedures& operator=(const MachineProcedures&) = delete;

    // Asks every thread the procedures started to end and joins them.
    void StopThreads();
    size_t GetThreadCount() { return threads_.Count(); }

    // ---- return to origin and capping (OriginReturn.cpp)
    // A second call while one runs stops the first at its next poll (no motor stop is sent).
    void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin);
    bool MoWetMove(bool allowMoisturising);
    // The idle capping step (the board status loop and the end of a job list call it).
    void AutoCapHeads();
    void ParkBeforeShutdown();

    // ---- cleaning runs and ink suction (CleaningRun.cpp)
    void RunCleaningProcedure(int n);
    void StartCleaningThread(int n);
    void SuckInk(int seconds);
    void PanelCleaningScreen();

    // ---- flash spray (FlashSpray.cpp)
    // False when the machine could not be prepared or a board did not spray; true when every
    // board sprayed, and when skipped (running already, or within 6 s of start-up).
    bool FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength, bool inkStackHomeFirst);
    bool FlashSprayHandshake(int board, uint32_t sprayWord, std::atomic<bool>* doneFlags, unsigned sprayTime);
    bool SendFlashSpraySettings(double span, double count, double frequencyHz, int board, int printerIndex);
    bool IsFlashSprayIdle() const { return true; }
    void SetLoadedWaveFile(const std::string& name);
    const std::string& GetLoadedWaveFile() const { return loadedWaveFile_; }

    // ---- moisturising (AutoWetSpray.cpp)
    void StartAutoWetSprayThread();
    void AutoWetSprayThread();
    // True on the moisturising thread.
    static bool OnAutoWetSprayThread();

    // ---- manual motor move (ManualMotorMove.cpp)
    void ManualMotorMove(const MotorMoveRequest& request, bool skipConfirmation);

    // ---- media width (MediaWidth.cpp)
    void StartPaperWidthTest();
    int AutoMeasureMediaThread();
    void MeasureMediaWidth();
    bool IsMediaMeasurementRunning() const { return mediaThreadRunning_.load() != 0; }

    // ---- release protection (ReleaseProtection.cpp)
    bool ReleaseProtection();

private:
    void Log(int code, const std::string& text) { host_.WriteLog(code, text); }
    void Show(const std::string& chinese, const std::string& english) { host_.ShowMessage(chinese, english, -1); }
    void ShowInkStackHomingFailure();
    bool LinkLost() { return host_.IsLinkLost(); }
    void Sleep(int ms);
    double Now();
    Cwinpcap* Board(int index);
    double Pose();
    bool Stopping() const { return threads_.Stopping(); }
    uint32_t SprayReport(Cwinpcap* board);

    MachineState& state_;
    MotionControl& motion_;
    PeripheralDrive& drive_;
    CParamStore& store_;
    MessageSet& messages_;
    ProcedureHost& host_;

    std::atomic<uint8_t> mediaThreadRunning_{0};
    std::string loadedWaveFile_;
    ProcedureThreads threads_;  // last: joined before the rest goes
};
