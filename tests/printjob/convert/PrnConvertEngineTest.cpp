// End to end through the print data engine: for each converter a generated job is converted and
// the engine prints the output while it grows (file converters) or from the RIP line queue (queue
// converters); the pass blocks must equal those of the same job converted to a finished file first.
#include "PrnConvertTestSupport.h"

#include "platform/os/Files.h"
#include "printdata/BandReader.h"
#include "tests/printdata/EngineJobFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace convtest;
using synthprn::JobShape;
using FileConv = PrnConvertResult (*)(PrnConverterRun&, const PrnFileConvertArgs&);
using QueueConv = PrnConvertResult (*)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&);

// The engine of the printdata tests: one head, one board, one pass.
class EngineRig {
public:
    // Sets up one head, one board and one pass with all scales at 1. The pass processor factory is
    // replaced for the life of the rig.
    EngineRig() : heads_(1, 1)
    {
        heads_.OneBoard();
        engine_.passCount = 1;
        engine_.passScale = 1;
        engine_.filterScale = 1;
        engine_.xFactor = 1;
        engine_.directionWord = 1;
        engine_.programFolder = "";
        engine_.inkCounter = inkCounts_;
        previous_ = SetPassProcessorFactory(CreatePassProcessor);
    }
    // Puts back the factory that the constructor replaced, so tests that run later in the same
    // process get the one they had.
    ~EngineRig() { SetPassProcessorFactory(previous_); }

    // Prints the file (or, with a queue, the queue's lines) to the last pass. `growthWait` runs
    // whenever the engine finds the file shorter than its header says and waits for it to grow.
    std::vector<CopiedBlock> Print(const std::string& path, RipDataQueue* queue, std::function<void()> growthWait = {})
    {
        std::vector<CopiedBlock> blocks;
        PrnJobParams job;
        job.copiesX = job.copiesY = 1;
        job.headCount = 1;
        job.yDpiRatio = 1;
        job.threadCount = 2;
        job.noCopyCache = 1;
        // A queue job has no path. The engine then takes its lines from the ripQueue set below,
        // and the path argument is ignored.
        job.prnPath = queue ? nullptr : path.c_str();
        heads_.Bind();
        // Assigned on every call, null included. A file print after a queue print would otherwise
        // be left with a pointer to the queue of an earlier case, which is gone by then.
        heads_.s.ripQueue = queue;
        PrnEngine::OpenError error;
        auto handle = engine_.Open(job, heads_.s, &error);
        EXPECT_TRUE(handle) << "open failed: " << int(error.failure) << " " << PrnErrorText(error.prn);
        // A failed open gives an empty list, which ExpectSameBlocks does not accept as a match.
        if (!handle)
            return blocks;
        handle->Reader()->SetChunkTargetForTest(1);  // row by row, so a growing file is read as it grows
        // A sleep of 1000 ms or more counts as the wait for the file to grow and calls growthWait;
        // shorter ones do not. The thread really sleeps 1 ms whatever was asked for, which keeps
        // the test short.
        handle->Reader()->SetSleepForTest([growthWait](int ms) {
            if (ms >= 1000 && growthWait)
                growthWait();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        handle->Start();
        DrainAndClose(*handle, blocks, 20000);
        return blocks;
    }

private:
    Prn3Heads heads_;
    PrnEngine engine_;
    // The engine holds a pointer to this array, so it lives in the rig beside the engine.
    uint64_t inkCounts_[12] = {};
    PassProcessorFactory previous_;
};

// Compares the block headers as raw bytes and then the frames. The check for an empty list comes
// first because two prints that both gave nothing would otherwise count as equal.
void ExpectSameBlocks(const std::vector<CopiedBlock>& a, const std::vector<CopiedBlock>& b)
{
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(std::memcmp(&a[i].header, &b[i].header, sizeof(PassBlockHeader)), 0) << "block " << i;
        EXPECT_EQ(a[i].frames, b[i].frames) << "block " << i;
    }
}

class PrnConvertEngine : public ConvertTest {
protected:
    EngineRig rig_;
};

// Each shape is converted twice with the same converter: once to a finished file that gives the
// reference blocks, then on a running converter whose output the engine prints at the same time.
// Both prints must give the same blocks.
TEST_F(PrnConvertEngine, FileConvertersArePrintedWhileTheyGrow)
{
    struct Case {
        const char* name;
        FileConv conv;
        const char* output;
        JobShape shape;
        int colours;
        bool hold;  // the converter waits at row 8 until the engine has waited for more
    };
    JobShape oneBit, oneAndHalf, threeGroups, spPairs, sixChannels, eightChannels;
    oneBit.bitsPerPixel = 1;
    oneAndHalf.yDpi = threeGroups.yDpi = spPairs.yDpi = 1200;
    sixChannels.channels = 6;
    eightChannels.channels = 8;
    // The cases below hold copies of these shapes, so the common size and seed must be set before
    // the table is built.
    for (JobShape* s : {&oneBit, &oneAndHalf, &threeGroups, &spPairs, &sixChannels, &eightChannels}) {
        s->width = 64;
        s->height = 40;
        s->seed = 5;
    }
    const Case cases[] = {
        {"one-bit", ConvertPrnOneBit, "temp.temp", oneBit, 4, true},
        {"one and a half", ConvertPrnOneAndHalfFile, "temp", oneAndHalf, 4, false},
        {"three-group rows", ConvertPrnThreeGroupRows, "temp", threeGroups, 4, true},
        {"SP pairs", ConvertPrnSpPairs, "temp.temp", spPairs, 4, true},
        {"channel count", ConvertPrnChannelCount, "temp.temp", sixChannels, 4, true},
        {"eight channels", ConvertPrnEightChannel, "temp.temp", eightChannels, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string job = WriteJob(c.shape);
        PrnFileConvertArgs args;
        args.source = job;
        args.colourCount = c.colours;
        args.programFolder = Exe();
        args.task = TaskFor(c.shape, job);

        // The same job converted to a finished file first.
        args.output = Temp("finished.prn");
        {
            PrnConverterRun run(services_);
            ASSERT_EQ(RunToEnd(run, [&](PrnConverterRun& r) { return c.conv(r, args); }).state,
                      PrnConvertResult::State::Done);
        }
        const std::vector<CopiedBlock> finished = rig_.Print(Temp("finished.prn"), nullptr);

        args.output = Temp(c.output);
        PrnConverterRun run(services_);
        // A case without a hold starts released, so its hook falls straight through.
        std::atomic<bool> release{!c.hold};
        std::atomic<bool> engineWaited{false};
        // Blocks the converter from row 8 of 40 until the engine has waited for more rows. The
        // StopRequested test lets Stop end a converter that is still held; without it the two
        // would wait for each other.
        run.SetProgressHookForTest([&](uint32_t rows) {
            while (rows >= 8 && !release.load() && !run.StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(run.Start(PrnConverterKind::OneBit, [&](PrnConverterRun& r) { return c.conv(r, args); }));
        // As the job routine waits: past the first rows, with a whole header on the disk.
        while ((run.Progress() < (c.hold ? 8u : 1u) || platform::FileSize(args.output) < int64_t(kPrnHeaderSize)) &&
               !run.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<CopiedBlock> growing = rig_.Print(args.output, nullptr, [&] {
            engineWaited = true;
            release = true;
        });
        // Must come before the end of the loop body: the hook refers to release, which is declared
        // after run and so is destroyed before it.
        run.Stop();
        EXPECT_EQ(run.Result().state, PrnConvertResult::State::Done);
        // Proves that the engine caught up with the converter. If the file had been complete
        // before the engine reached its end, equal blocks would say nothing about growth.
        if (c.hold) {
            EXPECT_TRUE(engineWaited.load());
        }
        ExpectSameBlocks(growing, finished);
    }
}

// The queue's lines as a PRN file: its header, then every line.
void WriteQueueAsFile(RipDataQueue& queue, const std::string& path)
{
    // Gives the queue converters a finished file to compare with, so both kinds of converter are
    // checked against a plain file print.
    std::vector<uint8_t> file(kPrnHeaderSize);
    queue.GetHeader().ToBytes(file.data());
    for (const auto& line : Drain(queue))
        file.insert(file.end(), line.begin(), line.end());
    ASSERT_TRUE(synthprn::WriteFile(path, file));
}

// Each case fills one queue to the end and saves it as a file for the reference print, then fills
// a second queue while the engine takes lines from it.
TEST_F(PrnConvertEngine, QueueConvertersArePrintedFromTheQueue)
{
    struct Case {
        const char* name;
        QueueConv conv;
        JobShape shape;
        double xPrint;
        int yOut;
        double copies, cropTopMm, cropLengthMm;
    };
    JobShape third, twoThirds, twelve, yFactor;
    // The x resolutions fit the print resolution of 240 in the cases: 720 / 3 = 240 for the third
    // width and 360 x 2 / 3 = 240 for the two-thirds width.
    third.xDpi = 720;
    twoThirds.xDpi = 360;
    twoThirds.yDpi = 1200;
    twelve.channels = 12;
    yFactor.yDpi = 1200;
    for (JobShape* s : {&third, &twoThirds, &twelve, &yFactor}) {
        s->width = 96;
        s->height = 40;
        s->seed = 9;
    }
    const Case cases[] = {
        {"third width", ConvertPrnThirdWidth, third, 240, 1, 1, 0, 0},
        {"third width, crop", ConvertPrnThirdWidth, third, 240, 1, 1, 0.5, 0.8},
        {"two-thirds width, 1.5 copies", ConvertPrnTwoThirdsWidth, twoThirds, 240, 2, 1.5, 0, 0},
        {"twelve channels", ConvertPrnTwelveChannel, twelve, 600, 1, 1, 0, 0},
        {"y factor", ConvertPrnYFactor, yFactor, 600, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrnQueueConvertArgs args;
        args.source = WriteJob(c.shape);
        args.output = Temp("temp.temp");
        args.xPrintResolution = c.xPrint;
        // The input factor counts steps of 600 dpi: a 1200 dpi job gives 2. The y factor case
        // therefore goes from 2 to 3, while the two-thirds case has 2 on both sides.
        args.yFactorIn = int(c.shape.yDpi / 600);
        args.yFactorOut = c.yOut;
        args.copiesAlong = c.copies;
        args.gapAlong = 1;
        args.noCache = true;
        // In the crop case 0.5 mm at 600 dpi is about 12 rows and 0.8 mm about 19, so the band
        // ends near row 31 of the 40.
        args.cropTop = c.cropTopMm;
        args.cropLength = c.cropLengthMm;
        args.programFolder = Exe();
        args.task = TaskFor(c.shape, args.source);

        // Declared outside the inner block because its lines are still needed after the run that
        // filled it is gone.
        RipDataQueue finishedQueue;
        {
            PrnConverterRun run(services_);
            ASSERT_EQ(RunToEnd(run, [&](PrnConverterRun& r) { return c.conv(r, finishedQueue, args); }).state,
                      PrnConvertResult::State::Done);
        }
        WriteQueueAsFile(finishedQueue, Temp("finished.prn"));
        const std::vector<CopiedBlock> finished = rig_.Print(Temp("finished.prn"), nullptr);

        // Declared before the run, so it is destroyed after the converter that writes to it.
        RipDataQueue queue;
        PrnConverterRun run(services_);
        ASSERT_TRUE(run.Start(PrnConverterKind::YFactor, [&](PrnConverterRun& r) { return c.conv(r, queue, args); }));
        // The engine is opened only once something is queued. Ended covers a converter that fails
        // before its first line, which would otherwise leave this loop spinning.
        while (queue.GetPendingCount() == 0 && !run.Ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<CopiedBlock> fromQueue = rig_.Print("", &queue);
        run.Stop();
        EXPECT_EQ(run.Result().state, PrnConvertResult::State::Done);
        ExpectSameBlocks(fromQueue, finished);
    }
}

} // namespace
