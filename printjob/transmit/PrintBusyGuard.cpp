#include "printjob/transmit/PrintBusyGuard.h"

#include <chrono>
#include <thread>

#include "printjob/records/PrintJobServices.h"

BoardDriveReset::BoardDriveReset(PrintJobServices& window) : window_(window) { SendAll(); }

BoardDriveReset::~BoardDriveReset()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    SendAll();
}

void BoardDriveReset::SendAll()
{
    // The drive value skips boards whose link is down.
    const int boards = window_.GetBoardCount();
    for (int board = 0; board < boards; ++board) window_.SetPeripheralDriveValue(0, false, board, false);
}

PrintBusyGuard::PrintBusyGuard(PrintJobServices& window, std::atomic<uint8_t>& flag, uint8_t value)
    : hold_(flag, value), reset_(window)
{
}

PrintBusyGuard::~PrintBusyGuard()
{
    // The flag drops before the reset's last words, so they go out without its lamp.
    hold_.flag.store(0);
}
