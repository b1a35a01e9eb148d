// Stop on release of the press-and-hold moves against the simulated main board: a jog whose
// toolbar button and panel key are both up is stopped; anything that still holds it keeps it going.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/boardlink/support/MotionRig.h"

namespace motiontest {
namespace {

using JogButton = MotionControl::JogButton;

// Starts a motor on the simulated board with a hand-made endless move, sets by hand the state that
// describes the jog, and calls the release check once. The outcome is read in three places: the
// stop commands sent, the log line, and whether the motor still runs. The X and Y checks each have
// a table of cases in which one thing at a time holds the move. Because the move bypasses the
// motion control, the jog flags have to be set separately, and the sent frames are cleared just
// before the check.
constexpr uint32_t kEndlessMove = 4;
constexpr uint32_t kStop = 5;
// Key word bits of the panel's jog keys (active low).
constexpr int kBitLeft = 22, kBitRight = 21, kBitUp = 18, kBitDown = 17;

class JogRelease : public MotionRig {
protected:
    // The base set-up and the board come first, since the callbacks are installed on the motion
    // control they work with. The callbacks read fixture members, so a test changes the button or
    // the owner by plain assignment.
    void SetUp() override
    {
        MotionRig::SetUp();
        StartBoard();
        motion_->SetJogButtonTest([this](JogButton b) { return held_ && *held_ == b; });
        motion_->SetYMoveOwnedTest([this] { return yOwned_.load(); });
        // Log lines are kept as code, space, text, for example "0 MotorStop(1)", which is the form
        // Logged compares with.
        motion_->SetLog([this](int code, const std::string& text) {
            std::lock_guard<std::mutex> hold(logLock_);
            log_.push_back(std::to_string(code) + " " + text);
        });
    }

    // Runs a motor on the board until it is told to stop, and waits until the link reports it.
    void StartEndless(int motor)
    {
        Decode* codec = set_->GetCodec();
        _Message* m = codec->create_msg_by_Name("运动控制");
        codec->setValue(m, "type", 1);
        codec->setValue(m, "command", kEndlessMove);
        codec->setValue(m, "movedirection", 1);
        codec->setValue(m, "motorid", motor);
        // The fields are encoded into rawbuf, which is the buffer sent next.
        codec->recode_msg(m, m->rawbuf);
        const int32_t sent = link_->SendPacketWithRetry(m->rawbuf, uint32_t(codec->getMsgRawLength(m)));
        // The message is released before the assertion, because a failing ASSERT leaves the
        // function at once.
        codec->ReleaseMessage(m);
        ASSERT_EQ(sent, 0);
        // The media motor has a status field of its own; the carriage shows up in PWMxx_Complete.
        // A value of 1 means running.
        const char* field = motor == MotionControl::kMotorY ? "ymoveStatus" : "PWMxx_Complete";
        ASSERT_TRUE(Eventually([&] { return link_->GetParamValue("板卡状态", field) == 1; }));
        TakeSent();
    }
    // Holds one panel key (or none) until the link has seen it.
    void HoldPanelKey(int bit)
    {
        // Keys are active low, so a held key is a cleared bit: bit 22 gives 0xFFBFFFFF. With -1
        // all bits stay set and no key is down.
        board_->SetKeyWord(bit < 0 ? 0xFFFFFFFFu : ~(1u << bit));
        const int level = bit == kBitLeft ? 0 : bit == kBitRight ? 1 : bit == kBitUp ? 2 : bit == kBitDown ? 3 : -1;
        // All four levels are compared, so the wait also covers keys that must read as released.
        ASSERT_TRUE(Eventually([&] {
            for (int i = 0; i < 4; ++i)
                if (link_->Keys().JogLevel(i) != (i == level ? 0 : 1)) return false;
            return true;
        }));
    }
    // Stop commands for the motor sent since the last call.
    size_t StopsSent(int motor)
    {
        // Word 36 holds the motor number, so stops meant for another motor are not counted.
        // TakeSent empties the record, which means a second call starts again from zero.
        size_t n = 0;
        for (const Sent& s : WithCommand(TakeSent(), kStop))
            if (s.Word(36) == uint32_t(motor)) ++n;
        return n;
    }
    // Counts whole lines and, unlike StopsSent, does not clear the record.
    size_t Logged(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(logLock_);
        size_t n = 0;
        for (const std::string& l : log_)
            if (l == line) ++n;
        return n;
    }

    // Empty means that no toolbar button is down.
    std::optional<JogButton> held_;
    std::atomic<bool> yOwned_{false};
    // Guards log_, which the log callback fills and Logged reads.
    std::mutex logLock_;
    std::vector<std::string> log_;
};

// One row of the X table: what runs, what holds it, and whether a stop is expected.
struct XCase {
    const char* name;
    bool jog;         // a move-left jog runs
    bool moveRight;   // a move-right press runs
    bool starting;    // the jog's thread has not begun
    std::optional<JogButton> button;
    int panelKey;     // key word bit held, or -1
    bool motorRuns;
    bool stops;
};

class XJogRelease : public JogRelease, public testing::WithParamInterface<XCase> {};

TEST_P(XJogRelease, StopsMotorOneOnlyWhenNothingHoldsTheMove)
{
    const XCase& c = GetParam();
    if (c.motorRuns) StartEndless(MotionControl::kMotorX);
    HoldPanelKey(c.panelKey);
    held_ = c.button;
    // The endless move did not go through the motion control, so the flags a real jog would have
    // raised are set here.
    state_.jogRunning = c.jog;
    state_.xMoveActive = c.moveRight;
    state_.xJogStarting = c.starting;
    TakeSent();
    motion_->StopXJogOnRelease();
    // Comparing with exactly one also catches a stop that is sent twice.
    EXPECT_EQ(StopsSent(MotionControl::kMotorX), c.stops ? 1u : 0u);
    EXPECT_EQ(Logged("0 MotorStop(1)"), c.stops ? 1u : 0u);
    // Skipped when no motor was started: no stop is expected there, yet the motor is standing, so
    // the comparison would not fit.
    if (c.motorRuns) {
        EXPECT_EQ(board_->MotorMoving(MotionControl::kMotorX), !c.stops);
    }
}

// A hold counts only for its own direction: a left jog is stopped although the right key is down.
// A jog whose thread has not begun is left alone, and a motor that already stands gets no stop
// even with both flags set.
INSTANTIATE_TEST_SUITE_P(
    Cases, XJogRelease,
    testing::Values(XCase{"left_released", true, false, false, {}, -1, true, true},
                    XCase{"right_released", false, true, false, {}, -1, true, true},
                    XCase{"left_button_held", true, false, false, JogButton::MoveLeft, -1, true, false},
                    XCase{"left_panel_key_held", true, false, false, {}, kBitLeft, true, false},
                    XCase{"right_button_held", false, true, false, JogButton::MoveRight, -1, true, false},
                    XCase{"right_panel_key_held", false, true, false, {}, kBitRight, true, false},
                    XCase{"left_jog_with_the_right_key_held", true, false, false, {}, kBitRight, true, true},
                    XCase{"jog_thread_not_begun", true, false, true, {}, -1, true, false},
                    XCase{"no_jog", false, false, false, {}, -1, true, false},
                    XCase{"motor_already_stopped", true, true, false, {}, -1, false, false}),
    [](const testing::TestParamInfo<XCase>& info) { return std::string(info.param.name); });

// One row of the Y table. There is no flag for a running jog here; the rows list the conditions
// that keep the media motor going.
struct YCase {
    const char* name;
    bool continuous;  // the hot key's continuous move
    bool printing;
    bool owned;       // another procedure has the media motor
    std::optional<JogButton> button;
    int panelKey;
    bool motorRuns;
    bool stops;
};

class YJogRelease : public JogRelease, public testing::WithParamInterface<YCase> {};

TEST_P(YJogRelease, StopsTheMediaMotorOnlyWhenNothingHoldsTheMove)
{
    const YCase& c = GetParam();
    if (c.motorRuns) StartEndless(MotionControl::kMotorY);
    HoldPanelKey(c.panelKey);
    held_ = c.button;
    state_.continuousYMove = c.continuous;
    state_.printing = c.printing;
    // Read back through the callback installed in SetUp.
    yOwned_ = c.owned;
    TakeSent();
    motion_->StopYJogOnRelease();
    EXPECT_EQ(StopsSent(MotionControl::kMotorY), c.stops ? 1u : 0u);
    EXPECT_EQ(Logged("0 MotorStop(2)"), c.stops ? 1u : 0u);
    // As in the X test, this has a meaning only when the motor was started.
    if (c.motorRuns) {
        EXPECT_EQ(board_->MotorMoving(MotionControl::kMotorY), !c.stops);
    }
}

// Either Y button or either of the up and down keys keeps the motor running, whatever the
// direction of the move. The left key belongs to the X axis and holds nothing here.
INSTANTIATE_TEST_SUITE_P(
    Cases, YJogRelease,
    testing::Values(YCase{"released", false, false, false, {}, -1, true, true},
                    YCase{"hot_key_move", true, false, false, {}, -1, true, false},
                    YCase{"printing", false, true, false, {}, -1, true, false},
                    YCase{"owned_by_another_procedure", false, false, true, {}, -1, true, false},
                    YCase{"up_button_held", false, false, false, JogButton::MoveUpY, -1, true, false},
                    YCase{"down_button_held", false, false, false, JogButton::MoveDownY, -1, true, false},
                    YCase{"panel_up_key_held", false, false, false, {}, kBitUp, true, false},
                    YCase{"panel_down_key_held", false, false, false, {}, kBitDown, true, false},
                    YCase{"only_the_left_key_held", false, false, false, {}, kBitLeft, true, true},
                    YCase{"media_not_moving", false, false, false, {}, -1, false, false}),
    [](const testing::TestParamInfo<YCase>& info) { return std::string(info.param.name); });

TEST_F(JogRelease, MoveTestPageKeepsTheMediaMotorRunning)
{
    StartEndless(MotionControl::kMotorY);
    // Apart from this flag the state equals the "released" row, where a stop is sent, so the flag
    // alone makes the difference.
    state_.motionTest = 1;
    TakeSent();
    motion_->StopYJogOnRelease();
    EXPECT_EQ(StopsSent(MotionControl::kMotorY), 0u);
    EXPECT_TRUE(board_->MotorMoving(MotionControl::kMotorY));
}

TEST_F(JogRelease, NothingIsSentWhileTheLinkIsLost)
{
    StartEndless(MotionControl::kMotorX);
    StartEndless(MotionControl::kMotorY);
    // With the link up, this flag would get the X motor stopped, and the Y motor needs no flag at
    // all. Both checks would therefore send if the link were not lost.
    state_.jogRunning = 1;
    // Takes the current fault plan and changes one field, so other settings stay as they are.
    FaultPlan faults = board_->Faults();
    faults.silent = true;
    board_->SetFaults(faults);
    // The link notices the silence after a delay, so the checks run once it reports the loss.
    ASSERT_TRUE(Eventually([this] { return link_->IsConnected() == 0; }));
    TakeSent();
    motion_->StopXJogOnRelease();
    motion_->StopYJogOnRelease();
    EXPECT_TRUE(TakeSent().empty());
    // Neither stop may be logged, since none was sent.
    EXPECT_EQ(Logged("0 MotorStop(1)") + Logged("0 MotorStop(2)"), 0u);
}

}  // namespace
}  // namespace motiontest
