#pragma once
// The printer's lifetime totals (area, length, time, remaining paper) on board 0's messages, and
// the per-pass progress update of the running job: its history record with the periodic in-place
// save, the speed, and the job's texts in the main window.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "boardlink/records/JobRecords.h"

class Decode;
class PrintJobServices;
struct _Message;

// Adds to "m_print_area" (m²) of board 0's "板卡信息"; 0 changes nothing.
void AddPrintArea(Decode& codec, _Message* boardInfo, double amount);
// Adds to "m_print_length" (m); counts "m_Remaining_paper_length" of "EEPROM设置" down while it is
// above 0 (it may end below 0 and then stays there). 0 changes nothing.
void AddPrintLength(Decode& codec, _Message* boardInfo, _Message* settings, double amount);
// Adds to "m_print_time" (seconds); 0 changes nothing.
void AddPrintTime(Decode& codec, _Message* boardInfo, double amount);

// "%02d:%02d:%02d" of whole seconds.
std::string FormatClockText(double seconds);

// What one progress update reads of the window.
struct PrintProgressView {
    double printedArea = 0;         // m² of the job so far
    double jobClockSeconds = 0;     // the job stopwatch's reading
    double passWidthM = 0;          // printed width of the last pass
    TaskStatistics statistics;      // the job's totals
    bool haveSelection = false;     // a job is selected in the job list
    bool selectionIsCurrent = false; // ... and it is the job that prints
    bool selectionHasFile = false;  // ... and it has a file path
    bool ripWhilePrinting = false;
    bool english = false;
};

class PrintProgress {
public:
    // Queues a control's text for the UI thread (the window's PostSetText by name).
    using TextSink = std::function<void(const std::string& control, const std::string& text)>;

    PrintProgress(PrintJobServices& window, TextSink sink);

    // One update after a pass: done d of total n, s seconds since the job started. A call while one
    // runs, or with no printed area yet, returns at once.
    void UpdatePrintProgress(int32_t done, int32_t total, double elapsed, const PrintProgressView& view);

    // Cleared when a job starts and when a run starts.
    void ResetForJob();
    double GetAreaSpeed() const { return areaSpeed_.load(); }
    double GetFraction() const { return fraction_.load(); }

private:
    PrintJobServices& window_;
    TextSink sink_;
    std::atomic<bool> busy_{false};
    // Read by the window's timer and the panel while a pass updates them.
    std::atomic<double> fraction_{0};
    std::atomic<double> areaSpeed_{0};
};
