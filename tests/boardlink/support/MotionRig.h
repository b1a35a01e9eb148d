#pragma once
// The machine control against a simulated main board in process: the board link over the
// in-memory network, the main window's message set and parameter store, the motion control on a
// scaled clock (time runs `scale` times faster than the wall clock), and a listener that hears
// every frame the PC sends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/LampSlots.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/MotionClock.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "platform/net/MemoryNetwork.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardSim.h"

namespace motiontest {

bool Eventually(const std::function<bool()>& condition, double seconds = 10);

// Seconds and sleeps `scale` times faster than real time; a sleep of 100 ms or more lasts at
// least 100 ms of real time.
class ScaledClock : public MotionClock {
public:
    explicit ScaledClock(double scale);
    double Seconds() override;
    void SleepMs(int ms) override;

private:
    double scale_;
    double start_;
};

struct Shown {
    std::string chinese;
    std::string english;
    int board;
};

// A frame the PC sent: its command word and the raw bytes.
struct Sent {
    uint32_t command;
    std::vector<uint8_t> bytes;
    uint32_t Word(size_t offset) const;
};

class MotionRig : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file beside the program (before StartBoard for files the store reads at start).
    void WriteExeFile(const std::string& name, const std::string& text);
    // Starts the board and the link; the parameter store, message set and motion control follow.
    void StartBoard(double clockScale = 50.0);
    // Sets a setting of the main message set's "EEPROM设置".
    void SetSetting(const std::string& key, double value);
    // Sends "参数设置" with this speed for a motor straight to the board (the board's profile).
    void SetBoardMotorSpeed(int motor, double speed);
    // Waits until the board's sensors have reached the link (debounce of eight status frames).
    void SettleSensors();
    // Frames the PC sent since the last call.
    std::vector<Sent> TakeSent();
    std::vector<Shown> ShownMessages();
    static std::vector<Sent> WithCommand(const std::vector<Sent>& sent, uint32_t command);

    MemoryNetwork net_;
    std::unique_ptr<Decode> simCodec_;
    std::unique_ptr<RawPort> boardPort_;
    std::unique_ptr<RawPort> listener_;
    std::unique_ptr<BoardSim> board_;
    std::unique_ptr<MessageSet> set_;
    std::unique_ptr<CParamStore> store_;
    std::unique_ptr<Cwinpcap> link_;
    std::unique_ptr<ScaledClock> clock_;
    MachineState state_;
    LampSlots lamps_;
    std::unique_ptr<MotionControl> motion_;

    bool haveSent_ = false;
    uint32_t lastSequence_ = 0;  // of the last frame TakeSent saw
    std::mutex shownLock_;
    std::vector<Shown> shown_;
    std::vector<std::string> writtenParameters_;
    std::atomic<int> hostMessages_{0};
};

}  // namespace motiontest
