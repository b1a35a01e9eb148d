/*
 * Parks the carriage, has the settings decoded for the boards, then polls the write queue every 10
 * ms until it is empty. The stall limit measures time without progress, not the whole wait, so a
 * long queue may take longer than the limit.
 */
#include "updater/UpgradeCloseSteps.h"

#include <chrono>
#include <string>
#include <thread>

#include "mainwindow/CQuenlo.h"

bool RunUpgradeCloseSteps(CQuenlo& window, double stallSeconds)
{
    window.ParkBeforeShutdown();
    window.WriteLogText("退出打印软件");
    if (window.IsLinkLost()) return true;
    window.WriteBack().DecodeEepromSettings(true, window.Store());
    using Clock = std::chrono::steady_clock;
    // The write under way counts: a byte taken from the queue has not reached the board yet.
    auto pendingWrites = [&window] { return window.WriteQueue().PendingWrites(); };
    size_t last = pendingWrites().size();
    auto progressAt = Clock::now();
    while (size_t pending = pendingWrites().size()) {
        // Only a falling count restarts the clock: with a 10 s limit, going from 5 to 4 after 9 s
        // allows another 10 s, while a count that stays or grows does not.
        if (pending < last) progressAt = Clock::now();
        last = pending;
        const double stalled = std::chrono::duration<double>(Clock::now() - progressAt).count();
        if (window.IsLinkLost() || stalled > stallSeconds) {
            std::string list;
            for (const EepromWriteRequest& r : pendingWrites())
                list += " " + std::to_string(r.boardIndex) + ":" + std::to_string(r.address) + "=" + std::to_string(r.value);
            window.WriteLogText("升级前参数未写入板卡:" + list);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
