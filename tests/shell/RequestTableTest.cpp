// The main dialog's request table on a window over a simulated board: every number reaches its
// handler, the numbers without work answer 0, and the handlers with rules of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "operations/procedures/MachineProcedures.h"
#include "platform/ui/Dialog.h"
#include "platform/os/WideString.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {
namespace {

// Sends request numbers through MainDialogRequests and checks the answers, the order of the steps
// and what reaches a simulated board. SetUp links a window to one board; each test then calls Make
// to build the table with the dialog callbacks it needs. Request runs Dispatch on the UI loop,
// while the effects are read from the board simulation, the script of shown boxes or stub
// handlers. Board traffic and the reapply job run apart from the test's thread, so the tests wait
// for a state before they check it.
class RequestTable : public QuenloTest {
protected:
    // The board is started before the window and its threads, and the wait for the links comes
    // last, so that a test starts with a connected board.
    void SetUp() override
    {
        QuenloTest::SetUp();
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
    // The table was built on a reference to the window, so it is destroyed before the base fixture
    // tears down.
    void TearDown() override
    {
        requests_.reset();
        QuenloTest::TearDown();
    }
    // Builds a new table in place of the old one, so handlers, gates and reapply jobs set on the
    // earlier table must be set again.
    void Make(MainDialogRequests::DialogSide side = {})
    {
        requests_ = std::make_unique<MainDialogRequests>(*window_, std::move(side));
    }
    intptr_t Request(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        // The -1 stands until Dispatch has run, so a request that never reached the table cannot
        // pass for an answer of 0.
        intptr_t result = -1;
        EXPECT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(message, wParam, lParam); }));
        return result;
    }
    // Adds 1 for each box with this caption out of those the script lists as shown, so callers
    // compare running totals, not the boxes of one request.
    int BoxesWithCaption(const std::string& caption)
    {
        int n = 0;
        for (const auto& shown : script_.Shown()) n += shown.box.caption == platform::Utf8ToUtf16(caption);
        return n;
    }

    std::unique_ptr<MainDialogRequests> requests_;
};

TEST_F(RequestTable, EveryNumberReachesItsHandlerWithItsArguments)
{
    Make();
    std::map<uint32_t, std::pair<uintptr_t, intptr_t>> seen;
    // Puts a stub on every number in the range. The number is captured by value, so each stub
    // reports its own and not the loop's last.
    for (uint32_t m = request::kFirst; m <= request::kLast; ++m)
        requests_->Register(m, [&seen, m](uintptr_t w, intptr_t l) -> intptr_t {
            seen[m] = {w, l};
            return intptr_t(m);
        });
    const platform::ui::MessageMap map = requests_->Map();
    ASSERT_EQ(map.size(), size_t(request::kLast - request::kFirst + 1));
    platform::ui::Dialog dialog(ui_->Loop(), 0);
    for (const auto& entry : map) {
        platform::ui::DialogMessage message;
        message.message = entry.message;
        // Both arguments are derived from the number, so swapped or mixed-up arguments show: 1146
        // must arrive with 3438 and -1146.
        message.wParam = entry.message * 3u;
        message.lParam = -intptr_t(entry.message);
        EXPECT_EQ(entry.call(dialog, message), intptr_t(entry.message));
    }
    // The record is keyed by number, so the sizes agree only if each map entry reached a different
    // handler.
    ASSERT_EQ(seen.size(), map.size());
    for (auto [m, args] : seen) {
        EXPECT_EQ(args.first, m * 3u) << m;
        EXPECT_EQ(args.second, -intptr_t(m)) << m;
    }
}

TEST_F(RequestTable, NumbersWithoutWorkAnswerZero)
{
    Make();
    std::vector<uint32_t> numbers(request::kNoOpRequests.begin(), request::kNoOpRequests.end());
    numbers.insert(numbers.end(), request::kUnsentRequests.begin(), request::kUnsentRequests.end());
    for (uint32_t unmapped : {1129u, 1136u, 1137u, 1155u, 1173u, 1204u, 1240u}) numbers.push_back(unmapped);
    for (uint32_t m : numbers) {
        EXPECT_EQ(Request(m, 7, 9), 0) << m;
        // The second call shows that the first left nothing behind that changes the answer.
        EXPECT_EQ(Request(m, 7, 9), 0) << m << " again";
    }
    // Pattern requests without a gate are refused; with one, an entry without a start answers 0.
    EXPECT_EQ(Request(request::U(117)), 0) << "no start routine yet";
    int gateRuns = 0;
    // This gate counts its runs and starts at once. The count staying 0 below shows that a missing
    // start routine is noticed before the gate is asked.
    requests_->SetPatternGate([&](bool, const std::function<void()>& start) -> intptr_t {
        ++gateRuns;
        start();
        return 0;
    });
    EXPECT_EQ(Request(request::U(120)), 0);
    EXPECT_EQ(gateRuns, 0) << "nothing to start";
}

TEST_F(RequestTable, ManualMoveCarriesTheConfirmationFlag)
{
    Make();
    // The request travels as a pointer in wParam, so this object has to live until each Request
    // call has returned.
    MotorMoveRequest move;
    move.maxspeed = 1000;
    move.minspeed = 50;
    move.acctime = 0.2;
    move.moven = 100;
    move.motorid = MotionControl::kMotorX;
    move.direction = 0;
    const std::string caption = "小车移动提示";
    sims_[0]->SetMotorPosition(MotionControl::kMotorX, 5000);  // room to move back
    // Waits until the window itself has read the new position from the board; setting it in the
    // simulation alone does not update the window's status.
    ASSERT_TRUE(Eventually([&] { return window_->BoardStatus(0, "Pose") == 5000; }));
    // The operator's answer is No, so the first request ends at the question. The total staying at
    // 1 afterwards proves that lParam 1 asks nothing.
    script_.AnswerMessageBox(platform::ui::IDNO);
    EXPECT_EQ(Request(request::kManualMove, reinterpret_cast<uintptr_t>(&move), 0), 0);
    EXPECT_EQ(BoxesWithCaption(caption), 1) << "lParam 0: the operator confirms";
    EXPECT_EQ(Request(request::kManualMove, reinterpret_cast<uintptr_t>(&move), 1), 0);
    EXPECT_EQ(BoxesWithCaption(caption), 1) << "lParam 1: no question";
    EXPECT_EQ(Request(request::kManualMove, 0, 1), 0) << "no request, no move";
}

TEST_F(RequestTable, ProtectionOkWhilePrintingMovesNothing)
{
    Make();
    BoardSim& sim = *sims_[0];
    sim.SetMotorPosition(MotionControl::kMotorX, 4000);
    sim.SetMotorPosition(MotionControl::kMotorZ, 3000);
    window_->State().printJobRunning = 1;
    EXPECT_EQ(Request(request::kPrinterProtect), 1);
    // A motor started by mistake needs time to show, so positions and moving flags are read only
    // after this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sim.MotorPosition(MotionControl::kMotorX), 4000);
    EXPECT_EQ(sim.MotorPosition(MotionControl::kMotorZ), 3000);
    EXPECT_FALSE(sim.MotorMoving(MotionControl::kMotorX));
    EXPECT_FALSE(sim.MotorMoving(MotionControl::kMotorZ));
    window_->State().printJobRunning = 0;
}

TEST_F(RequestTable, DialogAndWizardRequestsNeedTheirObjects)
{
    std::vector<std::vector<std::string>> applied;
    int closed = 0;
    MainDialogRequests::DialogSide side;
    side.applyChangedSettings = [&](const std::vector<std::string>& names) { applied.push_back(names); };
    Make(side);
    EXPECT_EQ(Request(request::kApplyDialogSettings, 0), 0);
    EXPECT_EQ(Request(request::kCloseSetupWizard), 0) << "no wizard: nothing to close";
    EXPECT_TRUE(applied.empty());

    CMessageInfoBase base;
    // The base is bound to the window's own codec and message map before a parameter is set by
    // name.
    base.BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
    base.SetParameterValue("m_vertical_number", 4, "EEPROM设置");
    EXPECT_EQ(Request(request::kApplyDialogSettings, reinterpret_cast<uintptr_t>(&base)), 0);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], std::vector<std::string>{"m_vertical_number"});

    side.closeSetupWizard = [&] { ++closed; };
    // The table got a copy of the callbacks, so a callback added to the side afterwards needs a
    // new table.
    Make(side);
    EXPECT_EQ(Request(request::kCloseSetupWizard), 0);
    EXPECT_EQ(closed, 1);
}

// Stubs write down their turn: the settings request runs first, then the gate, then the pattern
// itself. The plain "gate" entries also show that skip is false for both step patterns.
TEST_F(RequestTable, StepPatternsApplyTheSettingsFirst)
{
    Make();
    std::vector<std::string> order;
    requests_->Register(request::kApplySettings, [&](uintptr_t, intptr_t) -> intptr_t {
        order.push_back("1159");
        return 0;
    });
    requests_->SetPatternGate([&](bool skip, const std::function<void()>& start) -> intptr_t {
        order.push_back(skip ? "gate skip" : "gate");
        start();
        return 0;
    });
    for (uint32_t m : {request::kStepRough, request::kStepExact})
        requests_->RegisterPattern(m, [&, m](uintptr_t, intptr_t) { order.push_back(std::to_string(m)); });
    EXPECT_EQ(Request(request::kStepRough), 0);
    EXPECT_EQ(Request(request::kStepExact), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"1159", "gate", "1146", "1159", "gate", "1147"}));
}

TEST_F(RequestTable, SettingsRequestSendsTheTwoChangedFieldsOnly)
{
    CMessageInfoBase base;
    base.BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
    MainDialogRequests::DialogSide side;
    side.ownBase = &base;
    Make(side);
    // An empty reapply job keeps the run to the settings themselves, so the byte comparison below
    // sees only what the request sent.
    requests_->SetReapplyPrintSettings([] {});
    const size_t size = MainBoardImage(1).size();
    BoardSim& sim = *sims_[0];
    // The whole memory image is copied first, so that a write to any other address is found too.
    std::vector<uint8_t> before(size);
    for (size_t a = 0; a < size; ++a) before[a] = sim.EepromByte(uint32_t(a));

    base.SetParameterValue("m_vertical_number", 9, "EEPROM设置");       // byte 76
    base.SetParameterValue("m_printer_test_width", 300, "EEPROM设置");  // bytes 242-243
    EXPECT_EQ(Request(request::kApplySettings), 0);
    ASSERT_TRUE(Eventually([&] { return window_->GetEepromQueueSize() == 0 && sim.EepromByte(76) == 9; }));
    // Gives stray writes time to arrive after the queue has emptied; without it an unwanted byte
    // could land after the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<size_t> changed;
    for (size_t a = 0; a < size; ++a)
        if (sim.EepromByte(uint32_t(a)) != before[a]) changed.push_back(a);
    EXPECT_FALSE(changed.empty());
    for (size_t a : changed) EXPECT_TRUE(a == 76 || a == 242 || a == 243) << a;
    // The value is stored high byte first: 300 is 1 x 256 + 44, so byte 242 holds 1 and byte 243
    // holds 44.
    EXPECT_EQ(sim.EepromByte(242) << 8 | sim.EepromByte(243), 300);
    requests_->WaitReapplyIdle();
}

TEST_F(RequestTable, SettingsRequestsInARowReapplyAtMostTwiceEndingWithTheLast)
{
    Make();
    std::atomic<int> version{0};
    std::vector<int> seen;  // the settings version each run read
    std::mutex lock;
    std::atomic<bool> firstRunning{false}, release{false};
    // The first run records its version and then holds until released, so that the later requests
    // arrive while it is busy. The job uses the test's local variables by reference, which is why
    // the test waits for idle before it ends.
    requests_->SetReapplyPrintSettings([&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            seen.push_back(version.load());
        }
        if (seen.size() == 1) {
            firstRunning = true;
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ++version;
    EXPECT_EQ(Request(request::kApplySettings), 0);
    ASSERT_TRUE(Eventually([&] { return firstRunning.load(); }));
    // Four more requests raise the version from 1 to 5 during the held run. They must merge into
    // one further run that reads 5, which gives {1, 5} and not five runs.
    for (int i = 0; i < 4; ++i) {
        ++version;
        EXPECT_EQ(Request(request::kApplySettings), 0);
    }
    release = true;
    requests_->WaitReapplyIdle();
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(seen, (std::vector<int>{1, 5}));
}

}  // namespace
}  // namespace quenlotest
