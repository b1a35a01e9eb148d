#pragma once
// Simulated boards in process on one in-memory adapter, with what the main window drives them
// through: the board links and their watchdog, the message set, the parameter store, the motion
// control and the peripheral drive word. The machine is a V5 one with the warning light on, so
// the alarm lamp is bit 9 and the busy lamp bit 10 of every board's drive word. A listener hears
// every drive word the PC sends.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/LampSlots.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "platform/net/MemoryNetwork.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/InMemoryBoards.h"

namespace jobtest {

bool Eventually(const std::function<bool()>& condition, double seconds = 20);

constexpr uint32_t kAlarmLampBit = 1u << 9;
constexpr uint32_t kBusyLampBit = 1u << 10;

struct BoardDriveRig {
    // Call inside a test whose program folder and data root are temporary.
    explicit BoardDriveRig(int boards);
    // The same with each board's simulator configured by `configure` (board index, config).
    BoardDriveRig(int boards, const std::function<void(int, BoardSimConfig&)>& configure);
    ~BoardDriveRig();

    // Starts the links and the watchdog; true when every board was heard in one watchdog cycle.
    bool Connect(double seconds = 20);
    // Drive words each board was sent since the last call, in order (retries counted once).
    std::vector<std::vector<uint32_t>> TakeDriveWords();

    int boardCount;
    InMemoryBoards simulated;
    std::vector<std::unique_ptr<BoardSim>>& sims = simulated.Sims();
    std::unique_ptr<RawPort> listener;
    std::unique_ptr<MessageSet> messages;
    std::unique_ptr<CParamStore> store;
    std::unique_ptr<BoardLinkSet> links;
    MachineState state;
    LampSlots lamps;
    std::unique_ptr<MotionControl> motion;
    std::unique_ptr<PeripheralDrive> drive;
};

}  // namespace jobtest
