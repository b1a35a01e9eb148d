// The conversion phase: its decision table, its waits (each also ending on a cancel), its
// refusals with their message pairs, and jobs that follow a refused one.
#include "PrnConvertTestSupport.h"

#include "printjob/convert/PrnConvertMessages.h"
#include "printjob/convert/PrnConvertPhase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace convtest;
using synthprn::JobShape;
using Kind = PrnConverterKind;

// Builds the printer description that the tests plan against. The defaults describe a four-colour,
// one-group printer at 600 dpi, and a test sets the type flags it needs on the returned copy.
PrnConvertPrinter Printer(unsigned colours = 4, int groups = 1, double xPrint = 600)
{
    PrnConvertPrinter p;
    p.colourCount = colours;
    p.groupCount = groups;
    p.xPrintResolution = xPrint;
    // Fixed for every test, so that a job of 720 pixels at 720 dpi measures exactly 720 encoder
    // dots and the media widths below can be written in the same unit.
    p.encoderResolution = 720;
    p.colourNameCount = colours;
    return p;
}

// Builds a task from header fields alone, with a path that no test creates. That is enough for
// planning, and it also serves the tests that want the file to be missing. The 16 bytes per line
// fit 64 pixels at 2 bits and are not recomputed when bpp is 1.
TaskInfo Job(uint32_t channels, uint32_t xDpi, uint32_t yDpi, uint32_t bpp = 2, int pass = 0)
{
    TaskInfo t;
    t.file_path = "/nowhere/job.prn";
    t.header.width = 64;
    t.header.height = 8;
    t.header.channels = channels;
    t.header.bitsPerPixel = bpp;
    t.header.xDpi = xDpi;
    t.header.yDpi = yDpi;
    t.header.bytesPerLine = 16;
    t.pass_setting = pass;
    return t;
}

TEST(PrnConvertPlanTable, EachConditionGivesItsConverterResolutionAndYFactors)
{
    // One decision: printer and job in, expected plan out. In a refused row only the refusal is
    // compared, so its converter, resolution and factors have no effect on the result.
    struct Row {
        const char* name;
        PrnConvertPrinter printer;
        TaskInfo job;
        bool pattern;
        Kind converter;
        int scaledYDpi, yIn, yOut;
        bool refused;
    };
    // Each special printer differs from the plain one only in its colour count and the flags set
    // here. A flag changes the choice even where the count fits: four channels at 600 dpi pass
    // unchanged on Printer() but are refused once eightSpChannels is set.
    PrnConvertPrinter sixColours = Printer(6), sp = Printer(4), twelve = Printer(12), eight = Printer(8);
    sp.eightSpChannels = true;
    twelve.type12C = true;
    eight.type8C1G = true;
    eight.eightColourExcept4Group = true;
    // In each row yIn is the job's y resolution divided by 600 as integers: 1200 gives 2, 600
    // gives 1, and 300 gives 0, which is the row without a y factor.
    const Row rows[] = {
        {"fits unchanged", Printer(), Job(4, 600, 600), false, Kind::None, 600, 1, 1, false},
        {"1-bit job", Printer(), Job(4, 600, 600, 1), false, Kind::OneBit, 600, 1, 1, false},
        {"1-bit job, six colours: the one-bit conversion writes six", sixColours, Job(4, 600, 600, 1), false,
         Kind::OneBit, 900, 1, 1, false},
        {"1-bit pattern", Printer(), Job(4, 600, 600, 1), true, Kind::OneBit, 600, 1, 1, false},
        {"pattern, six colours: no conversion", sixColours, Job(4, 600, 600), true, Kind::None, 600, 1, 1, false},
        {"one and a half: pass index 8 at 1200", Printer(), Job(4, 600, 1200, 2, 8), false, Kind::OneAndHalf, 1800, 2,
         10, false},
        {"three groups, 1200 dpi, x as printed", Printer(4, 3, 720), Job(4, 720, 1200), false, Kind::ThreeGroupRows,
         1800, 2, 2, false},
        {"eight SP channels", sp, Job(4, 600, 1200), false, Kind::SpPairs, 1200, 2, 2, false},
        {"eight SP channels, 6-channel job", sp, Job(6, 600, 1200), false, Kind::None, 1800, 2, 2, true},
        {"eight SP channels, 600 dpi", sp, Job(4, 600, 600), false, Kind::None, 600, 1, 1, true},
        {"twelve colours", twelve, Job(12, 600, 600), false, Kind::TwelveChannel, 1800, 1, 1, false},
        {"six colours, four channels", sixColours, Job(4, 600, 600), false, Kind::ChannelCount, 900, 1, 1, false},
        {"8C1G, eight channels", eight, Job(8, 600, 600), false, Kind::EightChannel, 1200, 1, 1, false},
        {"three groups, x three times", Printer(4, 3, 240), Job(4, 720, 600), false, Kind::ThirdWidth, 600, 1, 1,
         false},
        {"three groups, x 1.5 times", Printer(4, 3, 240), Job(4, 360, 1200, 2, 1), false, Kind::TwoThirdsWidth,
         1200, 2, 4, false},
        {"one group, 1200 dpi, pass index 2", Printer(), Job(4, 600, 1200, 2, 2), false, Kind::None, 1200, 2, 4,
         false},
        {"one group, 1200 dpi, pass index 1", Printer(), Job(4, 600, 1200, 2, 1), false, Kind::YFactor, 1800, 2, 3,
         false},
        {"1-bit and one and a half: two converters", Printer(), Job(4, 600, 1200, 1, 8), false, Kind::None, 1800, 2,
         10, true},
        {"three groups and y factor: two converters", Printer(4, 3, 720), Job(4, 720, 1200, 2, 1), false, Kind::None,
         1800, 2, 5, true},
        {"below 600 dpi: no y factor", Printer(), Job(4, 600, 300, 2, 1), false, Kind::None, 300, 0, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The state holds a non-const pointer to its task while the row is const, so each round
        // plans on its own copy.
        TaskInfo job = r.job;
        PrnConvertJobState state;
        state.currentTask = &job;
        state.patternPrint = r.pattern;
        state.tempFolder = "/p/temp/";
        // The starting value the plan works from, the same formula as in State(): 600 dpi with 6
        // channels gives 900, with 12 channels 1800. The expected column is the value after
        // planning, so four channels at 600 on a six-colour printer go in as 600 and come out as
        // 900.
        state.scaledYDpi = int(job.header.yDpi * job.header.channels / 4);
        const PrnConvertPlan plan = PlanPrnConversion(state, r.printer);
        EXPECT_EQ(plan.refusal != nullptr, r.refused);
        // A null refusal means the job is accepted. For a refused one the message pair is checked
        // and the other fields are skipped.
        if (r.refused) {
            EXPECT_STREQ(plan.refusal->english, "Resolution does not match!");
            EXPECT_STREQ(plan.refusal->chinese, "分辨率不匹配!");
            continue;
        }
        EXPECT_EQ(plan.converter, r.converter) << PrnConverterName(plan.converter);
        // For these three converters the plan's resolution is not compared. The phase tests below
        // read the state after a run instead, for the eight-channel converter (1200) and the
        // third-width one (1800, where the table row lists 600).
        if (r.converter != Kind::EightChannel && r.converter != Kind::ThirdWidth &&
            r.converter != Kind::TwoThirdsWidth) {
            EXPECT_EQ(plan.scaledYDpi, r.scaledYDpi);
        }
        EXPECT_EQ(plan.yFactorIn, r.yIn);
        EXPECT_EQ(plan.yFactorOut, r.yOut);
    }
}

TEST(PrnConvertPlanTable, OutputsAndCopyCache)
{
    // The state keeps a pointer to this variable, so assigning a new job to it further down
    // changes what the next plan sees without touching the state.
    TaskInfo job = Job(4, 600, 600, 1);
    PrnConvertJobState state;
    state.currentTask = &job;
    state.tempFolder = "/p/temp/";
    EXPECT_EQ(PlanPrnConversion(state, Printer()).output, "/p/temp/temp.temp");
    job = Job(4, 600, 1200, 2, 8);
    EXPECT_EQ(PlanPrnConversion(state, Printer()).output, "/p/temp/temp");
    // 16 bytes per line, 8 rows and 4 channels make 512 bytes of source data.
    EXPECT_EQ(PlanPrnConversion(state, Printer()).dataBytes, 16u * 8 * 4);
    EXPECT_TRUE(PlanPrnConversion(state, Printer()).decidesCopyCache);
    job = Job(8, 600, 600);
    PrnConvertPrinter eight = Printer(8);
    eight.type8C1G = true;
    // The eight-channel conversion leaves the copy cache undecided, unlike the one-and-a-half
    // conversion just above.
    EXPECT_FALSE(PlanPrnConversion(state, eight).decidesCopyCache);
}

// Fixture for running the whole phase. The queue and the services last for one test, so messages
// add up over its runs and queued lines stay until the test clears them.
class PrnConvertPhase : public ConvertTest {
protected:
    // Fills a state the way the tests expect a job to arrive. It stores the address of the task,
    // so the task must outlive the state, and changes made to the task afterwards are still seen
    // by the phase.
    PrnConvertJobState State(TaskInfo& task)
    {
        PrnConvertJobState s;
        s.currentTask = &task;
        s.programFolder = Exe();
        s.tempFolder = Temp();
        s.jobPath = task.file_path;
        s.scaledYDpi = int(task.header.yDpi * task.header.channels / 4);
        return s;
    }
    // The run belongs to the caller because a conversion may still be working when the phase
    // returns Proceed. The test can then read its progress, wait for it or stop it.
    PrnConvertOutcome Run(PrnConvertJobState& s, const PrnConvertPrinter& p, PrnConverterRun& run)
    {
        return RunPrnConversionPhase(s, p, run, queue_, services_);
    }
    std::vector<Message> Said() { return services_.Messages(); }

    RipDataQueue queue_;
};

// The tolerance is five times the printer's x resolution, here 5 x 10 = 50 dots. A 720-dot job
// therefore fits on media of 670 dots and is refused at 669.
TEST_F(PrnConvertPhase, MediaWidthExactlyFiveResolutionsOverIsAccepted)
{
    JobShape s;
    s.width = 720;  // one inch at 720 dpi: 720 encoder dots
    s.xDpi = 720;
    const std::string job = WriteJob(s);
    for (double media : {720.0 - 5 * 10, 720.0 - 5 * 10 - 1}) {
        TaskInfo task = TaskFor(s, job);
        // A fresh state each round, since the phase writes its results into the one it is given.
        PrnConvertJobState state = State(task);
        state.materialWidthDots = media;
        PrnConverterRun run(services_);
        const bool fits = media == 720.0 - 5 * 10;
        EXPECT_EQ(Run(state, Printer(4, 1, 10), run), fits ? PrnConvertOutcome::Proceed : PrnConvertOutcome::Refused);
    }
    // One message for two runs: the accepted width added none.
    EXPECT_EQ(Said(), (std::vector<Message>{{"打印宽度超过介质宽度!", "Print width exceeds media width!"}}));
}

TEST_F(PrnConvertPhase, CopiesGapsAndColourStripsCountInThePrintedWidth)
{
    JobShape s;
    s.width = 720;
    s.xDpi = 720;
    TaskInfo task = TaskFor(s, WriteJob(s));
    task.copies_x = 2;
    task.space_x_mm = 25.4;  // one inch
    // An x resolution of 100 makes the tolerance 500 dots, so the limit for 3600 printed dots is
    // 3100, and 3099 is refused.
    PrnConvertPrinter p = Printer(4, 1, 100);
    // Each strip takes its width plus its offset, 0.5 + 0.5 = 1 inch or 720 dots. Two copies have
    // a single gap between them, which adds another 720.
    p.inkBarMode = 3;        // two strips
    p.inkBarWidth = 0.5;
    p.inkBarOffset = 0.5;
    // 2 x 720 + 720 + 2 x 720 = 3600 dots.
    for (double media : {3600.0 - 500, 3600.0 - 501}) {
        PrnConvertJobState state = State(task);
        state.materialWidthDots = media;
        PrnConverterRun run(services_);
        EXPECT_EQ(Run(state, p, run), media == 3100 ? PrnConvertOutcome::Proceed : PrnConvertOutcome::Refused);
    }
}

TEST_F(PrnConvertPhase, NothingToPrintAndMissingFilesAreRefused)
{
    TaskInfo task = Job(4, 600, 600);
    {
        PrnConvertJobState state = State(task);
        // An empty path is reported as no job at all, not as a missing file.
        state.jobPath.clear();
        PrnConverterRun run(services_);
        EXPECT_EQ(Run(state, Printer(), run), PrnConvertOutcome::Refused);
    }
    {
        PrnConvertJobState state = State(task);
        PrnConverterRun run(services_);
        EXPECT_EQ(Run(state, Printer(), run), PrnConvertOutcome::Refused);  // "/nowhere/job.prn"
    }
    {
        // RIP while printing: no width check, no file check.
        PrnConvertJobState state = State(task);
        // The empty path would be enough to refuse an ordinary job, and so would the one-dot media
        // set below. Proceed shows that neither is looked at in this mode.
        state.jobPath.clear();
        state.ripWhilePrinting = true;
        state.materialWidthDots = 1;
        PrnConverterRun run(services_);
        EXPECT_EQ(Run(state, Printer(), run), PrnConvertOutcome::Proceed);
    }
    // Two messages for three runs, in the order of the first two blocks.
    EXPECT_EQ(Said(), (std::vector<Message>{{"没有打印任务!", "No print job!"}, {"PRN文件沒有找到!", "PRN file not found!"}}));
}

// The same job and printer are refused with a missing-file message when nothing is cancelled, so
// the empty message list shows that the cancel is noticed before that check reports.
TEST_F(PrnConvertPhase, ACancelReturnsWithoutAMessage)
{
    TaskInfo task = Job(4, 600, 600);
    PrnConvertJobState state = State(task);
    services_.cancel = true;
    PrnConverterRun run(services_);
    EXPECT_EQ(Run(state, Printer(), run), PrnConvertOutcome::Cancelled);
    EXPECT_TRUE(Said().empty());
}

TEST_F(PrnConvertPhase, AnEightSpPrinterRefusesASixChannelJob)
{
    JobShape s;
    s.channels = 6;
    // At 1200 dpi a four-channel job is accepted by such a printer, as the table shows, so it is
    // the channel count that refuses this one.
    s.yDpi = 1200;
    TaskInfo task = TaskFor(s, WriteJob(s));
    PrnConvertJobState state = State(task);
    PrnConvertPrinter p = Printer();
    p.eightSpChannels = true;
    PrnConverterRun run(services_);
    EXPECT_EQ(Run(state, p, run), PrnConvertOutcome::Refused);
    // The refusal comes from the plan, before any converter has been started.
    EXPECT_FALSE(run.Started());
    EXPECT_EQ(Said(), (std::vector<Message>{{"分辨率不匹配!", "Resolution does not match!"}}));
    EXPECT_EQ(services_.Logs().front(), (std::pair<int, std::string>{3728, "1(xprintercount) 600(xprintresolution) "}));
}

// A 1-bit job without a crop: the phase waits for the first converted row only, then the job goes
// on while "temp.temp" still grows.
TEST_F(PrnConvertPhase, AFileConversionGoesOnAfterTheFirstRow)
{
    JobShape s;
    s.bitsPerPixel = 1;
    s.height = 50;
    TaskInfo task = TaskFor(s, WriteJob(s));
    PrnConvertJobState state = State(task);
    PrnConverterRun run(services_);
    // Atomic because the hook runs on the converter's thread while the test sets the flag. The
    // hook captures it by reference, so the converter must have ended before the test returns.
    std::atomic<bool> release{false};
    // Holds the converter after its first row. A phase that waited for a second row would never
    // return. The StopRequested() test lets a stop end the hold too.
    run.SetProgressHookForTest([&](uint32_t rows) {
        while (rows == 1 && !release.load() && !run.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(Run(state, Printer(), run), PrnConvertOutcome::Proceed);
    EXPECT_EQ(state.jobPath, Temp("temp.temp"));
    // Exact only because the hook holds the converter at this row.
    EXPECT_EQ(run.Progress(), 1u);
    EXPECT_FALSE(run.Ended());
    release = true;
    // Lets the conversion finish by itself. Stopping it earlier would end it as Stopped instead of
    // Done.
    while (!run.Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.Stop();
    EXPECT_EQ(run.Result().state, PrnConvertResult::State::Done);
}

TEST_F(PrnConvertPhase, AFileConversionWaitsForTheCropStartScaledByThePasses)
{
    JobShape s;
    s.height = 100;
    s.channels = 4;
    // Four channels on a six-colour printer select the channel-count conversion, which writes a
    // file, so the phase has a row count to wait for.
    TaskInfo task = TaskFor(s, WriteJob(s));
    // The tiny addition keeps rounding from turning the crop top into 9 rows when millimetres are
    // converted back.
    task.area_y_mm = 10.0 / 600 * 25.4 + 1e-9;  // 10 rows; the crop top counts even without a crop
    task.pass_setting = 1;                       // x 2 passes: wait until row 20 is passed
    PrnConvertJobState state = State(task);
    std::atomic<uint32_t> seen{0};
    PrnConverterRun run(services_);
    // 10 rows x 2 passes = 20, and 21 is the first count past it. Holding the converter there
    // makes the progress check below exact, and a phase that waited for more rows would hang.
    run.SetProgressHookForTest([&](uint32_t rows) {
        seen = rows;
        while (rows == 21 && !run.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(Run(state, Printer(6), run), PrnConvertOutcome::Proceed);
    EXPECT_EQ(run.Progress(), 21u);
    // 600 dpi scaled by six colours over four: 600 x 6 / 4 = 900.
    EXPECT_EQ(state.scaledYDpi, 900);
    run.Stop();
}

TEST_F(PrnConvertPhase, EightChannelConversionMakesTheConvertedTaskCurrent)
{
    JobShape s;
    s.channels = 8;
    s.height = 6;
    TaskInfo task = TaskFor(s, WriteJob(s));
    PrnConvertJobState state = State(task);
    PrnConvertPrinter p = Printer(8);
    p.type8C1G = true;
    PrnConverterRun run(services_);
    // Fatal on failure, because the checks below read the converted task, which has meaning only
    // after a successful run.
    ASSERT_EQ(Run(state, p, run), PrnConvertOutcome::Proceed);
    // The current task now lies inside the state itself, so it is valid only as long as the state
    // is.
    EXPECT_EQ(state.currentTask, &state.convertTask);
    EXPECT_EQ(state.scaledYDpi, 1200);
    EXPECT_EQ(state.jobPath, Temp("temp.temp"));
    EXPECT_EQ(state.convertTask.header.channels, 4u);
    // The source copy kept in the state carries four channels as well, although the job file has
    // eight.
    EXPECT_EQ(state.convertSourceTask.header.channels, 4u);
    run.Stop();
}

TEST_F(PrnConvertPhase, AQueueConversionMakesTheConvertedTaskCurrentAndDecidesTheCache)
{
    JobShape s;
    s.xDpi = 720;
    s.height = 30;
    TaskInfo task = TaskFor(s, WriteJob(s));
    task.copies_y = 2;
    // A limit of zero leaves no room for a cache, and 2 to the power of 40 bytes is far more than
    // this small job needs, so the two rounds force the two decisions.
    for (uint64_t limit : {uint64_t(0), uint64_t(1) << 40}) {
        PrnConvertJobState state = State(task);
        state.printCacheLimit = limit;
        PrnConverterRun run(services_);
        // Three groups at 240 dpi make 720, the job's x resolution, which selects the third-width
        // conversion. Its lines go to the queue, not to a file, which is why the job path is empty
        // afterwards.
        ASSERT_EQ(Run(state, Printer(4, 3, 240), run), PrnConvertOutcome::Proceed);
        EXPECT_EQ(state.noCopyCache, limit == 0 ? 1 : 0);
        EXPECT_TRUE(state.jobPath.empty());
        EXPECT_EQ(state.currentTask, &state.convertTask);
        // The width is cut to a third and the y resolution grows threefold, 3 x 600 = 1800.
        EXPECT_EQ(state.scaledYDpi, 1800);
        // With the cache the engine makes the copies; without it they are in the lines.
        EXPECT_EQ(state.convertTask.copies_y, limit == 0 ? 1.0 : 2.0);
        // Stop first, then clear: a converter still running could put more lines into the queue,
        // and the next round uses the same one.
        run.Stop();
        queue_.Clear();
    }
}

// Covers conversions that write a file as well as ones that fill the queue. The failure happens in
// the converter, and the phase has to turn it into a refusal with a message.
TEST_F(PrnConvertPhase, AnUnreadableSourceRefusesTheJobForEveryKindOfConverter)
{
    struct Case {
        const char* name;
        PrnConvertPrinter printer;
        TaskInfo job;
    };
    PrnConvertPrinter eight = Printer(8), twelve = Printer(12);
    eight.type8C1G = true;
    twelve.type12C = true;
    const Case cases[] = {
        {"one-bit", Printer(), Job(4, 600, 600, 1)},
        {"eight channels", eight, Job(8, 600, 600)},
        {"third width", Printer(4, 3, 240), Job(4, 720, 600)},
        {"twelve channels", twelve, Job(12, 600, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Own services for each case, so the message list compared below holds this case's message
        // only.
        FakeConvertServices services;
        TaskInfo task = c.job;
        // Without a conversion a missing file gives "PRN file not found!". Here the converter
        // tries to open it first, so its own message is the one reported.
        task.file_path = Exe("missing.prn");
        PrnConvertJobState state = State(task);
        PrnConverterRun run(services);
        EXPECT_EQ(RunPrnConversionPhase(state, c.printer, run, queue_, services), PrnConvertOutcome::Refused);
        EXPECT_TRUE(run.Ended());
        EXPECT_EQ(services.Messages(), (std::vector<Message>{{"PRN文件打开失败！", "Failed open PRN file"}}));
        // A failed converter must leave no lines behind for the next job.
        EXPECT_EQ(queue_.GetPendingCount(), 0);
    }
}

// Each wait of the phase ends on a cancel: the file conversion held before its first row, the
// eight-channel header and the first queued line both behind a job file that stays too short.
TEST_F(PrnConvertPhase, EveryWaitEndsOnACancel)
{
    struct Case {
        const char* name;
        PrnConvertPrinter printer;
        JobShape shape;
        size_t keepBytes;  // 0: the whole file
        bool holdFirstRow;
    };
    PrnConvertPrinter eight = Printer(8), twelve = Printer(12);
    eight.type8C1G = true;
    twelve.type12C = true;
    JobShape oneBit, eightCh, twelveCh, yFactor;
    oneBit.bitsPerPixel = 1;
    eightCh.channels = 8;
    twelveCh.channels = 12;
    yFactor.yDpi = 1200;
    const Case cases[] = {
        {"file conversion", Printer(), oneBit, 0, true},
        {"eight-channel header", eight, eightCh, 40, false},
        {"first queued line", twelve, twelveCh, 100, false},
        {"first queued line, y factor", Printer(), yFactor, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cancel flag stays set once raised, so sharing the services would cancel the
        // following case before it reached its wait.
        FakeConvertServices services;
        std::vector<uint8_t> file = synthprn::File(c.shape);
        if (c.keepBytes)
            file.resize(c.keepBytes);
        // Every case rewrites this one path, which relies on the previous converter having ended.
        const std::string path = Exe("held.prn");
        ASSERT_TRUE(synthprn::WriteFile(path, file));
        TaskInfo task = TaskFor(c.shape, path);
        // Pass index 1 is what makes the 1200 dpi job need the y factor conversion. The other
        // shapes keep index 0.
        task.pass_setting = c.shape.yDpi == 1200 ? 1 : 0;
        PrnConvertJobState state = State(task);
        PrnConverterRun run(services);
        if (c.holdFirstRow) {
            // The phase waits for row 5 (a crop top of 5 rows); the converter is held at its first.
            task.area_y_mm = 5.0 / 600 * 25.4 + 1e-9;
            // Holds at any row until a stop is requested. Nothing in the test requests one, so the
            // run can end only if the phase stops it on the cancel.
            run.SetProgressHookForTest([&](uint32_t) {
                while (!run.StopRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        }
        // Some pauses into the wait, the operator cancels.
        std::atomic<int> pauses{0};
        // The cancel arrives at the 30th pause, so the phase is already waiting by then and the
        // outcome does not come from a check at its start. The counter is atomic in case pauses
        // come from more than one thread.
        services.onSleep = [&](int) {
            if (++pauses == 30)
                services.cancel = true;
        };
        EXPECT_EQ(RunPrnConversionPhase(state, c.printer, run, queue_, services), PrnConvertOutcome::Cancelled);
        // Cancelled has to mean that the converter is finished too, not merely told to stop.
        EXPECT_TRUE(run.Ended());
        EXPECT_TRUE(services.Messages().empty());
        queue_.Clear();
    }
}

// A refused job stops its converter before the next job starts: the next job's converter gets the
// same output file and writes it alone.
TEST_F(PrnConvertPhase, ASecondJobRightAfterARefusedOne)
{
    JobShape big;
    big.bitsPerPixel = 1;
    big.height = 4000;
    big.width = 720;
    big.xDpi = 720;
    TaskInfo first = TaskFor(big, WriteJob(big, "first.prn"));
    PrnConvertJobState firstState = State(first);
    // The width check comes after the wait for the first row, so this refusal meets a converter
    // that is already writing.
    firstState.materialWidthDots = 1;  // refused after the conversion has started
    {
        PrnConverterRun run(services_);
        // Holding at row 2 keeps the conversion unfinished however fast the machine is. The result
        // is then Stopped, which proves that the refusal ended it.
        run.SetProgressHookForTest([&](uint32_t rows) {
            while (rows == 2 && !run.StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // An x resolution of 0 removes the tolerance, 5 x 0 = 0 dots, so 720 dots are compared
        // with the bare media width of 1.
        EXPECT_EQ(Run(firstState, Printer(4, 1, 0), run), PrnConvertOutcome::Refused);
        EXPECT_TRUE(run.Ended());
        EXPECT_EQ(run.Result().state, PrnConvertResult::State::Stopped);
    }
    JobShape small;
    small.bitsPerPixel = 1;
    small.height = 3;
    TaskInfo second = TaskFor(small, WriteJob(small, "second.prn"));
    PrnConvertJobState secondState = State(second);
    // A new run for the second job, created after the first has gone out of scope. Both
    // conversions write "temp.temp".
    PrnConverterRun run(services_);
    EXPECT_EQ(Run(secondState, Printer(), run), PrnConvertOutcome::Proceed);
    // The phase returns after the first row, so the file has its full length only once the run has
    // ended.
    while (!run.Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.Stop();
    ASSERT_EQ(run.Result().state, PrnConvertResult::State::Done);
    // The header and three rows of four doubled lines: the second job's file, whole.
    EXPECT_EQ(ReadAll(Temp("temp.temp")).size(), kPrnHeaderSize + 3 * 4 * 2 * synthprn::BytesPerLine(small));
    // Only the first job's refusal is on record. The second job ran without a message.
    EXPECT_EQ(Said(), (std::vector<Message>{{"打印宽度超过介质宽度!", "Print width exceeds media width!"}}));
}

} // namespace
