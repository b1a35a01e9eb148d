// The per-job settings rules: the first pass offered, the area clamps, copies from a typed length,
// and the ink estimate over a drop file written by the preview code for a generated job.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "boardlink/writeback/SettingsWriteBack.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/Paths.h"
#include "printdata/JobPreview.h"
#include "settings/PrintConfigRules.h"

namespace {

TEST(PrintPasses, SmallestPassFollowsResolutionGroupsAndColours) {
    struct Case {
        uint32_t x, y;
        double r;
        int g;
        const char* type;
        int pass;
    };
    for (const Case c : {Case{720, 600, 720, 2, "GH2220-4C", 1}, Case{720, 1200, 720, 3, "4C", 2},
                         Case{360, 1800, 720, 3, "4C", 1}, Case{720, 1200, 720, 3, "I3200-6C", 2},
                         Case{720, 2400, 360, 1, "4C", 8}, Case{720, 1200, 720, 1, "X-8C", 2},
                         Case{720, 600, 0, 2, "4C", 1}, Case{720, 600, 720, 0, "4C", 1}}) {
        SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + " G=" + std::to_string(c.g) + " " + c.type);
        EXPECT_EQ(SmallestPassCount(c.x, c.y, c.r, c.g, c.type), c.pass);
    }
    EXPECT_EQ(PassListText(1), "1 Pass;2 Pass;3 Pass;4 Pass;5 Pass;6 Pass;7 Pass;8 Pass;");
    EXPECT_EQ(PrinterTypeColourCount("A-8C-6C"), 8);
    EXPECT_EQ(PrinterTypeColourCount("A-6C"), 6);
    EXPECT_EQ(PrinterTypeColourCount("A"), 4);
}

TaskInfo Job(uint32_t widthDots, uint32_t lines, uint32_t dpi)
{
    TaskInfo t;
    t.header.width = widthDots;
    t.header.height = lines;
    t.header.xDpi = dpi;
    t.header.yDpi = dpi;
    return t;
}

TEST(PrintArea, ClampIsStrictOkIsNot) {
    TaskInfo t = Job(1000, 2000, 254);  // 100 mm x 200 mm
    t.area_x_mm = 100;
    t.area_width_mm = 30;
    t.area_y_mm = 150;
    t.area_height_mm = 80;
    ClampAreaToImage(t);
    EXPECT_EQ(t.area_x_mm, 100);  // equal to the width: kept
    EXPECT_EQ(t.area_width_mm, 0);
    EXPECT_EQ(t.area_y_mm, 150);
    EXPECT_EQ(t.area_height_mm, 50);
    ApplyAreaOnOk(t);
    EXPECT_EQ(t.area_x_mm, 0);
    EXPECT_EQ(t.area_width_mm, 0);
    EXPECT_EQ(t.area_height_mm, 50);
}

TEST(PrintArea, OkOnVeryLongImageTakesTheFullWidthEvenWithoutArea) {
    TaskInfo t = Job(1000, 110000, 254);  // 100 mm x 11000 mm
    t.area_print = 0;
    t.area_x_mm = 20;
    t.area_width_mm = 10;
    ApplyAreaOnOk(t);
    EXPECT_EQ(t.area_x_mm, 0);
    EXPECT_EQ(t.area_width_mm, 100);
}

TEST(PrintArea, UsableSizeCutsTheAreaAndKeepsTheCut) {
    TaskInfo t = Job(1000, 2000, 254);
    t.area_x_mm = 80;
    t.area_width_mm = 50;
    EXPECT_DOUBLE_EQ(GetAreaWidthMm(t), 100);  // area off: the image
    EXPECT_EQ(t.area_width_mm, 50);
    t.area_print = 1;
    EXPECT_DOUBLE_EQ(GetAreaWidthMm(t), 20);
    EXPECT_EQ(t.area_width_mm, 20);
    EXPECT_DOUBLE_EQ(GetAreaLengthMm(t), 0);
}

TEST(PrintArea, TypedLengthOfTwoMetresGivesCopiesJustAboveTwo) {
    EXPECT_NEAR(CopiesForExtent(2, 0, 1000), 2.0001, 1e-12);
    // With a 100 mm gap: c = 2.2001 / 1.1, copies = (2.1 - 0.1 c + 0.0001) / 1.
    EXPECT_NEAR(CopiesForExtent(2.1, 100, 1000), 2.1 - 0.1 * (2.2001 / 1.1) + 0.0001, 1e-12);
    EXPECT_NEAR(CopiesForExtent(0.5, 0, 250), 2.0004, 1e-12);
}

// A generated job: four channels of 8 two-bit dots a line, each line's bytes one of four patterns.
class InkEstimate : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/ink_estimate_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        platform::SetExeDirOverride(dir_);
        std::filesystem::create_directories(dir_ + "/preview");
    }
    void TearDown() override {
        platform::SetExeDirOverride("");
        std::filesystem::remove_all(dir_);
    }
    // Writes the job's PRN file and, through the preview code, its drop file.
    TaskInfo MakeJob(uint32_t lines) {
        static const uint8_t kPattern[4] = {0xFF, 0xAA, 0x55, 0xE4};
        TaskInfo t = Job(8, lines, 254);
        t.header.channels = 4;
        t.header.bytesPerLine = 2;
        t.name = "gen.prn";
        const std::string prn = dir_ + "/gen.prn";
        std::FILE* f = std::fopen(prn.c_str(), "w+b");
        uint8_t head[kPrnHeaderSize];
        t.header.ToBytes(head);
        std::fwrite(head, 1, sizeof head, f);
        for (uint32_t i = 0; i < lines; ++i)
            for (int b = 0; b < 8; ++b)
                std::fputc(kPattern[i % 4], f);
        std::fflush(f);
        EXPECT_TRUE(WriteInkDropFile(f, kPrnHeaderSize, 2, 4, lines, JobInkDropPath(t.name), 1 << 20));
        std::fclose(f);
        return t;
    }
    static double Ml(double big, double middle, double small, double factor) {
        return (big * 1000 + middle * 1000 * 0.648936170212766 + small * 1000 * 0.4042553191489362) / 1e9 * factor;
    }
    std::string dir_;
};

TEST_F(InkEstimate, WholeImageAndAreaMatchTheCounts) {
    TaskInfo t = MakeJob(10);
    t.copies_x = 2;
    t.copies_y = 1.5;
    // Lines 1..9 after line 0: 0xAA x3, 0x55 x2, 0xE4 x2, 0xFF x2 (8 bytes of 4 dots each).
    EXPECT_NEAR(EstimateInkConsumption(t, 1000), Ml(80, 112, 80, 3), 1e-15);
    EXPECT_NE(t.inkCounts, nullptr);
    // Rows 2 to 7 (last row 6), half the width: lines 3..6 are 0xE4, 0xFF, 0xAA, 0x55.
    t.area_print = 1;
    t.area_y_mm = 0.25;
    t.area_height_mm = 0.55;
    t.area_x_mm = 0;
    t.area_width_mm = 0.4;
    EXPECT_NEAR(EstimateInkConsumption(t, 1000), Ml(40, 40, 40, 3 * 0.5), 1e-12);
}

TEST_F(InkEstimate, RowsOutsideTheTableReadNothing) {
    TaskInfo t = MakeJob(10);
    t.area_print = 1;
    t.area_width_mm = 0.8;
    struct Case {
        double y, h;
    };
    for (const Case c : {Case{0.3, 0}, Case{-1, 0.5}, Case{5, 1}, Case{1.0, 0.5}, Case{0.5, -0.3}}) {
        SCOPED_TRACE(c.y);
        t.area_y_mm = c.y;
        t.area_height_mm = c.h;
        EXPECT_EQ(EstimateInkConsumption(t, 1000), 0);
    }
}

TEST_F(InkEstimate, WrongSizeGivesZeroAndARewrittenFileIsReloaded) {
    TaskInfo t = MakeJob(10);
    t.header.height = 11;  // the file no longer fits the job
    EXPECT_EQ(DoubleToFixedString(EstimateInkConsumption(t, 1000)) + "mL", "0.000000mL");
    ::usleep(10000);
    t = MakeJob(14);  // lines 1..13: 0xAA x4, 0x55 x3, 0xE4 x3, 0xFF x3
    EXPECT_NEAR(EstimateInkConsumption(t, 1000), Ml(3 * 32 + 3 * 8, 4 * 32 + 3 * 8, 3 * 32 + 3 * 8, 1), 1e-15);
    std::filesystem::remove(JobInkDropPath(t.name));
    EXPECT_EQ(EstimateInkConsumption(t, 1000), 0);
}

}  // namespace
