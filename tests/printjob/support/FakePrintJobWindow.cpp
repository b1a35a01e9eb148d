/*
 * Notes every drive call together with the watched flag at that moment, then hands it to the
 * attached drive; with no drive the call simply succeeds and the preset board count applies.
 */
#include "FakePrintJobWindow.h"

#include "boardlink/motion/PeripheralDrive.h"

namespace jobtest {

FakePrintJobWindow::FakePrintJobWindow() : history(std::make_unique<PrintHistoryAdministration>()) {}

int FakePrintJobWindow::GetBoardCount() { return drive ? drive->GetBoardCount() : boards; }

bool FakePrintJobWindow::SetPeripheralDriveValue(uint64_t value, bool unused, int board, bool keepLast)
{
    {
        // The lock covers only the list, not the drive call below.
        std::lock_guard<std::mutex> hold(callsLock_);
        calls_.push_back({board, value, watched ? watched->load() : uint8_t(0)});
    }
    return drive ? drive->SetPeripheralDriveValue(value, unused, board, keepLast) : true;
}

std::vector<FakePrintJobWindow::DriveCall> FakePrintJobWindow::DriveCalls()
{
    std::lock_guard<std::mutex> hold(callsLock_);
    return calls_;
}

}  // namespace jobtest
