#pragma once
// The main window's side of the board links: the nine links and the used ones, their start, the
// shared log lock and adapter use table, the 100 ms link watchdog and the link-lost test.
// The main window owns one and forwards its own operations of the same names to it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "common/CriticalSection.h"
#include "common/StopWatch.h"

class BoardLinkSet {
public:
    static constexpr int kMaxBoards = 9;
    static constexpr int kInitialMissedCycles = 100;  // lost until every board was heard once
    static constexpr int kWatchdogPeriodMs = 100;

    BoardLinkSet();
    // Stops the watchdog and every receive thread.
    ~BoardLinkSet();
    BoardLinkSet(const BoardLinkSet&) = delete;
    BoardLinkSet& operator=(const BoardLinkSet&) = delete;

    // Board set-up: the first `count` links are used (1..9). Board i of several gets index i and
    // number i + 1; a single board gets index -1 and number 1. All share board 1's voltage table.
    void SetBoardCount(int count);
    int GetBoardCount() const { return int(used_.size()); }
    Cwinpcap* Board(int index) const;
    const std::vector<Cwinpcap*>& Boards() const { return used_; }

    // What the links are given when they start.
    void SetNetworkTimeout(double seconds);  // whole seconds 5..60 from the time-out file
    double GetNetworkTimeout() const { return networkTimeout_; }
    void SetSingleEepromMode(bool on) { singleEepromMode_ = on; }
    void SetCodec(Decode* codec) { codec_ = codec; }
    // Adapters the boards may use; empty means every wired adapter.
    void SetBoardAdapters(std::vector<std::string> adapters) { boardAdapters_ = std::move(adapters); }
    // Takes the adapters from the board adapter setting file beside the program.
    void LoadBoardAdapterSetting();
    const std::vector<std::string>& GetBoardAdapters() const { return boardAdapters_; }
    // Seams for tests and the in-process simulator, applied to every link.
    void SetPortFactory(RawPortFactory factory);
    void SetAdapterSource(std::function<std::vector<std::string>()> source);
    void SetLinkSpeedSource(std::function<double(const std::string&)> source);

    // Gives every used link its shared state and starts its receive thread; returns the board count.
    int StartBoardLinks();

    // --- link watchdog ---
    // Takes every board's frame-received flag; true when all had one.
    bool CheckBoardsAlive();
    // One 100 ms cycle.
    void LinkAliveStep();
    void ResetLinkLossCount() { missedCycles_ = 0; }
    // True when the missed cycles exceed the limit (time-out x 10); it then restarts the link
    // stopwatch and clears the good-cycle count.
    bool IsLinkLost();
    // Thread body of the watchdog: one LinkAliveStep every 100 ms until StopLinkWatchdog.
    static void LinkWatchdogThread(BoardLinkSet* links);
    void StartLinkWatchdog();
    void StopLinkWatchdog();
    // True when every used link is up and the last watchdog cycle heard every board: a send now is
    // expected to reach its board. False from the first cycle that misses a board until a cycle
    // hears them all again, so also while a loss is not declared yet.
    bool IsLinkUp() const;
    // Some board's link is down (Cwinpcap::IsLinkDown).
    bool IsAnyLinkDown() const;
    // True when every used link has its link-up event raised (peeked, not taken): each board came
    // up, or came back after a silence longer than the time-out.
    bool AllBoardsReportedLinkUp() const;
    int GetLastSilentBoard() const { return lastSilentBoard_.load(); }
    int GetGoodCycles() const { return goodCycles_.load(); }
    int GetMissedCycles() const { return missedCycles_.load(); }
    int GetMissedCycleLimit() const { return missedCycleLimit_.load(); }
    int GetSilentCycles(int board) const;

    // --- sends of the main window ---
    // The main window's message display: Chinese text, English text, board index or -1, asynchronous.
    using ShowMessageFn = std::function<void(const std::string&, const std::string&, int, bool)>;
    void SetShowMessage(ShowMessageFn fn) { showMessage_ = std::move(fn); }
    // "打印指令" with type 2 and checkn 0 (the check after a band); 1 on success, 0 after telling
    // the operator.
    int SendPrintCommand(Cwinpcap* link);

    // --- logs (the main window's) ---
    CriticalSection* LogLock() { return &logLock_; }
    void WriteLog(int code, std::string text, std::string fileName = std::string());
    void WriteLogW(int code, std::u16string text, std::string fileName = std::string());
    void WriteLogText(std::string text, std::string fileName = std::string());

    AdapterUseMap& AdapterUse() { return adapterUse_; }

private:
    std::array<std::unique_ptr<Cwinpcap>, kMaxBoards> links_;
    std::vector<Cwinpcap*> used_;
    std::array<uint8_t, kMaxBoards> boardFlags_{};
    std::array<std::atomic<int>, kMaxBoards> silentCycles_{};

    CriticalSection logLock_;  // log files and the adapter use table
    AdapterUseMap adapterUse_;
    BoardSightings sightings_;
    double networkTimeout_ = 5.0;
    bool singleEepromMode_ = false;
    Decode* codec_ = nullptr;
    std::vector<std::string> boardAdapters_;

    std::atomic<int> goodCycles_{0};
    std::atomic<int> missedCycles_{kInitialMissedCycles};
    std::atomic<int> missedCycleLimit_{50};
    std::atomic<int> lastSilentBoard_{0};
    std::mutex linkWatchLock_;  // IsLinkLost restarts the watch from any thread
    StopWatch linkWatch_;

    ShowMessageFn showMessage_;

    std::atomic<bool> stopWatchdog_{false};
    std::thread watchdog_;
};
