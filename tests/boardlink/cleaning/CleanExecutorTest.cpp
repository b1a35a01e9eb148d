// The cleaning-step executor against a recording machine double: preconditions, every step
// type's calls, pump bits and device outputs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanStepExecutor.h"
#include "common/LangText.h"
#include "tests/common/LangModeGuard.h"

namespace {

// Records every action as a line; the answers are set by the test.
class FakeMachine : public CleanMachine {
public:
    // The defaults describe a healthy, idle machine on which every step can run to its end, so a
    // test only sets the answers it wants to differ.
    bool linkLost = false, linkLostAfterSleep = false, fault = false, configRead = true;
    bool waitOk = true, inkHomeOk = true, inkAtOrigin = true, scraperOk = true, raiseOk = true;
    bool flashOk = true;
    // Number of times IsMotionBusy still answers 1. Each query uses one up, so with 2 the executor
    // is told busy, busy, idle.
    int busyPolls = 0;
    // The carriage reads pose until the first motor move and poseAfterMove from then on. With the
    // defaults it appears to go from 1000 to 5000, which counts as a real movement; a test brings
    // the two close together to play a carriage that is stuck.
    double z = 0, pallet = 10000, zOffset = 0, pose = 1000, poseAfterMove = 5000, xres = 720;
    bool multiBoard = false, singleEeprom = false, m1NotSuck = false, v5 = false, combinedLamp = false;
    int boards = 1;  // "board.txt"
    int links = 1;   // board links bound
    uint32_t nibble = 0;
    // Set by a move of any motor and not cleared again, so a test that depends on the carriage
    // pose needs a fresh object for each step.
    bool moved = false;
    // Holds actions only, in the order they were made. Plain queries leave no trace here, so a
    // changed number of reads does not break a test, while an added, dropped or reordered action
    // does.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::pair<int, std::string>> logs;
    // Keeps the last value for each board. A board that was sent nothing has no entry at all,
    // which a comparison tells apart from a board that was sent 0.
    std::map<int, uint64_t> driveOn;  // drive values sent before the first sleep
    int sleptMs = 0;

    bool IsLinkLost() override { return linkLost; }
    bool HasBoardFault() override { return fault; }
    bool IsCleaningConfigRead() override { return configRead; }
    // The comma operator records the call first and then yields the preset answer; the other
    // one-line actions work the same way.
    bool WaitMotionComplete(int) override { return calls.push_back("wait"), waitOk; }
    int IsMotionBusy() override { return busyPolls > 0 ? (--busyPolls, 1) : 0; }
    // The line reads motor, pulses, direction, top speed, start speed and acc in tenths, cut to a
    // whole number: an acc of 0.4 is written as 4. The expected strings in the step table depend
    // on this order.
    bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double acc) override
    {
        moved = true;
        calls.push_back("move " + std::to_string(motor) + " " + std::to_string(pulses) + " " +
                        std::to_string(direction) + " " + std::to_string(maxSpeed) + " " + std::to_string(minSpeed) +
                        " " + std::to_string(static_cast<int>(acc * 10)));
        return true;
    }
    // The two flags and the number are written without spaces, so "inkhome 010" means false, true,
    // 0.
    bool MoveInkStackToOrigin(bool a, bool b, int c) override
    {
        calls.push_back(std::string("inkhome ") + (a ? "1" : "0") + (b ? "1" : "0") + std::to_string(c));
        return inkHomeOk;
    }
    bool IsInkStackAtOrigin() override { return inkAtOrigin; }
    bool MoveScraperToOrigin() override { return calls.push_back("scraperhome"), scraperOk; }
    void MoveCarriageToOrigin(int attempt) override { calls.push_back("xhome " + std::to_string(attempt)); }
    void CheckCarriageAtOrigin() override { calls.push_back("xcheck"); }
    bool RaiseInkStack(int pulses) override { return calls.push_back("raise " + std::to_string(pulses)), raiseOk; }
    // The strength is cut to a whole number in the recorded line. The word "clean" appears only
    // when the caller says that the spray belongs to a cleaning step.
    bool FlashSpray(int seconds, int height, int frequency, double strength, bool fromCleaning) override
    {
        calls.push_back("flash " + std::to_string(seconds) + " " + std::to_string(height) + " " +
                        std::to_string(frequency) + " " + std::to_string(static_cast<int>(strength)) +
                        (fromCleaning ? " clean" : ""));
        return flashOk;
    }
    bool SetPeripheralDriveValue(int board, uint64_t value, bool keepLast) override
    {
        calls.push_back("drive " + std::to_string(board) + " " + std::to_string(value) + (keepLast ? " keep" : ""));
        // The total slept time serves as the marker between switching on and switching off.
        // Without this test the later zeros would overwrite the values that the pump test wants to
        // see.
        if (sleptMs == 0)
            driveOn[board] = value;
        return true;
    }
    bool SendYMoveDriveValue(uint32_t value) override { return calls.push_back("ymove " + std::to_string(value)), true; }
    uint32_t GetKeptDriveNibble() override { return nibble; }
    double GetZPosition() override { return z; }
    double GetPalletHeight() override { return pallet; }
    double GetZOffset() override { return zOffset; }
    // Lets the executor read a pose before and after its move without the double having to
    // simulate the distance.
    double GetCarriagePose() override { return moved ? poseAfterMove : pose; }
    double GetXResolution() override { return xres; }
    bool IsMultiBoard() override { return multiBoard; }
    int ReadBoardCount() override { return boards; }
    int GetBoardLinkCount() override { return links; }
    bool IsSingleEepromMode() override { return singleEeprom; }
    bool IsM1NotSuck() override { return m1NotSuck; }
    bool IsV5() override { return v5; }
    bool GetCombinedSupplyAlarmLamp() override { return combinedLamp; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Log(int code, const std::string& text) override { logs.emplace_back(code, text); }
    // Returns at once and only adds up the time. Dropping the link here makes it fail in the
    // middle of a step, after the preconditions have already passed, which linkLost alone cannot
    // do.
    void Sleep(int ms) override
    {
        sleptMs += ms;
        calls.push_back("sleep " + std::to_string(ms));
        if (linkLostAfterSleep)
            linkLost = true;
    }
};

// Takes the name in the language that is active at the time of the call. The language guard must
// therefore exist before this is called, or the executor refuses the step as wrongly named.
CleanStep Named(int type)
{
    CleanStep s;
    s.stepType = static_cast<uint8_t>(type);
    s.stepName = GetCleanStepName(type);
    return s;
}

using Calls = std::vector<std::string>;

// The first two cases break two conditions at once, and the message shows which one is looked at
// first: a lost link hides the board fault, and a board fault hides the configuration that is
// still being read.
TEST(CleanExecutor, PreconditionsInOrder)
{
    LangModeGuard english(true);
    struct Case {
        const char* what;
        std::function<void(FakeMachine&)> set;
        std::vector<std::string> messages;
        size_t calls;
    };
    const Case cases[] = {
        {"link lost", [](FakeMachine& m) { m.linkLost = true, m.fault = true; }, {}, 0},
        {"board fault", [](FakeMachine& m) { m.fault = true, m.configRead = false; }, {"Initial,clean failed!"}, 0},
        {"reading", [](FakeMachine& m) { m.configRead = false; }, {"In the configuration to read!"}, 0},
        {"wait fails", [](FakeMachine& m) { m.waitOk = false; }, {}, 1},
    };
    for (const Case& c : cases) {
        FakeMachine m;
        c.set(m);
        CleanStep s = Named(kCleanSleep);
        EXPECT_FALSE(ExecuteCleanStep(m, s)) << c.what;
        EXPECT_EQ(m.messages, c.messages) << c.what;
        // The motion wait is the last precondition. The three checks before it must stop without
        // any action, so only the failing wait itself leaves one call.
        EXPECT_EQ(m.calls.size(), c.calls) << c.what;
        // The step is logged only once the preconditions hold, so a refused step leaves no log
        // entry.
        EXPECT_TRUE(m.logs.empty()) << c.what;
    }
}

// A duration of zero still goes through Sleep(0) instead of skipping it. The second run shows that
// the link is checked again after the sleep, since the step then fails although the whole time was
// slept.
TEST(CleanExecutor, SleepOfZeroSecondsLogsAndReturnsAtOnce)
{
    LangModeGuard chinese(false);
    FakeMachine m;
    CleanStep s = Named(kCleanSleep);
    // The index appears in the log text as it is, 3 and not 4.
    s.procedureIndex = 3;
    EXPECT_TRUE(ExecuteCleanStep(m, s));
    EXPECT_EQ(m.calls, (Calls{"wait", "sleep 0"}));
    ASSERT_EQ(m.logs.size(), 2u);
    EXPECT_EQ(m.logs[0], (std::pair<int, std::string>{2169, "执行清洗步骤3"}));
    EXPECT_EQ(m.logs[1], (std::pair<int, std::string>{2171, "空操作"}));
    s.sleepSeconds = 7;
    m.linkLostAfterSleep = true;
    EXPECT_FALSE(ExecuteCleanStep(m, s));
    // The first run added 0 ms, so the sum over both runs is just 7 s * 1000.
    EXPECT_EQ(m.sleptMs, 7000);
}

// One row of the step table. The set function runs after the step has its type and name, so it
// only fills in parameters and machine answers.
struct StepCase {
    const char* what;
    int type;
    std::function<void(CleanStep&, FakeMachine&)> set;
    bool result;
    Calls calls;  // after the precondition wait
    std::vector<std::string> messages;
};

// Expected in two situations: when homing the stack reports failure, and when an X home finds the
// stack away from its origin. A Z home whose homing call succeeds but whose sensor disagrees fails
// without this text.
const char* kInkStackMessage =
    "Ink stack back to the origin of failure, please check the ink sensors and ink stack machine!";

// Builds the table anew on each call. The rows hold no language setting; the expected messages are
// the English ones, so the caller must switch to English first.
std::vector<StepCase> StepCases()
{
    auto none = [](CleanStep&, FakeMachine&) {};
    // The speed rows mark where a slow speed is replaced by 800: M4 keeps 100 but not 99, X right
    // keeps 500 but not 50, and X left does not even keep 500. In the two "carriage stays" rows
    // the pose changes by only 49, from 1000 to 1049 or 951; that shows a message, yet the step
    // still returns true. An X move with the stack at its top is refused before the motor is
    // started.
    return {
        {"X home", kCleanXOrigin, none, true, {"inkhome 010", "xhome 0", "sleep 500", "wait", "xcheck"}, {}},
        {"X home, stack not down", kCleanXOrigin, [](CleanStep&, FakeMachine& m) { m.inkAtOrigin = false; }, false,
         {"inkhome 010"}, {kInkStackMessage}},
        {"scraper home", kCleanM5Origin, none, true, {"scraperhome"}, {}},
        {"scraper home fails", kCleanM5Origin, [](CleanStep&, FakeMachine& m) { m.scraperOk = false; }, false,
         {"scraperhome"}, {}},
        {"Z home", kCleanZOrigin, none, true, {"inkhome 010"}, {}},
        {"Z home fails", kCleanZOrigin, [](CleanStep&, FakeMachine& m) { m.inkHomeOk = false; }, false,
         {"inkhome 010"}, {kInkStackMessage}},
        {"Z home, not at origin after", kCleanZOrigin, [](CleanStep&, FakeMachine& m) { m.inkAtOrigin = false; },
         false, {"inkhome 010"}, {}},
        {"M4 slow speed", kCleanM4MoveUp, [](CleanStep& s, FakeMachine&) { s.moveDistance = 300, s.moveSpeed = 99; },
         true, {"move 4 300 1 800 50 4", "wait"}, {}},
        {"M4 speed kept", kCleanM4MoveUp, [](CleanStep& s, FakeMachine&) { s.moveDistance = 300, s.moveSpeed = 100; },
         true, {"move 4 300 1 100 50 4", "wait"}, {}},
        {"X left 500 -> 800", kCleanXMoveLeft,
         [](CleanStep& s, FakeMachine&) { s.moveDistance = 7200, s.moveSpeed = 500; }, true,
         {"move 1 7200 1 800 50 4", "wait"}, {}},
        {"X right 500 kept", kCleanXMoveRight,
         [](CleanStep& s, FakeMachine&) { s.moveDistance = 7200, s.moveSpeed = 500; }, true,
         {"move 1 7200 0 500 50 4", "wait"}, {}},
        {"X right 50 -> 800", kCleanXMoveRight,
         [](CleanStep& s, FakeMachine&) { s.moveDistance = 7200, s.moveSpeed = 50; }, true,
         {"move 1 7200 0 800 50 4", "wait"}, {}},
        {"X left, stack at its top", kCleanXMoveLeft,
         [](CleanStep& s, FakeMachine& m) { s.moveDistance = 7200, m.z = 9600, m.zOffset = -99; }, false, {}, {}},
        {"X left, stack just below", kCleanXMoveLeft,
         [](CleanStep& s, FakeMachine& m) { s.moveDistance = 7200, m.z = 9500; }, true,
         {"move 1 7200 1 800 50 4", "wait"}, {}},
        {"X left, carriage stays", kCleanXMoveLeft,
         [](CleanStep& s, FakeMachine& m) { s.moveDistance = 7200, m.poseAfterMove = 1049; }, true,
         {"move 1 7200 1 800 50 4", "wait"},
         {"X move left failure, please check the x motor and ink stack pose!"}},
        {"X right, carriage stays", kCleanXMoveRight,
         [](CleanStep& s, FakeMachine& m) { s.moveDistance = 7200, m.poseAfterMove = 951; }, true,
         {"move 1 7200 0 800 50 4", "wait"},
         {"X move right failure, please check the x motor and ink stack pose!"}},
        {"X left, zero distance", kCleanXMoveLeft, none, true, {"move 1 0 1 800 50 4", "wait"}, {}},
        {"M5 up", kCleanM5MoveUp, [](CleanStep& s, FakeMachine&) { s.moveDistance = 40; }, true,
         {"move 5 40 1 8000 50 4", "wait"}, {}},
        {"M5 down", kCleanM5MoveDown, [](CleanStep& s, FakeMachine&) { s.moveDistance = 40; }, true,
         {"move 5 40 0 8000 50 4", "wait"}, {}},
        {"S2 up polls busy", kCleanS2MoveUp, [](CleanStep& s, FakeMachine& m) { s.moveDistance = 9, m.busyPolls = 2; },
         true, {"move 6 9 1 8000 50 4", "sleep 1", "sleep 1"}, {}},
        {"Z up", kCleanZMoveUp, [](CleanStep& s, FakeMachine&) { s.moveDistance = 3000; }, true,
         {"inkhome 010", "raise 3000", "wait"}, {}},
        {"Z up, raise fails", kCleanZMoveUp,
         [](CleanStep& s, FakeMachine& m) { s.moveDistance = 3000, m.raiseOk = false; }, false,
         {"inkhome 010", "raise 3000"}, {"The ink stack failed to move forward and the cleaning stopped!"}},
        {"Z up, stack not down", kCleanZMoveUp, [](CleanStep&, FakeMachine& m) { m.inkHomeOk = false; }, false,
         {"inkhome 010"}, {kInkStackMessage}},
        {"flash", kCleanFlash,
         [](CleanStep& s, FakeMachine&) {
             // Four different values show that none are swapped on the way to FlashSpray, which
             // takes seconds, height, frequency and strength in that order.
             s.flashSeconds = 4, s.inkStackHeight = 2500, s.flashFrequency = 2, s.flashStrength = 60;
         },
         true, {"flash 4 2500 2 60 clean"}, {}},
        {"flash fails", kCleanFlash, [](CleanStep&, FakeMachine& m) { m.flashOk = false; }, false,
         {"flash 0 0 0 0 clean"}, {}},
        {"outputs off", kCleanDeviceDriver, none, true, {"ymove 0"}, {}},
        {"output 8 and 24", kCleanDeviceDriver, [](CleanStep& s, FakeMachine&) { s.outputMask = (1u << 8) | (1u << 24); },
         true, {"ymove 65537"}, {}},
        {"outputs with kept nibble", kCleanDeviceDriver,
         [](CleanStep& s, FakeMachine& m) {
             // Output 0 lands on bit 8 of the sent word, which gives the 0x100 in the expected
             // value.
             s.outputMask = 1;
             // The kept bits are merged into the top of the word: 0xA0000000 | 0x100 = 0xA0000100.
             // The next row leaves out the second board and sends just 256.
             m.v5 = m.combinedLamp = m.multiBoard = true, m.boards = 2, m.nibble = 0xA0000000u;
         },
         true, {"ymove " + std::to_string(0xA0000100u)}, {}},
        {"kept nibble needs two boards", kCleanDeviceDriver,
         [](CleanStep& s, FakeMachine& m) { s.outputMask = 1, m.v5 = m.combinedLamp = true, m.nibble = 0xA0000000u; },
         true, {"ymove 256"}, {}},
    };
}

TEST(CleanExecutor, EveryStepType)
{
    LangModeGuard english(true);
    for (const StepCase& c : StepCases()) {
        FakeMachine m;
        CleanStep s = Named(c.type);
        c.set(s, m);
        EXPECT_EQ(ExecuteCleanStep(m, s), c.result) << c.what;
        // Drops the first call unseen, taking it for the precondition wait. A row must therefore
        // leave the link, fault, configuration and wait answers alone, or there is no such call to
        // drop.
        Calls after(m.calls.begin() + 1, m.calls.end());
        EXPECT_EQ(after, c.calls) << c.what;
        EXPECT_EQ(m.messages, c.messages) << c.what;
    }
}

// The executor works on the caller's step and not on a copy, so a raised speed stays in the step
// after the call and would be seen by whoever uses it next.
TEST(CleanExecutor, SpeedIsRaisedInTheStep)
{
    LangModeGuard english(true);
    FakeMachine m;
    CleanStep s = Named(kCleanXMoveLeft);
    s.moveSpeed = 500;
    ExecuteCleanStep(m, s);
    EXPECT_EQ(s.moveSpeed, 800u);
}

// The first wait is the precondition and has to succeed, or the step would never reach its move.
// The second one follows the movement, and its failure must make the whole step fail for each of
// these types.
TEST(CleanExecutor, WaitFailureAfterAMoveStops)
{
    LangModeGuard english(true);
    for (int type : {kCleanXOrigin, kCleanM4MoveUp, kCleanM5MoveUp, kCleanXMoveLeft, kCleanZMoveUp}) {
        int waits = 0;
        struct Counting : FakeMachine {
            int* waits;
            // The base class still records the call, then the counter decides: it is 1 on the
            // first wait, which answers true, and higher on later ones, which answer false.
            bool WaitMotionComplete(int d) override { return FakeMachine::WaitMotionComplete(d), ++*waits == 1; }
        } c;
        c.waits = &waits;
        CleanStep s = Named(type);
        EXPECT_FALSE(ExecuteCleanStep(c, s)) << type;
    }
}

// A valid type byte is not enough: the name must also be the one of the active language. The check
// comes after the precondition wait, so that wait is the only call, and nothing is moved or
// switched.
TEST(CleanExecutor, StepNamedInTheOtherLanguageStops)
{
    for (bool english : {false, true}) {
        LangModeGuard language(english);
        FakeMachine m;
        CleanStep s;
        s.stepType = kCleanSleep;
        s.stepName = GetCleanStepName(kCleanSleep, !english);
        EXPECT_FALSE(ExecuteCleanStep(m, s));
        ASSERT_EQ(m.messages.size(), 1u);
        EXPECT_EQ(m.messages[0], english ? "The cleaning step is incorrect. Please power off and restart. Please "
                                           "reconfigure the cleaning step!"
                                         : "清洗步骤错误,请断电重启,请重新配置清洗步骤!");
        EXPECT_EQ(m.calls, (Calls{"wait"}));
    }
}

// One pump selection with the drive values it must give. The boards that are switched on and the
// boards that are switched off are separate expectations, because they may differ in number.
struct PumpCase {
    const char* what;
    std::function<void(FakeMachine&)> set;
    std::vector<int> pumps;
    std::map<int, uint64_t> values;  // board -> drive value while on
    int boardsOff;                   // boards sent 0 afterwards: every linked board
};

// Starts from a 64-bit one because the tables use bits up to 39; shifting a plain int that far is
// undefined.
uint64_t Bits(std::initializer_list<int> bits)
{
    uint64_t v = 0;
    for (int b : bits)
        v |= uint64_t{1} << b;
    return v;
}

TEST(CleanExecutor, SuckInkPumpBits)
{
    LangModeGuard english(true);
    auto plain = [](FakeMachine&) {};
    // On a board with eight pumps the two halves are swapped: pumps 0-3 use bits 12-15 and pumps
    // 4-7 use bits 8-11, so 5 gives 9 and 2 gives 14. With three such boards, pump 9 is the second
    // pump of board 1 and gives bit 13 there, while pump 24 lies past the last board and is
    // dropped. In single EEPROM mode all the bits go into the value of board 0. The last two rows
    // show that switching on follows board.txt, while switching off reaches every linked board.
    const PumpCase cases[] = {
        {"single board pumps 5 and 2", plain, {5, 2}, {{0, Bits({9, 14})}}, 1},
        {"single board pumps 0-7", plain, {0, 1, 2, 3, 4, 5, 6, 7}, {{0, Bits({12, 13, 14, 15, 8, 9, 10, 11})}}, 1},
        {"single board pump 8 unused", plain, {8}, {{0, 0}}, 1},
        {"three boards", [](FakeMachine& m) { m.multiBoard = true, m.boards = m.links = 3; }, {0, 9, 23, 24},
         {{0, Bits({12})}, {1, Bits({13})}, {2, Bits({11})}}, 3},
        {"V5 two boards", [](FakeMachine& m) { m.v5 = m.multiBoard = true, m.boards = m.links = 2; },
         {8, 12, 16, 23, 24, 35}, {{0, Bits({22, 18, 0, 31})}, {1, Bits({12, 25})}}, 2},
        {"single EEPROM", [](FakeMachine& m) { m.singleEeprom = m.multiBoard = true, m.boards = m.links = 3; },
         {0, 15, 20, 24}, {{0, Bits({12, 21, 28})}}, 3},
        {"single EEPROM, M1 not suck, V5, three boards",
         [](FakeMachine& m) { m.singleEeprom = m.m1NotSuck = m.v5 = m.multiBoard = true, m.boards = m.links = 3; },
         {24, 27, 28, 29}, {{0, Bits({36, 39, 32, 33})}}, 3},
        {"single EEPROM, M1 not suck, two boards",
         [](FakeMachine& m) { m.singleEeprom = m.m1NotSuck = m.v5 = m.multiBoard = true, m.boards = m.links = 2; },
         {24}, {{0, 0}}, 2},
        {"no board.txt, three boards linked", [](FakeMachine& m) { m.links = 3; }, {5, 8}, {{0, Bits({9})}}, 3},
        {"board.txt 2, four boards linked", [](FakeMachine& m) { m.multiBoard = true, m.boards = 2, m.links = 4; },
         {0, 8, 16}, {{0, Bits({12})}, {1, Bits({12})}}, 4},
    };
    for (const PumpCase& c : cases) {
        FakeMachine m;
        c.set(m);
        CleanStep s = Named(kCleanSuckInk);
        s.suctionSeconds = 2.5;
        // Each mask word holds 16 pumps: pump 23 is bit 7 of word 1, and pump 35 is bit 3 of word
        // 2.
        for (int p : c.pumps)
            s.pumpMask[static_cast<size_t>(p / 16)] |= static_cast<uint16_t>(1u << (p % 16));
        EXPECT_TRUE(ExecuteCleanStep(m, s)) << c.what;
        // Comparing whole maps also catches a board that was sent a value although the row does
        // not list it.
        EXPECT_EQ(m.driveOn, c.values) << c.what;
        EXPECT_EQ(m.sleptMs, 2500) << c.what;
        int offs = 0;
        bool afterSleep = false;
        for (const std::string& call : m.calls) {
            // Stays true once the sleep has been seen, so the drive calls that switched the pumps
            // on are not counted below.
            afterSleep = afterSleep || call == "sleep 2500";
            if (afterSleep && call.rfind("drive ", 0) == 0) {
                // Requires the boards to be switched off in rising order from 0. A call with the
                // keep flag would end in " keep" and fail here too.
                EXPECT_EQ(call, "drive " + std::to_string(offs) + " 0") << c.what;
                ++offs;
            }
        }
        EXPECT_EQ(offs, c.boardsOff) << c.what;
        // Must stop the test on a mismatch, since the next lines index the third and fourth entry.
        ASSERT_EQ(m.logs.size(), 4u);
        EXPECT_EQ(m.logs[2].first, 2515);
        EXPECT_EQ(m.logs[3].first, 2521);
    }
}

// 0.0015 s is 1.5 ms and is cut to 1, not rounded to 2. The link drops during the suction, so the
// step reports failure.
TEST(CleanExecutor, SuckInkDropsFractionsOfAMillisecondAndFailsOnLostLink)
{
    LangModeGuard english(true);
    FakeMachine m;
    CleanStep s = Named(kCleanSuckInk);
    s.suctionSeconds = 0.0015;
    m.linkLostAfterSleep = true;
    EXPECT_FALSE(ExecuteCleanStep(m, s));
    EXPECT_EQ(m.sleptMs, 1);
}

// A rotation and not a shift: bits pushed out at the top come back at the bottom, so 24 goes to 0
// and 31 goes to 7. This is also why outputs 8 and 24 together are sent as 65536 + 1 = 65537.
TEST(CleanExecutor, DeviceDriverWordRotatesByEight)
{
    EXPECT_EQ(DeviceDriverWord(1u << 8), 1u << 16);
    EXPECT_EQ(DeviceDriverWord(1u << 24), 1u);
    EXPECT_EQ(DeviceDriverWord(1u << 0), 1u << 8);
    EXPECT_EQ(DeviceDriverWord(1u << 31), 1u << 7);
}

// This entry point takes just a mask and no step, so it has to supply a name that fits the active
// language by itself. Running it in both languages shows that the name check accepts it each time.
TEST(CleanExecutor, DeviceDriverStepOfTheOriginLockSwitchesOutputEight)
{
    for (bool english : {false, true}) {
        LangModeGuard language(english);
        FakeMachine m;
        EXPECT_TRUE(ExecuteDeviceDriverStep(m, 1u << 8));
        EXPECT_EQ(m.calls, (Calls{"wait", "ymove 65536"}));
        ASSERT_EQ(m.logs.size(), 2u);
        EXPECT_EQ(m.logs[1].second, english ? "common device driver" : "普通设备驱动");
    }
}

}  // namespace
