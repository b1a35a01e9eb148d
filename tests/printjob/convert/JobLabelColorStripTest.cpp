// The colour-strip label: its text, the thread that draws a label for each period the engine asks
// for, and labels that stay whole while the job label and the mark print are drawn elsewhere.
#include "printjob/convert/JobLabelColorStrip.h"

#include "boardlink/records/BandBitmap.h"
#include "boardlink/records/JobLabel.h"
#include "common/PrnHeader.h"
#include "common/SwitchFile.h"
#include "printjob/convert/PrnConvertMarkLines.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class FakeStripSettings : public ColorStripLabelSettings {
public:
    bool ShowLength() override { return showLength.load(); }
    std::string Text() override
    {
        std::lock_guard<std::mutex> lock(lock_);
        return text;
    }
    double XPrintResolution() override { return 720; }

    std::atomic<bool> showLength{true};
    std::string text;

private:
    std::mutex lock_;
};

constexpr uint32_t kRowsPerLabel = 47244;  // 1000 mm at 1200 dpi

TEST(ColorStripLabelText, WholeLabelsInMetres)
{
    EXPECT_EQ(ColorStripLabelText(3 * kRowsPerLabel + 100, 1000, 1200, true, ""), "3m");
    EXPECT_EQ(ColorStripLabelText(3 * kRowsPerLabel - 1, 1000, 1200, true, ""), "2m");
    EXPECT_EQ(ColorStripLabelText(3 * kRowsPerLabel, 1000, 1200, true, " ABC"), "3m ABC");
    EXPECT_EQ(ColorStripLabelText(3 * kRowsPerLabel, 1000, 1200, false, "ABC"), "ABC");
    EXPECT_EQ(ColorStripLabelText(11811, 250, 1200, true, ""), "0.25m");
    EXPECT_EQ(ColorStripLabelText(500, 1000, 0, true, ""), "0m");  // no y resolution: no label counted
    EXPECT_EQ(ColorStripLabelText(500, 1000, 1200, false, ""), "");
}

bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The label buffer is whole: its header's rows of four lines are all there.
void ExpectWhole(const std::vector<uint8_t>& buffer)
{
    ASSERT_GE(buffer.size(), kPrnHeaderSize);
    const PRN_HEADER h = PRN_HEADER::FromBytes(buffer.data());
    EXPECT_EQ(buffer.size(), kPrnHeaderSize + size_t(h.height) * 4 * h.bytesPerLine);
}

TEST(ColorStripLabel, DrawsTheLabelOfEachPeriodAskedFor)
{
    FakeStripSettings settings;
    ColorStripLabel strip(settings);
    strip.PrepareForJob(1200, 150);
    PrnLabel& label = strip.Label();
    ASSERT_EQ(label.enabled, 1);
    EXPECT_EQ(label.bytesPerLine, int32_t(PlaneLineBytes(152)));
    EXPECT_EQ(label.height, 1381);  // 152 / 110 x 600 x 1200 / 720
    const std::vector<uint8_t> blank = strip.BufferCopy();
    ExpectWhole(blank);
    EXPECT_TRUE(std::all_of(blank.begin() + long(kPrnHeaderSize), blank.end(), [](uint8_t b) { return b == 0; }));

    *strip.RowCounter() = int32_t(3 * kRowsPerLabel + 100);
    label.requestedPeriod = 1;
    ASSERT_TRUE(WaitFor([&] { return label.readyPeriod.load() == 1; }));
    const std::vector<uint8_t> drawn = strip.BufferCopy();
    ExpectWhole(drawn);
    EXPECT_NE(drawn, blank);  // "3m" in yellow
    EXPECT_EQ(strip.NextRow(), kRowsPerLabel);

    // Nothing to show: no new picture, but the period is answered.
    settings.showLength = false;
    label.requestedPeriod = 2;
    ASSERT_TRUE(WaitFor([&] { return label.readyPeriod.load() == 2; }));
    EXPECT_EQ(strip.BufferCopy(), drawn);
    EXPECT_EQ(strip.NextRow(), 2 * kRowsPerLabel);
}

class ColorStripTogether : public ProgramFolderTest {};

// While an engine asks for a label every few rows and reads it, the settings-changed path redraws
// the job label and the mark print on the main canvas: the strip's labels stay whole.
TEST_F(ColorStripTogether, LabelsStayWholeWhileTheMainCanvasIsDrawn)
{
    std::filesystem::create_directories(Data("temp"));
    std::ofstream(SystemConfigFilePath(), std::ios::binary) << "1$1$1$0$0$0$$$END$0$0$";
    FakeStripSettings settings;
    ColorStripLabel strip(settings);
    strip.PrepareForJob(600, 40);
    std::atomic<bool> done{false};

    std::thread engine([&] {
        PrnLabel& label = strip.Label();
        for (int32_t period = 1; period <= 30; ++period) {
            strip.RowCounter()->fetch_add(int32_t(kRowsPerLabel / 2));
            label.requestedPeriod = period;
            while (label.readyPeriod.load() != period)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // What the pass processor does with a ready label: read its rows.
            uint32_t sum = 0;
            for (int32_t i = 0; i < label.height * 4 * label.bytesPerLine; ++i)
                sum += label.data[i];
            EXPECT_GE(sum, 0u);
        }
        done = true;
    });
    CDrawCanvas mainCanvas;
    TaskInfo job;
    job.file_path = "/jobs/a.prn";
    job.header.xDpi = 720;
    job.header.yDpi = 600;
    PrnImage jobLabel;
    while (!done.load()) {
        PrepareJobLabel(mainCanvas, jobLabel, {false, &job, 600, "Bi"});
        GenerateMarkPrint(mainCanvas, "M");
        ExpectWhole(strip.BufferCopy());
        ExpectWhole(jobLabel.buffer);
    }
    engine.join();
    EXPECT_EQ(strip.Label().readyPeriod.load(), 30);
}

} // namespace
