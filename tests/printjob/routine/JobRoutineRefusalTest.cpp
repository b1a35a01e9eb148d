// The job routine's refusals before the engine, against a simulated board: each check gives its
// message pair, the board hears nothing but drive words (the message box's lamp, and from the
// per-job resets on the routine's own guard), the engine is never opened and the step pattern
// flag is clear afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "JobRoutineRig.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "printdata/PassProcessor.h"
#include "printjob/routine/JobMessages.h"
#include "printjob/routine/JobRoutine.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/EepromSettings.h"

namespace {

using jobtest::JobRoutineRig;

std::atomic<int> g_opened{0};

class JobRoutineRefusal : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        g_opened = 0;
        previous_ = SetPassProcessorFactory([](const PrnEngine& e, HeadLayout& l, BandReader& r, BlockQueue& q, PrnJobParams& j) {
            ++g_opened;
            return CreatePassProcessor(e, l, r, q, j);
        });
    }
    void TearDown() override
    {
        SetPassProcessorFactory(previous_);
        ProgramFolderTest::TearDown();
    }
    void WriteFile(const std::string& name, const std::string& text) { ASSERT_TRUE(WriteTextFile(Exe(name), text.data(), int32_t(text.size()))); }

    PassProcessorFactory previous_;
};

bool Shown(const std::vector<JobRoutineRig::Message>& shown, const JobMessage& m)
{
    for (const auto& s : shown)
        if (s.first == m.chinese && s.second == m.english) return true;
    return false;
}

// The print start in encoder dots, as the routine takes it.
int StartDots(JobRoutineRig& r) { return int(r.Store().GetXOriginDots() + r.Store().GetXDeviationDots()); }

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
             r.paperPresent = false;
             r.pendulumOverLimit = true;
         },
         &jobmsg::kPendulum, nullptr, true},
        {"acceleration past the origin",
         [](JobRoutineRig& r) {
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
        {"job file cut short of its header's rows",
         [](JobRoutineRig& r) {
             r.task.header.magic = kPrnMagicVKDR;
             std::vector<uint8_t> file(kPrnHeaderSize + 16 * 4 * 39, 0x11);  // 39 of 40 rows
             r.task.header.ToBytes(file.data());
             ASSERT_TRUE(WriteBinaryFile(r.task.file_path, file.data(), int32_t(file.size())));
         },
         &jobmsg::kPrnDataShort, nullptr, true},
        {"one channel", [](JobRoutineRig& r) { r.task.header.channels = 1; }, &jobmsg::kColours, nullptr, true},
        {"two channels", [](JobRoutineRig& r) { r.task.header.channels = 2; }, &jobmsg::kColours, nullptr, true},
        {"three channels", [](JobRoutineRig& r) { r.task.header.channels = 3; }, &jobmsg::kColours, nullptr, true},
        {"four channels", [](JobRoutineRig& r) { r.task.header.channels = 4; }, nullptr, &jobmsg::kColours, true},
        {"six channels", [](JobRoutineRig& r) { r.task.header.channels = 6; }, nullptr, &jobmsg::kColours, true},
        {"eight channels", [](JobRoutineRig& r) { r.task.header.channels = 8; }, nullptr, &jobmsg::kColours, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("continue_width.txt", "0");
        std::remove(Exe("job.prn").c_str());
        JobRoutineRig rig(Exe());
        ASSERT_TRUE(rig.Connect());
        rig.state.stepPatternActive = true;
        c.setUp(rig);
        rig.TakeSentFrames();

        RunJobRoutine(rig);

        const auto shown = rig.Messages();
        if (c.refusal != nullptr) {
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
            EXPECT_FALSE(Shown(shown, *c.passes));
            bool reachedJobFile = false;
            for (const auto& l : rig.Logs()) reachedJobFile = reachedJobFile || l.first == 3649;
            EXPECT_TRUE(reachedJobFile);
        }
        EXPECT_EQ(g_opened.load(), 0);
        EXPECT_FALSE(rig.state.stepPatternActive.load());
    }
}

// An ordinary job on media of some width marks the job preview as printing; a pattern print or
// media without a width leaves it alone. Every case is refused at the print origin, after the
// media width is taken.
TEST_F(JobRoutineRefusal, OrdinaryJobOnMediaOfSomeWidthMarksThePreviewPrinting)
{
    WriteFile("continue_width.txt", "0");
    struct MarkCase {
        const char* name;
        bool pattern;
        double mediaWidth;  // m_material_width, taken as the media width with y_test_paper 1
        int marks;
    };
    const MarkCase cases[] = {
        {"ordinary job", false, 500, 1},
        {"pattern print", true, 500, 0},
        {"ordinary job, media without a width", false, 0, 0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        JobRoutineRig rig(Exe());
        ASSERT_TRUE(rig.Connect());
        rig.SetSetting("y_test_paper", 1);
        rig.SetSetting("m_material_width", c.mediaWidth);
        ASSERT_EQ(rig.Store().GetMaterialWidth() > 0, c.mediaWidth > 0);
        rig.state.patternPrint = c.pattern;
        rig.SetSetting("x_orgin", 25.4);
        rig.SetSetting("acc_distance", StartDots(rig) + 1);

        RunJobRoutine(rig);

        ASSERT_EQ(rig.Messages().size(), 1u);
        EXPECT_EQ(rig.Messages()[0].first, jobmsg::kAccDistance.chinese);
        EXPECT_EQ(rig.previewMarks, c.marks);
    }
}

}  // namespace

namespace {

// The step distance as the program takes it at start-up: the board's EEPROM bytes of the field,
// decoded into "EEPROM设置". `distanceMm` written to the board first; none leaves the field as a
// blank EEPROM holds it.
void LoadStepDistanceFromBoard(JobRoutineRig& r, std::optional<double> distanceMm)
{
    Decode* codec = r.boards.messages->GetCodec();
    _Message* settings = r.boards.messages->GetMessage("EEPROM设置");
    const int index = codec->getIndex(settings, "m_step_distance");
    ASSERT_GE(index, 0);
    const uint32_t start = uint32_t(codec->getParmStartByte(settings, index) - 1);
    const int bytes = codec->getParmByteCount(settings, index);
    if (distanceMm) {
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(ApplyEepromSettings(*codec, {{"m_step_distance", *distanceMm}}, image, error)) << error;
        r.boards.sims[0]->SeedEeprom(std::vector<uint8_t>(image.begin() + start, image.begin() + start + bytes), start);
    }
    for (int n = 0; n < bytes; ++n) settings->rawbuf[start + n] = r.boards.sims[0]->EepromByte(start + uint32_t(n));
    codec->decode_msg(settings, settings->rawbuf, size_t(codec->getMsgRawLength(settings)));
}

// A step distance that gives no feed a pass command can carry refuses the job before the engine
// opens, naming the setting: a blank field (it reads -0.0001 mm, and every feed came out negative
// and went to the boards as 0x80000000) and one so small that a metre's feed overflows the field.
TEST_F(JobRoutineRefusal, StepDistanceThatGivesNoFeedRefusesTheJob)
{
    WriteFile("continue_width.txt", "0");
    struct StepCase {
        const char* name;
        std::optional<double> distanceMm;
        bool refused;
    };
    const StepCase cases[] = {
        {"blank EEPROM field", std::nullopt, true},
        {"0.0001 mm", 0.0001, true},
        {"20 mm", 20.0, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_opened = 0;
        JobRoutineRig rig(Exe());
        ASSERT_TRUE(rig.Connect());
        rig.stepFactorFromBoard = true;
        LoadStepDistanceFromBoard(rig, c.distanceMm);
        // The job's file, whole, so that the routine comes as far as the feed.
        rig.task.header.magic = kPrnMagicVKDR;
        std::vector<uint8_t> file(kPrnHeaderSize + 16 * 4 * 40, 0);
        rig.task.header.ToBytes(file.data());
        ASSERT_TRUE(WriteBinaryFile(rig.task.file_path, file.data(), int32_t(file.size())));
        if (!c.distanceMm) {
            EXPECT_LT(rig.Store().GetValue("m_step_distance"), 0.0);
        }

        RunJobRoutine(rig);

        EXPECT_EQ(Shown(rig.Messages(), jobmsg::kStepDistance), c.refused);

        if (c.refused) {
            EXPECT_EQ(rig.Messages().size(), 1u);
            EXPECT_EQ(g_opened.load(), 0);
        }
    }
}

}  // namespace
