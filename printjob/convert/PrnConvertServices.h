#pragma once
// What the PRN conversion needs of the main window: its message display, its day log and the two
// job flags the converters watch. The main window implements it; tests give a recording fake.
#include <string>

class PrnConvertServices {
public:
    virtual ~PrnConvertServices() = default;

    // The window's ShowMessage: board -1 for none; onThread false returns when the box has closed.
    virtual void ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread) = 0;
    // A coded day-log line (the window's WriteLog).
    virtual void WriteLog(int code, const std::string& text) = 0;
    // The job's cancel request (busy flag 11).
    virtual bool IsCancelRequested() = 0;
    // A print job is running (the print-job thread's flag).
    virtual bool IsPrinting() = 0;
    // The pauses of the waits and retries; tests may shorten them.
    virtual void Sleep(int ms);
};
