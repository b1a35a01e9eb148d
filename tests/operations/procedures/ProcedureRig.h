#pragma once
// The machine procedures against simulated boards: the boards on one in-memory adapter (or on
// veth pairs, given as ports), the board links with their watchdog, the message set, parameter
// store, motion control, drive word and cleaning machine of the main window, and a host that
// records logs (with the procedures' clock), messages, toolbar calls and questions. The boards
// and the procedures share one clock that runs `scale` times faster than the wall clock; a fast
// mode lets the time of sleeps pass at once (long moisturising periods).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanMachineLink.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionClock.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/LampSlots.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureHost.h"
#include "platform/net/MemoryNetwork.h"
#include "tools/boardsim/BoardSim.h"

namespace proctest {

bool Eventually(const std::function<bool()>& condition, double seconds = 30);

// The rig's clock runs at the wall clock's pace: the ink stack's moves are judged by its origin
// sensor, which the PC debounces over eight status frames, within fixed half-second waits. On a
// compressed clock a board thread starved by the load sends fewer frames in that half second, and
// raises and homings failed under ThreadSanitizer.
constexpr double kRigScale = 1.0;

class RigClock : public MotionClock {
public:
    explicit RigClock(double scale) : scale_(scale), wallAt_(Wall()) {}
    double Seconds() override;
    void SleepMs(int ms) override;
    // Fast: a sleep moves the time on by its length at once.
    void SetFast(bool fast);

private:
    static double Wall();
    std::mutex lock_;
    double scale_;
    double base_ = 0;
    double wallAt_;
    bool fast_ = false;
};

struct LogLine {
    double at;
    std::string text;
};

struct Shown {
    std::string chinese;
    std::string english;
    int board;
};

class ProcedureRig;

class RigHost : public ProcedureHost {
public:
    explicit RigHost(ProcedureRig& rig) : rig_(rig) {}
    std::vector<Cwinpcap*> Boards() override;
    CleanMachine& Cleaner() override;
    void WriteLog(int code, const std::string& text) override;
    void ShowMessage(const std::string& chinese, const std::string& english, int board) override;
    bool IsLinkLost() override;
    int GetMissedCycleCount() override;
    uint8_t GetSensorState(int board, int sensor) override;
    bool IsPrintActive() override { return printActive.load(); }
    double GetSecondsSinceStart() override { return secondsSinceStart.load(); }
    void DisableToolbar() override { ++toolbarDisabled; }
    void RefreshToolbar() override { ++toolbarRefreshed; }
    bool RestoreToolbarAfterJob(bool enableStart) override;
    void SetCleaningState(bool cleaning) override;
    bool IsCleaningConfigLoaded() override { return configLoaded.load(); }
    bool IsCleaningConfigValid() override { return configValid.load(); }
    CleanProcedureTable GetCleanProcedures() override;
    std::string GetCleanProcedureName(int n) override;
    double GetPrintAreaTotal() override { return 12.5; }
    double GetPrintLengthTotal() override { return 34.25; }
    void SetPanelDisplayLine(uint16_t address, const std::string& text) override;
    int GetPanelLineCount() override { return panelLines.load(); }
    bool IsPaperPresent() override { return true; }
    bool IsStoragePendulumOverLimit() override { return false; }
    void CommitXOriginText(const std::string& text) override;
    void QueueSettingsWrite() override;
    bool AskYesNo(const std::string& text, const std::string& title) override;

    // Recorded.
    std::vector<LogLine> Logs();
    // Every log line with its clock time, one per line, for failure output.
    std::string LogText();
    bool Logged(const std::string& text);
    std::vector<Shown> ShownMessages();
    std::vector<std::string> Questions();
    std::map<uint16_t, std::string> PanelLines();
    std::vector<std::string> xOriginTexts;         // under the rig's lock
    std::vector<std::vector<std::string>> queued;  // changed names at each settings write
    std::vector<bool> cleaningStates;

    // Set by the test.
    std::atomic<bool> printActive{false};
    std::atomic<double> secondsSinceStart{1000.0};
    std::atomic<bool> configLoaded{true};
    std::atomic<bool> configValid{true};
    std::atomic<bool> answerYes{true};
    std::atomic<int> panelLines{2};
    std::atomic<int> toolbarDisabled{0};
    std::atomic<int> toolbarRefreshed{0};
    std::vector<bool> restores;
    CleanProcedureTable table;                  // under the lock
    std::vector<std::string> names{"程序0", "程序1", "程序2"};
    // Called with each log line (on the logging thread).
    std::function<void(const std::string&)> onLog;
    std::mutex lock;

private:
    ProcedureRig& rig_;
    std::vector<LogLine> logs_;
    std::vector<Shown> shown_;
    std::vector<std::string> questions_;
    std::map<uint16_t, std::string> panel_;
};

class ProcedureRig {
public:
    // `boards` simulated boards on the in-memory adapter "mem0"; each configured by `configure`.
    ProcedureRig(int boards, double scale = kRigScale, const std::function<void(int, BoardSimConfig&)>& configure = {});
    // Boards on the given ports (already open) and links bound to the given PC adapters, with the
    // ports of the real network.
    ProcedureRig(std::vector<RawPort*> boardPorts, std::vector<std::string> pcAdapters, double scale = kRigScale);
    ~ProcedureRig();

    // Starts the links and the watchdog; true when every board was heard.
    bool Connect(double seconds = 30);
    // A setting of the main message set's "EEPROM设置".
    void Set(const std::string& key, double value);
    double Get(const std::string& key);
    // Waits until board 0's sensors have reached the link (eight status frames and more).
    void Settle();
    // Frames of "闪喷设置" each board got, from its simulator.
    std::vector<SprayCommand> Sprays(int board) { return sims[size_t(board)]->SprayCommands(); }
    double Pose() { return links->Boards()[0]->GetParamValue("板卡状态", "Pose"); }
    // The carriage placed `mm` from its origin position (X resolution 720 dpi).
    void PlaceCarriageMm(double mm);
    // Values of the messages of that name the PC sent since the last call (in-memory boards only).
    std::vector<std::map<std::string, double>> TakeSent(const std::string& message, const std::vector<std::string>& keys);

    std::unique_ptr<RigClock> clock;
    MemoryNetwork net;
    std::vector<std::unique_ptr<Decode>> codecs;
    std::vector<std::unique_ptr<RawPort>> ports;
    std::vector<std::unique_ptr<BoardSim>> sims;
    std::unique_ptr<RawPort> listener;
    std::unique_ptr<MessageSet> messages;
    std::unique_ptr<CParamStore> store;
    std::unique_ptr<BoardLinkSet> links;
    MachineState state;
    LampSlots lamps;
    std::unique_ptr<MotionControl> motion;
    std::unique_ptr<PeripheralDrive> drive;
    std::unique_ptr<CleanMachineLink> cleaner;
    std::unique_ptr<RigHost> host;
    std::unique_ptr<MachineProcedures> procedures;

private:
    void Build(int boards, const std::function<BoardSim*(int)>& makeSim);
};

}  // namespace proctest
