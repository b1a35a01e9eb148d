// Pass commands and print instructions against a simulated board in process: the fields as the
// board decodes them, the results when nothing is sent, and the check of the board's reply.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "printjob/transmit/PassCommand.h"
#include "printjob/transmit/PrintCommands.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

// The defaults describe a machine that can print: no fault, link up, ink stack at its origin,
// paper moving. A test changes only the fields its case is about and then reads the counters and
// lists.
class Window : public PassCommandServices {
public:
    bool boardFault = false, linkLost = false, inkStackHome = true, answerYes = false, paperStalled = false;
    bool printing = true, cancel = false, pattern = false, stepPattern = false;
    int xResolution = 720, xPrintResolution = 720, modelHeads = 8;
    uint32_t directionWord = 0x80000001u;
    std::vector<std::pair<uint64_t, int>> drives;
    std::vector<int> logCodes;
    int prompts = 0, failures = 0, alarms = 0;

    void WriteLog(int code, const std::string&) override { logCodes.push_back(code); }
    void StopAutoWetSpray() override {}
    bool IsFlashSprayIdle() override { return true; }
    bool HasBoardFault() override { return boardFault; }
    bool IsLinkLost() override { return linkLost; }
    void RestartPaperStallWatch() override {}
    bool IsPaperStalled() override { return paperStalled; }
    bool IsPrinting() override { return printing; }
    bool IsCancelRequested() override { return cancel; }
    // Sets the same flag that IsCancelRequested reads, so the code under test sees the cancel it
    // asked for.
    void RequestCancel() override { cancel = true; }
    void StartPaperMovementAlarm() override { ++alarms; }
    void MoveInkStackToOrigin() override {}
    bool IsInkStackAtOrigin() override { return inkStackHome; }
    bool AskContinueAfterInkStackFailure() override {
        ++prompts;
        return answerYes;
    }
    void NoteLastPassCommandTime() override {}
    int GetModelHeadCount() override { return modelHeads; }
    bool IsPatternPrint() override { return pattern; }
    bool IsStepPatternActive() override { return stepPattern; }
    uint32_t GetDirectionWord() override { return directionWord; }
    void SetPeripheralDriveValue(uint64_t value, int board) override { drives.emplace_back(value, board); }
    int GetXResolution() override { return xResolution; }
    int GetXPrintResolution() override { return xPrintResolution; }
    double GetYSleep() override { return 3; }
    void ReleaseProcedureBusy() override {}
    void ShowPassCommandFailure() override { ++failures; }
};

class PassCommandSim : public simlink::BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
    }
    // Reads the simulator's own record, so the tests compare what arrived at the board and not
    // what the PC meant to send.
    std::vector<RecordedPrintCommand> Commands() { return board_->PrintData().commands; }
    Window window_;
};

TEST_F(PassCommandSim, FieldsGoOutInOrderWithTheirUnsignedValues) {
    // After the window the arguments are x direction 1, 4 fire frames, x frequency 3, start 1200,
    // fire count 500, fire frequency 20000, y step -1 and y direction 0, as the expected fields
    // below show.
    ASSERT_EQ(SendPassCommand(window_, 1, 4, 3, 1200, 500, 20000, -1, 0, &link_, 5), kPassCommandSent);
    ASSERT_EQ(SendPassCommand(window_, 0, 4, 3, 1200, 500, 20000, 77, 1, &link_, 6), kPassCommandSent);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    // The y step of -1 arrives as an unsigned 32-bit number, 2^32 - 1 = 4294967295. `y_wait` is
    // the 3 that the window's GetYSleep returns. The whole map is compared, so an additional field
    // fails the test as well.
    const std::map<std::string, double> expected{
        {"type", 1},          {"command", 10},   {"xdirection", 1},           {"fireframecount", 4},
        {"xfrequency", 3},    {"startpose", 1200}, {"firefrequency", 20000},  {"ystep", 4294967295.0},
        {"FireNO_1_pass", 500}, {"y_wait", 3},   {"ydirectiron", 1}};
    EXPECT_EQ(commands[0].fields, expected);
    // The lowest bit of byte 31 follows the x direction: 1 for the first command, 0 for the
    // second.
    EXPECT_EQ(commands[0].byte31 & 1, 1);
    EXPECT_EQ(commands[1].fields.at("xdirection"), 0);
    EXPECT_EQ(commands[1].fields.at("ydirectiron"), 1);  // the argument 1 or 0 makes no difference
    EXPECT_EQ(commands[1].byte31 & 1, 0);
    EXPECT_FALSE(link_.IsPassCommandPending());
}

TEST_F(PassCommandSim, PrintResolutionAndPatternRules) {
    window_.xPrintResolution = 300;  // 720 dpi encoder, 300 dpi print
    ASSERT_EQ(SendPassCommand(window_, 1, 4, 3, 0, 10, 1, 50, 1, &link_, 1), kPassCommandSent);
    // A pattern print that is not a step calibration: only the first board feeds.
    window_.pattern = true;
    // With any number but the first board's, the y step of 50 has to arrive as 0. The next send
    // keeps this number and adds the step calibration, which brings the 50 back.
    link_.SetBoardNumber(2);
    ASSERT_EQ(SendPassCommand(window_, 1, 4, 3, 0, 10, 1, 50, 1, &link_, 2), kPassCommandSent);
    window_.stepPattern = true;
    ASSERT_EQ(SendPassCommand(window_, 1, 4, 3, 0, 10, 1, 50, 1, &link_, 3), kPassCommandSent);
    // A 12-head model on the print direction's second entry gets drive value 0x100 on board 1 first.
    window_.pattern = window_.stepPattern = false;
    window_.modelHeads = 12;
    // Clears the top bit that the default word 0x80000001 has set. The three sends before this one
    // used 8 heads and the default word.
    window_.directionWord = 1;
    ASSERT_EQ(SendPassCommand(window_, 1, 4, 3, 0, 10, 1, 50, 1, &link_, 4), kPassCommandSent);
    link_.SetBoardNumber(1);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].fields.at("xfrequency"), 0);
    EXPECT_EQ(commands[1].fields.at("ystep"), 0);
    EXPECT_EQ(commands[2].fields.at("ystep"), 50);
    // Compares the full list, so it also proves that the three earlier sends added no drive value.
    EXPECT_EQ(window_.drives, (std::vector<std::pair<uint64_t, int>>{{0x100, 1}}));
}

TEST_F(PassCommandSim, ReservedCommandsKeepTheirFireCounts) {
    for (int32_t fire : {kFireStop, kFirePause, kFireResume})
        ASSERT_EQ(SendPassCommand(window_, 0, 2, 255, 0, fire, 0, 0, 1, &link_, -1), kPassCommandSent);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 3u);
    // Same order as the loop above: stop, pause, resume.
    const double fires[] = {0xFFFFFF, 0xFFFFFE, 0xFFFFFD};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(commands[i].fields.at("FireNO_1_pass"), fires[i]);
        EXPECT_EQ(commands[i].fields.at("xfrequency"), 255);  // not a printing pass: no resolution rule
        EXPECT_EQ(commands[i].fields.at("fireframecount"), 2);
    }
    // The simulator recorded these three commands but must not count them as passes.
    EXPECT_EQ(board_->PrintData().passCommands, 0u);
}

TEST_F(PassCommandSim, NothingSentIsNotReportedAsSent) {
    struct Row {
        const char* name;
        void (*set)(Window&);
        int32_t result;
    };
    const Row rows[] = {
        {"board fault", [](Window& w) { w.boardFault = true; }, kPassCommandNotSent},
        {"lost link", [](Window& w) { w.linkLost = true; }, kPassCommandNotSent},
        {"No at the ink-stack prompt", [](Window& w) { w.inkStackHome = false; }, kPassCommandNotSent},
        {"stop while the paper stalls", [](Window& w) { w.paperStalled = true; }, kPassCommandPaperStalled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh window for each row keeps one row's fault from leaking into the next.
        Window window;
        row.set(window);
        // The fire count hangs on the row's name: a name starting with "stop" sends the stop
        // command, any other a pass of 100. Renaming a row can change what it tests.
        const int32_t fire = std::string(row.name).rfind("stop", 0) == 0 ? kFireStop : 100;
        EXPECT_EQ(SendPassCommand(window, 1, 4, 3, 0, fire, 1, 1, 1, &link_, 3), row.result);
        // Holds for the stalled row too, because a stop command, unlike a printing pass, does not
        // cancel the job.
        EXPECT_FALSE(window.cancel);
    }
    // Yes at the prompt goes on and sends.
    window_.inkStackHome = false;
    window_.answerYes = true;
    EXPECT_EQ(SendPassCommand(window_, 1, 4, 3, 0, 100, 1, 1, 1, &link_, 3), kPassCommandSent);
    // The ink stack stays away from its origin throughout, so this one send asks three times, gets
    // Yes each time and then goes on. The "No" row above used its own window and adds nothing to
    // the count.
    EXPECT_EQ(window_.prompts, 3);
    // The board has one command in all, which also shows that none of the rows above reached it.
    EXPECT_EQ(Commands().size(), 1u);
    // A printing pass while the paper stalls cancels the job once and shows the alarm.
    Window stalled;
    stalled.paperStalled = true;
    // Same stall as in the last row, but with a fire count of 100 it is a printing pass, so the
    // job is cancelled.
    EXPECT_EQ(SendPassCommand(stalled, 1, 4, 3, 0, 100, 1, 1, 1, &link_, 3), kPassCommandPaperStalled);
    EXPECT_TRUE(stalled.cancel);
    EXPECT_EQ(stalled.alarms, 1);
}

TEST_F(PassCommandSim, FrameNotAcknowledgedFailsAndTellsTheUser) {
    FaultPlan faults;
    faults.neverAcknowledge = true;
    board_->SetFaults(faults);
    // The acknowledgement will not come, so a short deadline keeps the test from waiting long.
    link_.SetSendDeadline(0.5);
    EXPECT_EQ(SendPassCommand(window_, 1, 4, 3, 0, 100, 1, 1, 1, &link_, 3), kPassCommandFailed);
    EXPECT_EQ(window_.failures, 1);
    // The pending mark must be cleared after a failure just as after a successful send.
    EXPECT_FALSE(link_.IsPassCommandPending());
}

TEST_F(PassCommandSim, PrintReturnIsCheckedAgainstBandAndFrameCount) {
    // All rows below are checked against the board's reply to this one instruction, band 12 with
    // 340 frames.
    ASSERT_TRUE(SendPrintInstruction(&link_, 12, 340, nullptr));
    int errorChecks = 0;
    auto check = [&](Cwinpcap*) { ++errorChecks; };
    struct Row {
        double band, frames;
        bool result;
        int checks;
    };
    // The error check is expected once when both band and frame count are given, whether or not
    // they match, and not at all when either is kAnyReplyValue. A value that is given still has to
    // match: any band with 1 frame fails against 340.
    const Row rows[] = {{12, 340, true, 1},           {12, 341, false, 1},          {13, 340, false, 1},
                        {kAnyReplyValue, 340, true, 0}, {kAnyReplyValue, 1, false, 0}, {12, kAnyReplyValue, true, 0},
                        {kAnyReplyValue, kAnyReplyValue, true, 0}};
    for (const Row& row : rows) {
        errorChecks = 0;
        EXPECT_EQ(CheckPrintReturn(&link_, row.band, row.frames, check), row.result) << row.band << " " << row.frames;
        EXPECT_EQ(errorChecks, row.checks);
    }
    // With both values left open there is nothing to compare, so even a null link passes.
    EXPECT_TRUE(CheckPrintReturn(nullptr, kAnyReplyValue, kAnyReplyValue, check));
}

}  // namespace
