// The peripheral drive word per machine options and states, as the simulated board receives it.
#include <atomic>
#include <cstdio>
#include <thread>

#include "boardlink/store/MachineTables.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "tests/boardlink/support/MotionRig.h"

namespace motiontest {
namespace {

// One row of the table: the settings and files written beforehand, the machine flags to raise, the
// value handed to the drive and the word the board must receive. The value has 64 bits and the
// word 32 because a row checks that the upper half is dropped.
struct DriveCase {
    std::string name;
    std::map<std::string, double> settings;
    std::map<std::string, std::string> files;
    std::function<void(MachineState&)> state;
    uint64_t value;
    uint32_t word;
};

// Adds a PeripheralDrive to the motion rig, sharing its state, store, link and lamp indexes. A
// test calls Start itself, then compares the word the simulated board received with what was
// asked.
class DriveSim : public MotionRig {
protected:
    void Start()
    {
        // Comes first, since the lines below dereference set_, store_ and motion_ and hand over
        // the link.
        StartBoard();
        drive_ = std::make_unique<PeripheralDrive>(state_, *set_, *store_, *motion_, lamps_);
        drive_->SetBoards({link_.get()});
        drive_->SetShowMessage([this](const std::string& zh, const std::string& en, int board, bool) {
            // The message may be shown from a thread other than the test's, so the list is guarded
            // by a lock.
            std::lock_guard<std::mutex> hold(shownLock_);
            shown_.push_back({zh, en, board});
        });
    }
    void TearDown() override
    {
        motion_.reset();  // joins its helper threads, which may still use the drive word
        drive_.reset();
        MotionRig::TearDown();
    }
    std::unique_ptr<PeripheralDrive> drive_;
};

TEST_F(DriveSim, WordsPerMachineOptionsAndStates)
{
    Start();
    auto none = [](MachineState&) {};
    // Print signal option 3 sets bit 10 (0x400), seven above the option. Option 30 gives 37, which
    // wraps modulo 32 to bit 5 (0x20). The plain busy lamp is bit 16: with busy at 0 it is
    // cleared, turning 0xFFFF0000 into 0xFFFE0000. On V5 the indexes 4 to 7 cover bits 8 to 11:
    // idle clears all of 0xF00, busy gives 0xC00, and alarm with a continuous Y move gives 0xB00.
    const std::vector<DriveCase> cases = {
        {"plain value", {}, {}, none, 0x1234, 0x1234},
        {"only the low 32 bits go out", {}, {}, none, 0x12300000055ull, 0x55},
        {"zero stays zero", {}, {}, none, 0, 0},
        {"print signal while printing", {{"m_print_singal_out", 3}}, {}, [](MachineState& s) { s.printing = 1; }, 0x1, 0x401},
        {"print signal wraps", {{"m_print_singal_out", 30}}, {}, [](MachineState& s) { s.printing = 1; }, 0, 0x20},
        {"no print signal when idle", {{"m_print_singal_out", 3}}, {}, none, 0, 0},
        {"dryer on a heated machine", {{"m_is_exist_heating", 1}}, {}, [](MachineState& s) { s.dryer = 1; }, 0, 1u << 17},
        {"dryer flag without heating", {}, {}, [](MachineState& s) { s.dryer = 1; }, 0, 0},
        {"fan needs more than two boards", {{"m_v5", 1}}, {}, [](MachineState& s) { s.suctionFan = 1; }, 0, 0},
        {"busy lamp of this board", {}, {{"warn_light.txt", "1"}}, [](MachineState& s) { s.busy = 1; }, 0, 1u << 16},
        {"busy lamp off, other boards' lamps untouched", {}, {{"warn_light.txt", "1"}},
         [](MachineState& s) { s.alarm = 1; }, 0xFFFF0000, 0xFFFE0000},
        {"lamps off without the warning light", {}, {}, [](MachineState& s) { s.busy = 1; }, 0, 0},
        {"V5 lamps: idle", {{"m_v5", 1}}, {{"warn_light.txt", "1"}, {"light_index_v5.txt", "4;5;6;7"}}, none, 0xF00, 0},
        {"V5 lamps: busy and signal", {{"m_v5", 1}}, {{"warn_light.txt", "1"}, {"light_index_v5.txt", "4;5;6;7"}},
         [](MachineState& s) { s.busy = 1; }, 0, 0xC00},
        {"V5 lamps: running and alarm", {{"m_v5", 1}}, {{"warn_light.txt", "1"}, {"light_index_v5.txt", "4;5;6;7"}},
         [](MachineState& s) { s.alarm = 1, s.continuousYMove = 1; }, 0, 0xB00},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one program folder, one store and one state, so the files, settings and
        // flags of the row before are cleared first. A new row that uses another file, key or flag
        // needs it added to these lists.
        for (const char* f : {"warn_light.txt", "light_index_v5.txt", "light_index.txt"}) std::remove(Exe(f).c_str());
        for (const auto& [name, text] : c.files) WriteExeFile(name, text);
        for (const char* key : {"m_print_singal_out", "m_is_exist_heating", "m_v5"}) SetSetting(key, 0);
        for (const auto& [key, value] : c.settings) SetSetting(key, value);
        for (MachineState::Flag* f : {&state_.printing, &state_.dryer, &state_.suctionFan, &state_.busy, &state_.alarm,
                                      &state_.continuousYMove})
            *f = 0;
        c.state(state_);
        // Must follow the files and settings of the row, as it depends on the V5 setting and the
        // light index files, and must come before the drive call that uses lamps_.
        LoadLightIndex(lamps_, store_->IsV5(), false);
        ASSERT_TRUE(drive_->SetPeripheralDriveValue(c.value, false, 0, false));
        EXPECT_EQ(board_->DriveWord(), c.word);
        // What is remembered is the caller's value, not the word sent: for 0x12300000055 the board
        // gets 0x55 while the full value is kept.
        EXPECT_EQ(drive_->GetLastDriveValue(0), c.value);
    }
    EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(DriveSim, YMoveWordAddsThePumpsAndIsKept)
{
    Start();
    ASSERT_TRUE(drive_->SendYMoveDriveValue(1, false, 0));
    // The pumps add 0x03C0FF00, that is bits 8 to 15 and 22 to 25, to the 1 that was passed.
    EXPECT_EQ(board_->DriveWord(), 0x03C0FF01u);
    EXPECT_EQ(drive_->GetKeptLowNibble(), 1u);
    // The kept word is the value passed in, without the pump bits that went out with it.
    EXPECT_EQ(drive_->GetLastYMoveWord(), 1);
    ASSERT_TRUE(drive_->SendYMoveDriveValue(int(0x30000000), false, 0));
    // This value has no low nibble and goes out as it is, with no pump bits added.
    EXPECT_EQ(board_->DriveWord(), 0x30000000u);
    EXPECT_EQ(drive_->GetKeptHighNibble(), 0x30000000u);
    // The kept value is sent again by keepLast.
    ASSERT_TRUE(drive_->SetPeripheralDriveValue(0x77, false, 0, false));
    ASSERT_TRUE(drive_->SetPeripheralDriveValue(0, false, 0, true));
    EXPECT_EQ(board_->DriveWord(), 0x77u);
}

TEST_F(DriveSim, AWordForABoardThatCannotBeReachedIsReportedAsNotSent)
{
    Start();
    Cwinpcap unreachable;  // never connected
    // Board 0 is the working link and board 1 the unconnected one. Index 5 lies outside the list
    // and counts as a board the machine does not have.
    drive_->SetBoards({link_.get(), &unreachable});
    EXPECT_FALSE(drive_->SetPeripheralDriveValue(0x55, false, 1, false));
    EXPECT_FALSE(drive_->SendYMoveDriveValue(1, false, 1));
    // Boards the machine does not have are no failure.
    EXPECT_TRUE(drive_->SetPeripheralDriveValue(0x55, false, 5, false));

    // The board will not acknowledge, so the send runs to its deadline; 0.3 keeps that wait short.
    link_->SetSendDeadline(0.3);
    FaultPlan faults;
    faults.neverAcknowledge = true;
    board_->SetFaults(faults);
    EXPECT_FALSE(drive_->SetPeripheralDriveValue(0x66, false, 0, false));
    // Exactly one message after three failed calls: the two for the unconnected board returned
    // false without showing anything.
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].english, "Send command failed!");
    EXPECT_EQ(ShownMessages()[0].board, 0);
}

// While a failed send is told, a message box on its own thread switches the outputs of every board
// through the same drive: the drive must be free by then, or the two wait for each other.
TEST_F(DriveSim, ASendFailureIsToldWithTheDriveFree)
{
    Start();
    std::thread box;
    std::atomic<bool> switched{false};
    bool switchedWhileTold = false;
    int told = 0;
    drive_->SetShowMessage([&](const std::string&, const std::string&, int, bool) {
        // Only the first message starts a thread. Assigning to box while it is still joinable
        // would end the program.
        if (told++ != 0) return;
        box = std::thread([&] {
            // Board 5 does not exist here, so nothing is sent and the call finishes as soon as it
            // can get the drive.
            drive_->SetPeripheralDriveValue(0, false, 5, false);
            switched = true;
        });
        // The wait happens inside the message callback, while the failing call is still on the
        // stack. If that call held the drive, the other thread could not finish and this would
        // give false after the timeout.
        switchedWhileTold = Eventually([&] { return switched.load(); }, 5);
    });
    link_->SetSendDeadline(0.3);
    FaultPlan faults;
    faults.neverAcknowledge = true;
    board_->SetFaults(faults);
    for (const bool yMove : {false, true}) {
        SCOPED_TRACE(yMove ? "Y-move word" : "drive word");
        told = 0;
        switched = false;
        switchedWhileTold = false;
        EXPECT_FALSE(yMove ? drive_->SendYMoveDriveValue(1, false, 0) : drive_->SetPeripheralDriveValue(0x66, false, 0));
        // Joined in each round, because the thread uses locals of this test and box is assigned
        // again for the second send path.
        if (box.joinable()) box.join();
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(switchedWhileTold) << "the drive stayed taken while its failure was told";
    }
}

TEST_F(DriveSim, TheStopOfTheMediaFeedSwitchesTheOutputsOffLater)
{
    Start();
    // A nonzero word first, so that the 0 at the end can only come from the stop.
    ASSERT_TRUE(drive_->SetPeripheralDriveValue(0x1234, false, 0, false));
    motion_->SetOutputReset([this] { drive_->ResetPeripheralOutputsLater(); });
    motion_->StopMotor(MotionControl::kMotorY);
    // The outputs are reset later, not within StopMotor, so the word is polled.
    EXPECT_TRUE(Eventually([this] { return board_->DriveWord() == 0; }));
}

}  // namespace
}  // namespace motiontest
