/*
 * Checks how a job label is built from the entries of a switch file. The first test hands the
 * entries straight to the text builder; the fixture's tests write them to the system configuration
 * file, call PrepareJobLabel and look at the canvas caption, the label's fields and its dots.
 * Within a test the calls share one canvas and one label, so what an earlier call left there is
 * part of the later checks.
 */
#include "boardlink/records/JobLabel.h"
#include "common/SwitchFile.h"
#include "common/TextConvert.h"
#include "platform/os/Clock.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class JobLabelTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directories(Data("temp"));
        job_.file_path = "/jobs/poster.prn";
        job_.header = PRN_HEADER();
        job_.header.xDpi = 720;
        job_.header.yDpi = 600;
    }
    void Switches(const std::string& text) { std::ofstream(SystemConfigFilePath(), std::ios::binary) << text; }

    // The label text holds a local time, so the zone is pinned: 1772705400007 ms then reads
    // 2026-03-05 10:10:00.007 on any machine.
    ScopedTimeZone utc_{"UTC0"};
    platform::FakeClock clock_{0, 1772705400007};
    // Refers to clock_, so it must stay declared after it: members are destroyed in reverse order,
    // and the clock has to outlive its scope.
    platform::ScopedClock scoped_{clock_};
    CDrawCanvas canvas_;
    PrnImage label_;
    TaskInfo job_;
};

std::vector<std::string> Entries(std::initializer_list<const char*> list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST(JobLabelText, EntriesChooseTheParts)
{
    TaskInfo job;
    job.file_path = "/jobs/a.prn";
    job.header.xDpi = 720;
    job.header.yDpi = 1200;
    // Entries 6 and 7 hold text here but stay out of the label while entries 3 to 5 are 0; with
    // those on, in the next list, they appear.
    const auto on0128 = Entries({"1", "1", "1", "0", "0", "0", "six", "seven", "END", "0", "0"});
    EXPECT_EQ(BuildJobLabelText(on0128, &job, "Bi", "_T"), "/jobs/a.prn   720X1200dpi   END");
    EXPECT_EQ(BuildJobLabelText(on0128, nullptr, "Bi", "_T"), "END") << "path and resolution need a job";
    const auto all = Entries({"1", "1", "1", "1", "1", "1", "six", "seven", "END", "0", "0"});
    EXPECT_EQ(BuildJobLabelText(all, &job, "双向", "_T"), "/jobs/a.prn   720X1200dpi   双向   _T   six   seven   END");
    const auto off = Entries({"0", "1", "1", "1", "1", "1", "six", "seven", "END", "0", "0"});
    EXPECT_EQ(BuildJobLabelText(off, &job, "Bi", "_T"), "");
    const auto digits = Entries({"2x", "0", "0", "0", "0", "0", "", "", "", "0", "0"});
    EXPECT_EQ(BuildJobLabelText(digits, &job, "Bi", "_T"), "") << "entry 0 on by its leading digits, entry 8 empty";
}

TEST_F(JobLabelTest, LabelIsRenderedAndConverted)
{
    // Entry 4 is on and entry 3 off, so the time is expected in the caption but "Bi" is not.
    Switches("1$1$1$0$1$0$$$END$0$1$");
    label_.mirror = 0;
    PrepareJobLabel(canvas_, label_, {false, &job_, 600, "Bi"});
    EXPECT_EQ(WideToAnsi(canvas_.m_caption), "/jobs/poster.prn   720X600dpi   _2026-03-05-10-10-00-007   END");
    EXPECT_EQ(label_.present, 1);
    EXPECT_EQ(label_.mirror, 1);
    EXPECT_EQ(label_.height, 240);                 // 600 dpi x 120 / 300
    EXPECT_EQ(label_.bytesPerLine, 5400);          // 21600 pixels of 2 bits, a multiple of 8
    EXPECT_EQ(label_.width, 4 * 5400);
    const PRN_HEADER h = PRN_HEADER::FromBytes(label_.buffer.data());
    EXPECT_EQ(h.xDpi, 360u);
    EXPECT_EQ(h.yDpi, 1200u);
    // Yellow text: only plane 0 carries dots.
    size_t yellow = 0, other = 0;
    // A row is four planes one after another, so plane p of row r starts at byte (r * 4 + p) *
    // bytesPerLine; row 1, plane 2 starts at 6 * 5400 = 32400.
    for (int r = 0; r < label_.height; ++r)
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < label_.bytesPerLine; ++i)
                (p == 0 ? yellow : other) += label_.data[(size_t(r) * 4 + p) * label_.bytesPerLine + i] != 0;
    EXPECT_GT(yellow, 100u);
    EXPECT_EQ(other, 0u);
}

TEST_F(JobLabelTest, EntryZeroOffEmptiesTheCaptionAndKeepsTheLabel)
{
    Switches("1$1$0$0$0$0$$$A$0$0$");
    PrepareJobLabel(canvas_, label_, {false, &job_, 600, ""});
    ASSERT_EQ(label_.present, 1);
    const auto before = label_.buffer;
    // The other switches are all on, so only entry 0 can be what empties the caption. The last
    // entry is 1 as well, yet mirror must keep its 0.
    Switches("0$1$1$1$1$1$x$y$A$0$1$");
    PrepareJobLabel(canvas_, label_, {false, &job_, 600, ""});
    EXPECT_TRUE(canvas_.m_caption.empty());
    EXPECT_EQ(label_.present, 1);
    EXPECT_EQ(label_.mirror, 0);
    EXPECT_EQ(label_.buffer, before);
}

TEST_F(JobLabelTest, TenEntriesOrNoFileChangeNothing)
{
    canvas_.SetCaption("old");
    // Marked present without any pixels, so both a cleared flag and an unwanted rendering would
    // show.
    label_.present = 1;
    PrepareJobLabel(canvas_, label_, {false, &job_, 600, ""});
    EXPECT_EQ(canvas_.m_caption, u"old") << "no file";
    Switches("1$0$0$0$0$0$$$A$0$");
    PrepareJobLabel(canvas_, label_, {false, &job_, 600, ""});
    EXPECT_EQ(canvas_.m_caption, u"old");
    EXPECT_EQ(label_.present, 1);
    EXPECT_TRUE(label_.buffer.empty());
}

TEST_F(JobLabelTest, WithoutAJobOnlyTheCaptionChanges)
{
    Switches("1$1$1$0$0$0$$$Shop$0$1$");
    PrepareJobLabel(canvas_, label_, {false, nullptr, 0, ""});
    EXPECT_EQ(canvas_.m_caption, u"Shop");
    EXPECT_EQ(label_.present, 0);
    EXPECT_EQ(canvas_.m_bitmap, nullptr);
}

TEST_F(JobLabelTest, PatternJobsGetNoLabel)
{
    Switches("1$1$0$0$0$0$$$A$0$0$");
    PrepareJobLabel(canvas_, label_, {false, &job_, 600, ""});
    // The label must exist first, or the 0 expected after the pattern call would prove nothing.
    ASSERT_EQ(label_.present, 1);
    canvas_.SetCaption("kept");
    PrepareJobLabel(canvas_, label_, {true, &job_, 600, ""});
    EXPECT_EQ(label_.present, 0);
    EXPECT_EQ(canvas_.m_caption, u"kept");
}
