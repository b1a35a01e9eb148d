/*
 * Checks the plain records of a print job and the numbers worked out from them: copying, printed
 * width and length with copies, gaps and a crop, and the pass number text. Most sizes start from
 * the one image built by Job(), and the two parameterized tests run tables whose rows hold the
 * input next to the expected result.
 */
#include "boardlink/records/JobRecords.h"
#include "boardlink/records/PassNumber.h"
#include "boardlink/records/TaskInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 100 mm x 50 mm image: 1000 pixels at 254 dpi across, 500 rows at 254 dpi along.
TaskInfo Job()
{
    TaskInfo t;
    t.header = PRN_HEADER();
    t.header.width = 1000;
    // 254 dpi is 10 dots per millimetre, so 1000 pixels give 100 mm and 500 rows give 50 mm.
    t.header.xDpi = 254;
    t.header.height = 500;
    t.header.yDpi = 254;
    return t;
}

} // namespace

TEST(TaskInfo, DefaultsAndDeepCopy)
{
    TaskInfo t;
    EXPECT_TRUE(t.file_path.empty());
    EXPECT_EQ(t.copies_x, 1.0);
    EXPECT_EQ(t.copies_y, 1.0);
    EXPECT_EQ(t.header.magic, 0u);
    EXPECT_EQ(t.header.xDpi, 0u);
    EXPECT_EQ(t.inkCounts, nullptr);
    EXPECT_EQ(t.job_value, 0u);

    const uint64_t counts[4] = {1, 2, 3, 4};
    TaskInfo a = Job();
    a.file_path = "/jobs/a.prn";
    a.inkCounts = counts;
    a.job_value = 77;
    TaskInfo b(a);
    // The source is changed after the copy, so a string or header shared between the two records
    // would show up in b.
    a.file_path[1] = 'X';
    a.header.width = 1;
    EXPECT_EQ(b.file_path, "/jobs/a.prn");
    EXPECT_EQ(b.header.width, 1000u);
    EXPECT_EQ(b.inkCounts, counts) << "shared, not owned";
    EXPECT_EQ(b.job_value, 77u);
    TaskInfo c;
    c = b;
    EXPECT_EQ(c.file_path, "/jobs/a.prn");
    EXPECT_EQ(c.header.xDpi, 254u);
}

TEST(TaskInfo, HeaderSizeInMm)
{
    const TaskInfo t = Job();
    EXPECT_DOUBLE_EQ(t.header.GetWidthMm(), 100.0);
    EXPECT_DOUBLE_EQ(t.header.GetLengthMm(), 50.0);
}

// One row drives both directions: the same copies and gap are set for x and y, and width and
// length are the expected totals in mm.
struct ExtentCase {
    double copies, gap, width, length; // the image is 100 x 50 mm
};

class PrintedWidth : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(PrintedWidth, CopiesAndGaps)
{
    const ExtentCase c = GetParam();
    TaskInfo t = Job();
    t.copies_x = c.copies;
    t.space_x_mm = c.gap;
    t.copies_y = c.copies;
    t.space_y_mm = c.gap;
    EXPECT_NEAR(t.GetPrintWidthMm(), c.width, 1e-9);
    EXPECT_NEAR(t.GetPrintLengthMm(), c.length, 1e-9);
}

// A gap lies before each copy after the first, a part copy included: 2.5 copies have two gaps, so
// 2.5 * 100 + 2 * 5 = 260 and 2.5 * 50 + 2 * 5 = 135. One copy or less has none, and zero copies
// give 0, not a negative gap.
INSTANTIATE_TEST_SUITE_P(Table, PrintedWidth,
                         ::testing::Values(ExtentCase{2.0, 5, 205, 105}, ExtentCase{2.5, 5, 260, 135},
                                           ExtentCase{1.0, 5, 100, 50}, ExtentCase{0.5, 5, 50, 25},
                                           ExtentCase{0.0, 5, 0, 0}, ExtentCase{3.0, 0, 300, 150}));

TEST(TaskInfo, CropBeyondTheImageIsCutAndKept)
{
    TaskInfo t = Job();
    t.area_print = 1;
    t.area_x_mm = 30;
    t.area_width_mm = 90; // reaches 120 mm, the image is 100 mm
    t.area_y_mm = 10;
    t.area_height_mm = 20; // inside the 50 mm image
    t.copies_x = 2;
    t.space_x_mm = 4;
    EXPECT_DOUBLE_EQ(t.GetPrintWidthMm(), 2 * 70 + 4);
    // Asking for the width also writes the cut value back to the record, 100 - 30 = 70 mm, so this
    // check has to follow the call above.
    EXPECT_DOUBLE_EQ(t.area_width_mm, 70);
    EXPECT_DOUBLE_EQ(t.GetPrintLengthMm(), 20);
    EXPECT_DOUBLE_EQ(t.area_height_mm, 20);
}

TEST(JobRecords, PreviewRequestAndStatisticsStartEmpty)
{
    PreviewRequest p;
    EXPECT_TRUE(p.file_path.empty());
    EXPECT_TRUE(p.name.empty());
    EXPECT_EQ(p.owner, nullptr);
    TaskStatistics s;
    EXPECT_EQ(s.area, 0);
    EXPECT_EQ(s.copies_x, 0);
    s.file_path = "x";
    s.print_length = 3;
    const TaskStatistics copy(s);
    EXPECT_EQ(copy.file_path, "x");
    EXPECT_EQ(copy.print_length, 3);
}

struct PassCase {
    unsigned xDpi, yDpi;
    int passChoice;
    PassNumberSettings settings;
    const char* text;
};

class PassNumber : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassNumber, Text)
{
    const PassCase c = GetParam();
    TaskInfo t;
    t.header.xDpi = c.xDpi;
    t.header.yDpi = c.yDpi;
    t.pass_setting = c.passChoice;
    // Old text in the output string makes sure it is replaced, not added to.
    std::string out = "old";
    EXPECT_EQ(FormatPassNumber(t, c.settings, out), c.text);
    EXPECT_EQ(out, c.text);
}

// Divisions drop the remainder: the first 6C row gives 6 / 4 = 1. With one or two groups the
// choice is added to the passes, with three groups the passes are multiplied by choice + 1, so 2
// passes and choice 1 give 4, not 3.
INSTANTIATE_TEST_SUITE_P(
    Table, PassNumber,
    ::testing::Values(
        PassCase{720, 600, 0, {1, 720, 4, false}, "1"},      // the plain case
        PassCase{720, 600, 2, {1, 720, 4, false}, "3"},      // passes + choice
        PassCase{720, 1200, 0, {1, 720, 4, false}, "2"},
        PassCase{720, 600, 0, {1, 360, 4, false}, "2"},      // 720 dpi at 360: base 360
        PassCase{360, 600, 0, {1, 720, 4, false}, "1"},
        PassCase{600, 1200, 1, {2, 720, 4, false}, "3"},     // base 300: 600*1200/(300*600)/2 = 2, + 1
        PassCase{480, 600, 0, {1, 600, 4, false}, "1"},      // base 600 at 600 print dpi: 0 -> 1
        PassCase{720, 600, 0, {1, 720, 6, true}, "1"},       // 6C: 6*720*600/(720*600)/1/4 = 1
        PassCase{360, 1200, 0, {3, 720, 4, false}, "1"},     // three groups, base 240: 3/3 = 1
        PassCase{360, 2400, 1, {3, 720, 4, false}, "4"},     // 6/3 = 2 passes x (1 + 1)
        PassCase{720, 600, 2, {3, 720, 4, false}, "3"},      // base 240: 3/3 = 1 x 3
        PassCase{720, 600, 0, {3, 720, 6, true}, "1"},       // 6C three groups: 6*720*600/(360*600)/3/4 = 1
        PassCase{1440, 600, 0, {1, 0, 4, false}, "1"}));     // no base: 0 counts as 1
