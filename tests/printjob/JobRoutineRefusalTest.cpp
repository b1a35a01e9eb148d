// The job routine's refusals before the engine, against a simulated board: each check gives its
// message pair, the board hears nothing but drive words (the message box's lamp, and from the
// per-job resets on the routine's own guard), the engine is never opened and the step pattern
// flag is clear afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "JobRoutineRig.h"
#include "common/FileIO.h"
#include "printdata/PassProcessor.h"
#include "printjob/JobMessages.h"
#include "printjob/JobRoutine.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using jobtest::JobRoutineRig;

// Counts factory calls. SetUp zeroes it once per test and not per case, so a single opening also
// fails the check of every later case in the table.
std::atomic<int> g_opened{0};

// Swaps in a pass processor factory that counts each call and then hands on to
// CreatePassProcessor, so the engine would still work if a job got that far.
class JobRoutineRefusal : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        g_opened = 0;
        // The setter returns the factory it replaces, which is kept for TearDown. The lambda
        // captures nothing, as the counter has namespace scope.
        previous_ = SetPassProcessorFactory([](const PrnEngine& e, HeadLayout& l, BandReader& r, BlockQueue& q, PrnJobParams& j) {
            ++g_opened;
            return CreatePassProcessor(e, l, r, q, j);
        });
    }
    void TearDown() override
    {
        // The factory outlives the fixture, so it is put back here; otherwise later tests in the
        // same process would keep running through the counting one.
        SetPassProcessorFactory(previous_);
        ProgramFolderTest::TearDown();
    }
    // A failed ASSERT returns from this helper only, so the caller goes on after it.
    void WriteFile(const std::string& name, const std::string& text) { ASSERT_TRUE(WriteTextFile(Exe(name), text.data(), int32_t(text.size()))); }

    PassProcessorFactory previous_;
};

// Both texts must match within one message; the Chinese of one and the English of another do not
// count.
bool Shown(const std::vector<JobRoutineRig::Message>& shown, const JobMessage& m)
{
    for (const auto& s : shown)
        if (s.first == m.chinese && s.second == m.english) return true;
    return false;
}

// The print start in encoder dots, as the routine takes it.
int StartDots(JobRoutineRig& r) { return int(r.Store().GetXOriginDots() + r.Store().GetXDeviationDots()); }

// Exactly one of refusal and passes is set in each row: passes is dereferenced whenever refusal is
// null. The guarded flag is read only for refusals.
struct Case {
    const char* name;
    std::function<void(JobRoutineRig&)> setUp;
    const JobMessage* refusal;  // the only message shown; null: the job passes this check
    const JobMessage* passes;   // with refusal null: this message is not shown
    bool guarded;               // refused after the routine's drive-word guard was made
};

TEST_F(JobRoutineRefusal, EachCheckRefusesWithItsMessageAndOnlyDriveWords)
{
    WriteFile("continue_width.txt", "0");
    const Case cases[] = {
        {"print wider than the media", [&](JobRoutineRig&) { WriteFile("continue_width.txt", "1"); }, &jobmsg::kPrintWidth, nullptr, false},
        {"continue width 0", [&](JobRoutineRig& r) { ASSERT_GT(r.task.GetPrintWidthMm(), 0.0); }, nullptr, &jobmsg::kPrintWidth, false},
        {"print exactly the continue width",
         [&](JobRoutineRig& r) {
             // 2540 dots at 254 dpi are 10 inches, or 254 mm, the same as the limit written below.
             // The case passes, so only a print wider than the limit is refused.
             r.task.header.xDpi = 254;
             r.task.header.width = 2540;  // 254 mm
             ASSERT_EQ(r.task.GetPrintWidthMm(), 254.0);
             WriteFile("continue_width.txt", "254");
         },
         nullptr, &jobmsg::kPrintWidth, false},
        {"ink low too long", [](JobRoutineRig& r) { r.inkLowSeconds = 181; }, &jobmsg::kInkLow, nullptr, false},
        {"head-board CRC repair fails", [](JobRoutineRig& r) { r.crcRepairs = {false}; }, &jobmsg::kWfmCrc, nullptr, true},
        {"per-board waveform check fails", [](JobRoutineRig& r) { r.waveCheckOk = false; }, &jobmsg::kWaveCs, nullptr, true},
        {"waveform read-back fails", [](JobRoutineRig& r) { r.verifyOk = false; }, &jobmsg::kWaveReadBack, nullptr, true},
        {"waveform edit open", [](JobRoutineRig& r) { r.state.waveformEditActive = true; }, &jobmsg::kWaveEdit, nullptr, true},
        {"waveform edit opened while the job waits",
         [](JobRoutineRig& r) {
             r.startupChecks = 3;
             // The flag is raised from the sleep hook, so it is still clear when the routine
             // starts and has to be noticed during the wait.
             r.onSleep = [&r] { r.state.waveformEditActive = true; };
         },
         &jobmsg::kWaveEdit, nullptr, true},
        {"fibre link down",
         [](JobRoutineRig& r) {
             r.boards.sims[0]->SetStatusField("ConnectStatus", 0);
             // The status frame that carries it must have reached the host first.
             ASSERT_TRUE(jobtest::Eventually([&r] { return r.BoardConnectStatus() == 0.0; }));
         },
         &jobmsg::kFibre, nullptr, true},
        {"board gone silent",
         [](JobRoutineRig& r) {
             FaultPlan silent;
             silent.silent = true;
             r.boards.sims[0]->SetFaults(silent);
             ASSERT_TRUE(jobtest::Eventually([&r] { return r.IsLinkLost(); }));
         },
         &jobmsg::kNetwork, nullptr, true},
        {"no paper", [](JobRoutineRig& r) { r.paperPresent = false; }, &jobmsg::kNoPaper, nullptr, true},
        {"pendulum and paper together",
         [](JobRoutineRig& r) {
             // Two refusals apply at once. Exactly one message is expected, so the pendulum must
             // win over the missing paper.
             r.paperPresent = false;
             r.pendulumOverLimit = true;
         },
         &jobmsg::kPendulum, nullptr, true},
        {"acceleration past the origin",
         [](JobRoutineRig& r) {
             // The origin is set before StartDots reads the store. One dot beyond the start is the
             // smallest excess; the next case shows that equality is accepted.
             r.SetSetting("x_orgin", 25.4);
             r.SetSetting("acc_distance", StartDots(r) + 1);
         },
         &jobmsg::kAccDistance, nullptr, true},
        {"acceleration equal to the start",
         [](JobRoutineRig& r) {
             r.SetSetting("x_orgin", 25.4);
             r.SetSetting("acc_distance", StartDots(r));
         },
         nullptr, &jobmsg::kAccDistance, true},
        {"RIP while printing skips the acceleration check",
         [](JobRoutineRig& r) {
             r.SetSetting("acc_distance", 601);
             r.state.ripWhilePrinting = true;
         },
         nullptr, &jobmsg::kAccDistance, true},
        {"ordinary job without a task", [](JobRoutineRig& r) { r.hasTask = false; }, &jobmsg::kPrintError, nullptr, true},
        {"one channel", [](JobRoutineRig& r) { r.task.header.channels = 1; }, &jobmsg::kColours, nullptr, true},
        {"two channels", [](JobRoutineRig& r) { r.task.header.channels = 2; }, &jobmsg::kColours, nullptr, true},
        {"three channels", [](JobRoutineRig& r) { r.task.header.channels = 3; }, &jobmsg::kColours, nullptr, true},
        {"four channels", [](JobRoutineRig& r) { r.task.header.channels = 4; }, nullptr, &jobmsg::kColours, true},
        {"six channels", [](JobRoutineRig& r) { r.task.header.channels = 6; }, nullptr, &jobmsg::kColours, true},
        {"eight channels", [](JobRoutineRig& r) { r.task.header.channels = 8; }, nullptr, &jobmsg::kColours, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave 1 or 254 in this file, so it goes back to 0 before each case's own
        // set-up.
        WriteFile("continue_width.txt", "0");
        JobRoutineRig rig(Exe());
        ASSERT_TRUE(rig.Connect());
        // Raised beforehand, so that finding it clear at the end shows the routine cleared it.
        rig.state.stepPatternActive = true;
        c.setUp(rig);
        // Drops the frames sent while connecting and setting up; the count below then covers the
        // routine alone.
        rig.TakeSentFrames();

        RunJobRoutine(rig);

        const auto shown = rig.Messages();
        if (c.refusal != nullptr) {
            // Fatal, because shown[0] is read next; it also rules out a second message.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].first, c.refusal->chinese);
            EXPECT_EQ(shown[0].second, c.refusal->english);
            // The box's lamp on and off; with the routine's guard also its words at both ends.
            const auto sent = rig.TakeSentFrames();
            for (const auto& f : sent)
                EXPECT_TRUE(f.drive) << "command " << f.command;
            // A board that has gone silent is sent nothing.
            EXPECT_EQ(sent.size(), rig.IsLinkLost() ? 0u : c.guarded ? 4u : 2u);
        } else {
            // Other messages may appear here, since the job can still stop at a later point; only
            // this check's message is ruled out.
            EXPECT_FALSE(Shown(shown, *c.passes));
            bool reachedJobFile = false;
            // Log entry 3649 is taken as the sign that the job got past the checks. Without it, a
            // refusal by some other check would look like a pass.
            for (const auto& l : rig.Logs()) reachedJobFile = reachedJobFile || l.first == 3649;
            EXPECT_TRUE(reachedJobFile);
        }
        // Holds for the passing rows too: they get beyond the checks but end before the engine is
        // opened.
        EXPECT_EQ(g_opened.load(), 0);
        EXPECT_FALSE(rig.state.stepPatternActive.load());
    }
}

}  // namespace
