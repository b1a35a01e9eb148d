// The vertical, tilt and head joint, wave line, horizontal position and voltage requests on a
// window over a simulated board: the pass table of each start, the copies, the marks for the job,
// the gate's refusals and the voltage worker.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "common/FileIO.h"
#include "common/Paths.h"
#include "patterns/VoltageTestPattern.h"
#include "platform/os/TextCodec.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternTextRecorder.h"
#include "tests/patterns/PatternWindowFixture.h"

namespace quenlotest {
namespace {

using request::U;

// The expected row counts and feeds in these tests hold for one group of four heads without
// overlaps, so the head layout given in SetUp and the numbers in the tests must be changed
// together.
class PatternStartTables2 : public PatternWindowTest {
protected:
    void SetUp() override
    {
        // Calls QuenloTest's SetUp directly, so that the window is started here, with this layout.
        // The macro on the next line leaves SetUp if the start fails, before window_ is used.
        QuenloTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWindow("A_B_4H_4G"));  // one group of four heads
        window_->Canvas().SetCaption("T");
    }
    // Changes one printer setting in the window's store. The index check catches a key the message
    // does not have. A failed ASSERT leaves only this helper: the test is marked failed but runs
    // on.
    void Set(const char* key, double value)
    {
        _Message* settings = window_->Store().FindMessage("EEPROM设置");
        ASSERT_NE(settings, nullptr);
        ASSERT_GE(window_->Messages().GetCodec()->getIndex(settings, key), 0) << key;
        window_->Messages().GetCodec()->setValue(settings, key, value);
    }
    void WriteVoltageFile(const std::string& name, int records)
    {
        // Record by record: the whole file is 54 MB, too much to fill byte by byte under the sanitizers.
        std::ofstream out(Exe(name), std::ios::binary);
        // One buffer serves all records. Its first four bytes carry the record number, which lets
        // a test tell from a queued line which record it came from.
        std::vector<char> record(kVoltageRecordBytes, 0);
        record.back() = char(0xC3);
        for (int n = 0; n < records; ++n) {
            std::memcpy(record.data(), &n, 4);
            out.write(record.data(), std::streamsize(record.size()));
        }
    }
    // Boxes arrive some time after a request, so tests take this count first and then wait for it
    // to grow.
    size_t Shown() { return script_.Shown().size(); }
    std::string LastShown()
    {
        // Works on a copy of the list and gives an empty text when nothing was shown, so callers
        // can search the result at any time.
        const auto shown = script_.Shown();
        return shown.empty() ? std::string() : platform::Utf16ToUtf8(shown.back().box.text);
    }

    PatternTextRecorder texts_;
};

TEST_F(PatternStartTables2, EachRequestFillsItsPassTable)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    CParamStore& store = window_->Store();
    // The table below rests on these values. If the layout or an overlap differs, the test ends
    // here instead of failing case by case with wrong row counts.
    ASSERT_EQ(window_->GetPatternHeadCount(), 4);
    ASSERT_EQ(store.GetGroupCount(), 1);
    ASSERT_EQ(store.GetHeadsPerGroup(), 4u);
    for (int s = -1; s < 4; ++s) ASSERT_EQ(store.GetOverlapT(s), 0.0);
    struct Case {
        const char* what;
        uint32_t message;
        uintptr_t wParam;
        uint32_t direction;
        std::vector<uint16_t> feeds;
        uint32_t rows;  // queued rows (the header's height)
    };
    // Both side tests use the same request: wParam 1 gives direction 1 and wParam 0 gives
    // direction 0.
    const Case cases[] = {
        {"vertical calibration", U(117), 0, 0x80000001u, {0, 0}, 2 * 3200},
        {"left test", request::kVerticalTest, 1, 1, {0, 0}, 3200},
        {"right test", request::kVerticalTest, 0, 0, {0, 0}, 3200},
        {"tilt", U(179), 0, 0x80000001u, {0, 800}, 6400},
        {"head joint", U(143), 0, 1, {2400, 0}, 2 * 3200},
        {"wave line", U(125), 0, 0x80000001u, {3200, 0}, 3200},
        {"horizontal position", U(156), 0, 1, {3200, 0}, 3200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->SetPatternPassStep(1, {0, 0, 12345, 0});  // what a start does not set is cleared
        // The tilt sets this mark. Clearing it before each start keeps it from leaking into the
        // head joint case that follows, and shows that the other requests do not set it.
        window_->JobWindow().patternNoRowOffsets = false;
        ASSERT_EQ(Request(c.message, c.wParam), 0);
        // The rows are queued on another thread. Only after the join are the header and the line
        // count below final.
        patterns_->Printer().Join();
        EXPECT_TRUE(window_->IsPatternPending());
        EXPECT_EQ(window_->GetPatternPassStep(0).direction, c.direction);
        // The tilt is the one case with a second feed, 800. The others must show 0 for step 1.
        for (size_t k = 0; k < 2; ++k) EXPECT_EQ(window_->GetPatternPassStep(int(k)).feed, c.feeds[k]) << k;
        EXPECT_EQ(window_->RipQueue().GetHeader().height, c.rows);
        // The tilt prints without the per-head horizontal offsets.
        EXPECT_EQ(window_->JobWindow().patternNoRowOffsets.load(), c.message == U(179));
        // Four plane lines per row, so the left test gives 3200 * 4 = 12800. Draining also leaves
        // an empty queue for the next case.
        EXPECT_EQ(Drain().size(), size_t(c.rows) * 4);
        // Cleared so that the pending flag seen in the next case comes from that case's own start.
        window_->SetPatternPending(false);
    }
}

TEST_F(PatternStartTables2, VerticalCopiesFromTheVerticalNumber)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    struct Case {
        double number;
        int copies;
    };
    // The numbers 0 and 255 both mean a single copy; 3 is taken as it is.
    for (const Case& c : {Case{0, 1}, Case{255, 1}, Case{3, 3}}) {
        for (uint32_t message : {U(117), request::kVerticalTest}) {
            SCOPED_TRACE(c.number);
            Set("m_vertical_number", c.number);
            // A value that no case expects, so a start that left the copies alone would show.
            window_->SetCalibrationCopies(7);
            ASSERT_EQ(Request(message, 1), 0);
            patterns_->Printer().Join();
            EXPECT_EQ(window_->GetCalibrationCopies(), c.copies) << message;
            Drain();
            window_->SetPatternPending(false);
        }
    }
}

TEST_F(PatternStartTables2, LeftRightTestIsRefusedWhileAJobPrints)
{
    window_->SetPatternPending(true);
    ASSERT_EQ(Request(request::kVerticalTest, 1), 0) << "a pending pattern does not stop it";
    patterns_->Printer().Join();
    Drain();
    // The earlier request has drawn the canvas. A refused one must leave this same bitmap in
    // place, so the pointer is compared rather than the pixels.
    const platform::gfx::Bitmap* canvas = window_->Canvas().m_bitmap.get();
    window_->State().printJobRunning = 1;
    const size_t shown = Shown();
    // A refusal returns 1 at once, while its message box comes up later and has to be waited for.
    // The queue was drained above, so any line in it now would come from the refused request.
    EXPECT_EQ(Request(request::kVerticalTest, 0), 1);
    EXPECT_TRUE(Eventually([&] { return Shown() > shown; }, 10));
    EXPECT_EQ(window_->Canvas().m_bitmap.get(), canvas) << "nothing drawn";
    EXPECT_EQ(window_->RipQueue().GetPendingCount(), 0);
    window_->State().printJobRunning = 0;
}

TEST_F(PatternStartTables2, PositionImageTakesTheResolutionsDivisor)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    // A job label leaves the canvas divisor at 1; at 360 dpi the image is still 20000 / 2 pixels.
    Set("m_x_print_Resolution", 0);
    ASSERT_EQ(window_->Store().GetXPrintResolution(), 360.0);
    window_->Canvas().SetScale(1);
    ASSERT_EQ(Request(U(156)), 0);
    patterns_->Printer().Join();
    // 10000 dots need 20000 bits, or 313 units of 64 bits: 2504 bytes, reported as 10016 dots.
    // With the canvas divisor of 1 the image would be 20000 dots wide and the header would say
    // 20000.
    EXPECT_EQ(window_->RipQueue().GetHeader().width, 4 * ((10000u * 2 + 63) / 64 * 8));
    Drain();
}

TEST_F(PatternStartTables2, VoltageRequestsPrintTheirFile)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    WriteVoltageFile("voltage2.bin", kVoltageRecords);
    struct Case {
        uint32_t message;
        uint32_t direction;
    };
    for (const Case& c : {Case{U(159), 1}, Case{U(160), 0}, Case{U(163), 1}}) {
        SCOPED_TRACE(c.message);
        window_->SetCalibrationCopies(5);
        ASSERT_EQ(Request(c.message, 0), 0);
        // The request returns while a worker is still reading the file, so the printer may not
        // have started yet and a join alone could come too early. Lines in the queue show that it
        // has.
        ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, kHeavyWorkSeconds));
        patterns_->Printer().Join();
        EXPECT_TRUE(window_->IsPatternPending());
        EXPECT_EQ(window_->GetPatternPassStep(0).direction, c.direction);
        EXPECT_EQ(window_->GetPatternPassStep(0).feed, 3200);
        EXPECT_EQ(window_->GetCalibrationCopies(), 1);
        // One group of four heads, no overlaps: 3200 - 8 rows, each the file's records in order.
        EXPECT_EQ(window_->RipQueue().GetHeader().height, 3192u);
        const auto lines = Drain();
        ASSERT_EQ(lines.size(), size_t(3192) * 4);
        for (size_t i : {size_t(0), size_t(799), size_t(800), size_t(3191)}) {
            for (size_t p = 0; p < 4; ++p) {
                int n = -1;
                // Row i, plane p must hold record 4 * i + p: row 800, plane 2 is record 3202. A
                // skipped, repeated or swapped record shifts the number.
                std::memcpy(&n, lines[4 * i + p].data(), 4);
                EXPECT_EQ(n, int(4 * i + p)) << i << " " << p;
            }
        }
        window_->SetPatternPending(false);
    }
}

TEST_F(PatternStartTables2, VoltageFileShortOrMissingIsRefused)
{
    struct Case {
        const char* what;
        int records;  // -1: no file
        size_t extraBytes;
        const char* why;
    };
    const Case cases[] = {{"missing", -1, 0, "missing"},
                          {"short", kVoltageRecords - 1, 0, "shorter"},
                          {"partial record", kVoltageRecords, 7, "whole number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, so that the missing case really finds none and the
        // others start afresh.
        std::remove(Exe("voltage2.bin").c_str());
        if (c.records >= 0) {
            WriteVoltageFile("voltage2.bin", c.records);
            // Appends the odd bytes after the whole records; with 0 extra bytes the file stays as
            // it is. The stream closes with the statement, before the request reads the file.
            std::ofstream(Exe("voltage2.bin"), std::ios::binary | std::ios::app) << std::string(c.extraBytes, 'x');
        }
        const size_t shown = Shown();
        // The request itself is accepted with 0. The file is judged later by the worker, so the
        // refusal shows only in the message box and in the pending flag.
        ASSERT_EQ(Request(U(163), 0), 0);
        ASSERT_TRUE(Eventually([&] { return Shown() > shown; }, 30));
        EXPECT_NE(LastShown().find("voltage2.bin"), std::string::npos) << LastShown();
        EXPECT_NE(LastShown().find(c.why), std::string::npos) << LastShown();
        EXPECT_FALSE(window_->IsPatternPending()) << "the adjustment's pending flag is taken back";
        EXPECT_FALSE(patterns_->Printer().IsRunning());
        EXPECT_EQ(window_->RipQueue().GetPendingCount(), 0);
        // The box must be gone before the next case, which waits for a new one of its own.
        ASSERT_TRUE(Eventually([&] { return window_->State().messageBoxShown.load() == 0; }, 10));
    }
}

TEST_F(PatternStartTables2, SecondVoltageRequestWhileTheFirstBuilds)
{
    // The file is a pipe: the first worker waits in its read until the test writes.
    ASSERT_EQ(mkfifo(Exe("voltage2.bin").c_str(), 0600), 0);
    // Whatever fails below, a reader still waiting in the pipe is let go.
    struct Release {
        std::string path;
        // A non-blocking open for writing succeeds only while a reader has the pipe open, and
        // closing it then ends that read. Without a reader it fails at once instead of hanging the
        // test. Once the path is a plain file, the open and close change nothing, as it is not
        // truncated.
        ~Release()
        {
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
    } release{Exe("voltage2.bin")};
    ASSERT_EQ(Request(U(159), 0), 0);
    const size_t shown = Shown();
    // Both voltage requests are refused, the same one and a different one, so a single worker
    // serves them all.
    EXPECT_EQ(Request(U(159), 1), 1);
    EXPECT_EQ(Request(U(163), 1), 1);
    EXPECT_TRUE(Eventually([&] { return Shown() > shown; }, 10));
    EXPECT_FALSE(window_->IsPatternPending());
    // One box at a time: the refusals' box closes before the worker's own message.
    ASSERT_TRUE(Eventually([&] { return window_->State().messageBoxShown.load() == 0; }, 10));
    {
        // Opening a pipe for writing waits until the worker has it open for reading. Closing it
        // without a byte gives the worker an empty file, which it reports by name.
        std::ofstream pipe(Exe("voltage2.bin"), std::ios::binary);  // opens the reader, then ends the file
    }
    ASSERT_TRUE(Eventually([&] { return LastShown().find("voltage2.bin") != std::string::npos; }, 30)) << LastShown();
    EXPECT_FALSE(window_->IsPatternPending());
    // The worker has ended: the next request starts.
    std::remove(Exe("voltage2.bin").c_str());
    WriteVoltageFile("voltage2.bin", kVoltageRecords);
    // The worker shows its message before it has quite ended, so the request may still be refused
    // for a moment. It is repeated until the first 0 and so starts only one print.
    ASSERT_TRUE(Eventually([&] { return Request(U(159), 0) == 0; }, 10));
    ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, kHeavyWorkSeconds));
    patterns_->Printer().Join();
    Drain();
}

}  // namespace
}  // namespace quenlotest
