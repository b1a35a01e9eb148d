#pragma once
// The print-job side of a main window for tests. Drive words go to the rig's peripheral drive
// when one is attached; otherwise each call is recorded with the alarm flags it saw.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "boardlink/records/InkDayCounter.h"
#include "history/PrintHistoryAdministration.h"
#include "history/PrintHistoryRecord.h"
#include "printjob/records/ErrorLog.h"
#include "printjob/transmit/PassCommandQueue.h"
#include "printjob/records/PrintJobServices.h"

class PeripheralDrive;

namespace jobtest {

class FakePrintJobWindow : public PrintJobServices {
public:
    struct DriveCall {
        int board;
        uint64_t value;
        uint8_t flag;  // the watched flag when the word went out
    };

    // Needs the program folder and data root of the test (the store and the day counter make
    // their folders).
    FakePrintJobWindow();

    int GetBoardCount() override;
    bool SetPeripheralDriveValue(uint64_t value, bool unused, int board, bool keepLast) override;
    void WriteErrorLog(int code, const std::string& text) override { errorLog.Write(code, text); }
    PrintHistoryRecord& GetPrintHistoryRecord() override { return record; }
    PrintHistoryAdministration& GetPrintHistory() override { return *history; }
    InkDayCounter& GetInkDayCounter() override { return ink; }
    double GetBigCountPerLitre() override { return bigCountPerLitre; }
    PassCommandQueue& GetPassCommandQueue() override { return queue; }
    bool IsCancelRequested() override { return cancelRequest.load(); }
    bool IsCancelProcedureRunning() override { return cancelProcedureRunning.load(); }

    std::vector<DriveCall> DriveCalls();

    PeripheralDrive* drive = nullptr;  // not owned
    int boards = 3;                    // without a drive
    std::atomic<uint8_t>* watched = nullptr;  // recorded with each call

    ErrorLog errorLog;
    PrintHistoryRecord record;
    std::unique_ptr<PrintHistoryAdministration> history;
    InkDayCounter ink;
    double bigCountPerLitre = 0;
    PassCommandQueue queue;
    std::atomic<bool> cancelRequest{false};
    std::atomic<bool> cancelProcedureRunning{false};

private:
    std::mutex callsLock_;
    std::vector<DriveCall> calls_;
};

}  // namespace jobtest
