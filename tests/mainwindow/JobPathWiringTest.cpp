// What the window's job adapters give the job routine, seen on a simulated board: the step mark
// printed, a fatal error bit ending the job, resends in the error log, the wait-step setting and
// the motor profiles sent at set-up, and a converter that fails while the job prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <vector>

#include "WholeJobRig.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "history/HistoryPaths.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "platform/os/TextCodec.h"
#include "printjob/records/ErrorLog.h"
#include "tests/history/PythonReader.h"

namespace quenlotest {
namespace {

class JobPathWiring : public WholeJobRig {
protected:
    void Set(const std::string& name, double value)
    {
        std::vector<std::string> changes;
        window_->Store().SetParam(name, value, changes);
    }
    // The texts of the message boxes shown, from the `from`th on.
    std::string Shown(size_t from = 0) const
    {
        std::string text;
        const auto shown = script_.Shown();
        for (size_t k = from; k < shown.size(); ++k) text += platform::Utf16ToUtf8(shown[k].box.text) + "\n";
        return text;
    }
    static uint64_t FiredDots(const BandBufferState& board)
    {
        uint64_t n = 0;
        for (const FiredPass& pass : board.media.fired)
            ForEachDot(pass, [&](uint32_t, int value) { n += value != 0; });
        return n;
    }
    // The job's raster with no ink at all.
    static std::vector<uint8_t> BlankFile(const synthprn::JobShape& shape)
    {
        std::vector<uint8_t> file = synthprn::HeaderBytes(shape);
        file.resize(file.size() + size_t(synthprn::BytesPerLine(shape)) * shape.channels * shape.height, 0);
        return file;
    }
    Json::Value History()
    {
        return ReadWithPython("print", GetPrintHistoryFolder() + kPrintHistoryFileName, Exe("out.json"));
    }
    // Byte of an "EEPROM设置" field in board 0's image.
    uint8_t BoardSetting(const char* name)
    {
        Decode* codec = window_->Messages().GetCodec();
        _Message* settings = window_->Shortcuts().eepromSettings;
        const int at = codec->getParmStartByte(settings, codec->getIndex(settings, name)) - 1;
        return sims_[0]->EepromByte(uint32_t(at));
    }
};

// The step mark (colour-strip step on) is drawn for the first pass and laid, with the colour strip
// mode on, into the passes after it: a job without ink fires the mark's dots, and none without it.
TEST_F(JobPathWiring, StepMarkReachesTheBoard)
{
    ASSERT_TRUE(StartJobWindow());
    Set("m_ink_bar_mode", 1);
    const synthprn::JobShape shape = Shape(6000);
    uint64_t dots[2] = {};
    int starts = 0;
    for (const bool mark : {false, true}) {
        SCOPED_TRACE(mark);
        Set("m_color_strip_step", mark ? 1 : 0);
        const size_t before = sims_[0]->FiredPasses();
        ASSERT_TRUE(StartPrnJob(mark ? "mark" : "plain", shape, BlankFile(shape)));
        ASSERT_TRUE(JobEnds(++starts)) << Shown();
        BandBufferState board = sims_[0]->PrintData();
        board.media.fired.erase(board.media.fired.begin(), board.media.fired.begin() + std::ptrdiff_t(before));
        EXPECT_FALSE(board.media.fired.empty());
        dots[mark] = FiredDots(board);
    }
    EXPECT_EQ(dots[0], 0u);
    EXPECT_GT(dots[1], 0u);
}

// An error bit in the board's reply to the band check, raised while the job prints: a fatal bit
// cancels the job and shows its message; another bit lets the job end whole and shows nothing.
TEST_F(JobPathWiring, FatalErrorBitMidJobEndsTheJobWithItsMessage)
{
    struct Case {
        const char* name;
        uint32_t bit;
        bool fatal;
    };
    const Case cases[] = {{"fatal", 2, true}, {"not fatal", 5, false}};
    ASSERT_TRUE(StartJobWindow());
    int starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shownBefore = script_.Shown().size();
        sims_[0]->SetPrintDataFaults(PrintDataFaults{});
        const size_t before = sims_[0]->FiredPasses();
        ASSERT_TRUE(StartPrnJob(c.name, Shape(6000)));
        ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() > before; }, 60)) << Shown();
        PrintDataFaults faults;
        faults.errorMarkWord = 1u << c.bit;
        sims_[0]->SetPrintDataFaults(faults);
        ASSERT_TRUE(JobEnds(++starts)) << Shown();
        const std::string shown = Shown(shownBefore);
        const bool message = shown.find("打印取消,请重启打印机") != std::string::npos ||
                             shown.find("Cancel printing,Please restart the printer") != std::string::npos;
        EXPECT_EQ(message, c.fatal) << shown;
        const Json::Value out = History();
        ASSERT_EQ(out["records"].size(), size_t(starts));
        EXPECT_EQ(out["records"][starts - 1]["cancelMark"].asString(), c.fatal ? "Y" : "N");
        EXPECT_EQ(window_->State().cancelRequest.load(), 0);
    }
}

// Frames lost on their first way to the board are sent again; each resend is a line in the
// error log, not only in the day log.
TEST_F(JobPathWiring, ResendLinesLandInTheErrorLog)
{
    ASSERT_TRUE(StartJobWindow());
    PrintDataFaults lost;
    lost.dropFrom = 10;
    lost.dropTo = 20;
    sims_[0]->SetPrintDataFaults(lost);
    ASSERT_TRUE(StartPrnJob("resend", Shape(2400)));
    ASSERT_TRUE(JobEnds(1)) << Shown();
    const std::string errors = ReadTextFile(ErrorLog::FilePath());
    EXPECT_NE(errors.find("16218 Resend:"), std::string::npos) << errors;
    EXPECT_NE(errors.find(",Index:0,Pass:"), std::string::npos) << errors;
}

// "m_wait_step" goes to the board at the job start: 1 only with "m_wait_step_temp" set and a
// print width of 800 mm or more.
TEST_F(JobPathWiring, WaitStepFollowsItsSettingAndTheWidth)
{
    struct Case {
        int temp;
        double gapMm;  // between two copies across: 0 a narrow job, 800 a wide one
        uint8_t want;
    };
    const Case cases[] = {{1, 800, 1}, {1, 0, 0}, {1, 800, 1}, {0, 800, 0}};
    ASSERT_TRUE(StartJobWindow());
    int starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.temp) + " " + std::to_string(c.gapMm));
        Set("m_wait_step_temp", c.temp);
        const synthprn::JobShape shape = Shape(800);
        const std::string path = Exe("hot/wait" + std::to_string(starts) + ".prn");
        ASSERT_TRUE(synthprn::WriteFile(path, PrnFile(shape)));
        TaskInfo job;
        job.name = "wait" + std::to_string(starts);
        job.file_path = path;
        job.hot_folder_job = 1;
        job.copies_y = 1;
        job.copies_x = c.gapMm > 0 ? 2 : 1;
        job.space_x_mm = c.gapMm;
        job.header = synthprn::Header(shape);
        ::QuenloStartJobs services(*window_);
        ASSERT_TRUE(services.StartHotFolderJob(job));
        // A wide job's band data takes a sanitizer build on a loaded machine well over a minute.
        ASSERT_TRUE(JobEnds(++starts, 300)) << Shown();
        EXPECT_EQ(BoardSetting("m_wait_step"), c.want);
    }
}

// The job set-up sends the carriage's (X) speed profile, the x print speed, to the first board,
// and the media feed's (Y) profile.
TEST_F(JobPathWiring, MotorProfilesAreSentAtSetUp)
{
    ASSERT_TRUE(StartJobWindow());
    const size_t before = sims_[0]->MotorProfiles().size();
    ASSERT_TRUE(StartPrnJob("profiles", Shape(800)));
    ASSERT_TRUE(JobEnds(1)) << Shown();
    const std::vector<BoardSim::MotorProfile> profiles = sims_[0]->MotorProfiles();
    std::vector<BoardSim::MotorProfile> x, y;
    for (size_t k = before; k < profiles.size(); ++k)
        (profiles[k].motor == 1 ? x : y).push_back(profiles[k]);
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x[0].maxSpeed, window_->Store().GetXPrintSpeedHz());
    EXPECT_EQ(x[0].minSpeed, 500);
    EXPECT_NEAR(x[0].accTime, 0.4, 1e-6);
    ASSERT_FALSE(y.empty());
    EXPECT_EQ(y[0].motor, 2);
    EXPECT_EQ(y[0].maxSpeed, window_->Store().GetSpeedY());
}

// The job preview draws the printing progress only once a job has switched its overlay on. (The
// window builds its previews in static mode, which draws the image alone; the overlay shows in
// editing mode.)
TEST_F(JobPathWiring, PreviewDrawsTheProgressOnceAJobStarted)
{
    ASSERT_TRUE(StartJobWindow());
    CPreviewUI& preview = *window_->JobView().MainPreview();
    preview.SetMainPreview(false);
    auto progressText = [&] {
        preview.SetPrintingFlag(true);
        preview.SetPrintProgress(0.5);
        for (const PreviewDraw& d : preview.PaintForeImage())
            if (d.kind == PreviewDraw::Kind::ProgressText) return platform::Utf16ToUtf8(d.text);
        return std::string();
    };
    EXPECT_EQ(progressText(), "");
    ASSERT_TRUE(StartPrnJob("overlay", Shape(800)));
    ASSERT_TRUE(JobEnds(1)) << Shown();
    EXPECT_EQ(progressText(), "50%");
}

// While an ordinary job prints, the job preview is marked as printing (it draws the progress over
// its image); the print-job thread's end takes the mark away whichever way the job ended, and the
// job after it prints and is marked in turn.
TEST_F(JobPathWiring, JobPreviewIsMarkedPrintingWhileAJobRuns)
{
    ASSERT_TRUE(StartJobWindow());
    ASSERT_GT(window_->Store().GetMaterialWidth(), 0.0);
    CPreviewUI& preview = *window_->JobView().MainPreview();
    preview.SetMainPreview(false);
    const auto drawsProgress = [&preview] {
        for (const PreviewDraw& d : preview.PaintForeImage())
            if (d.kind == PreviewDraw::Kind::ProgressText) return true;
        return false;
    };
    enum class End { Whole, Cancelled, Refused };
    struct JobCase {
        const char* name;
        End end;
    };
    const JobCase cases[] = {
        {"printed whole", End::Whole},
        {"cancelled while it prints", End::Cancelled},
        {"printed after a cancel", End::Whole},
        {"refused at the print origin", End::Refused},
        {"printed after a refusal", End::Whole},
    };
    int starts = 0;
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double acceleration = window_->Store().GetValue("acc_distance");
        if (c.end == End::Refused)
            Set("acc_distance", window_->Store().GetXOriginDots() + window_->Store().GetXDeviationDots() + 1);
        const size_t before = sims_[0]->FiredPasses();
        const size_t shown = script_.Shown().size();
        ASSERT_TRUE(StartPrnJob("marked" + std::to_string(starts), Shape(6000)));
        ++starts;
        if (c.end != End::Refused) {
            ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() > before; }, 60)) << Shown(shown);
            EXPECT_TRUE(drawsProgress()) << "not marked while the job prints";
        }
        if (c.end == End::Cancelled)
            window_->CancelPrint();
        ASSERT_TRUE(JobEnds(starts)) << Shown(shown);
        EXPECT_FALSE(drawsProgress()) << "still marked after the job";
        if (c.end == End::Refused) {
            EXPECT_NE(Shown(shown).find("加速距离超过打印原点"), std::string::npos) << Shown(shown);
            EXPECT_EQ(sims_[0]->FiredPasses(), before);
            Set("acc_distance", acceleration);
        }
        if (c.end == End::Whole) {
            EXPECT_EQ(Shown(shown), "");
        }
    }
}

// A one-bit job whose file is cut short once its conversion has begun (the job's start finds it
// whole): the converter fails after the job has gone on to print what it converted first, and the
// job ends with the converter's message instead of waiting for rows that never come.
TEST_F(JobPathWiring, ConverterFailingWhileTheJobPrintsEndsTheJob)
{
    ASSERT_TRUE(StartJobWindow());
    synthprn::JobShape shape = Shape(200000, 512);
    shape.bitsPerPixel = 1;
    const std::vector<uint8_t> file = synthprn::File(shape);
    const std::string converted = Exe("temp/temp.temp");
    std::remove(converted.c_str());
    std::remove(Exe("temp/temp").c_str());
    ASSERT_TRUE(StartPrnJob("short", shape, file));
    ASSERT_TRUE(Eventually([&] { return access(converted.c_str(), F_OK) == 0; }, 30));
    const size_t cut = synthprn::HeaderBytes(shape).size() + size_t(synthprn::BytesPerLine(shape)) * shape.channels * 6000;
    ASSERT_EQ(truncate(Exe("hot/short.prn").c_str(), off_t(cut)), 0);
    ASSERT_TRUE(JobEnds(1, 90)) << Shown();
    const std::string shown = Shown();
    EXPECT_TRUE(shown.find("PRN文件发生错误") != std::string::npos ||
                shown.find("An error occurred in the PRN file") != std::string::npos)
        << shown;
    const Json::Value out = History();
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_EQ(out["records"][0]["cancelMark"].asString(), "Y");
}

}  // namespace
}  // namespace quenlotest
