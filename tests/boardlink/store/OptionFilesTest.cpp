/*
 * Writes small text files into the program folder and checks what the option readers make of them.
 * The parameterized part puts the same content into five one-value files, which brings out how
 * differently their readers treat line ends, fractions, signs and missing files. The remaining
 * tests cover the width conversion, a value cached in the caller's variable, and the head and
 * group switches that combine into one on/off list per head. Files are rewritten or removed
 * between calls, so the order of the steps within a test matters.
 */
#include "boardlink/store/OptionFiles.h"
#include "common/LangText.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class OptionFilesTest : public ProgramFolderTest {
protected:
    void Put(const std::string& name, const std::string& content)
    {
        std::ofstream(Exe(name), std::ios::binary) << content;
    }
};

struct OptionCase {
    const char* content; // nullptr: no file
    double center, span, width;
    // A lone digit from 1 to 8 counts in units of 1000000000, so "3" gives 3000000000; the other
    // contents in the table give 6500000000.
    uint64_t cache;
    // Here "1" gives 8 and "2" gives 16, even with a line end after the 2; the other contents give
    // 4.
    int threads;
};

class OptionTable : public OptionFilesTest, public ::testing::WithParamInterface<OptionCase> {};

} // namespace

TEST_P(OptionTable, ReadersOfOneValueFiles)
{
    const OptionCase c = GetParam();
    // For a null content nothing is written, so the readers meet missing files, a separate case
    // from the empty files that "" creates.
    if (c.content)
        for (const char* name : {"m_center.txt", "continue_span.txt", "continue_width.txt", "print_cache.txt", "Threadnum.txt"})
            Put(name, c.content);
    EXPECT_EQ(ReadCenterFile(), c.center);
    EXPECT_EQ(GetContinueSpan(), c.span);
    EXPECT_EQ(GetContinueWidth(), c.width);
    EXPECT_EQ(ReadPrintCacheSize(), c.cache);
    EXPECT_EQ(GetThreadCount(), c.threads);
}

// The expected numbers are doubles, yet "10.9" must give 10: center, span and width drop the
// fraction.
INSTANTIATE_TEST_SUITE_P(
    Contents, OptionTable,
    ::testing::Values(OptionCase{nullptr, 0, 0, 0, 6500000000ull, 4},
                      OptionCase{"", 0, 0, 0, 6500000000ull, 4},
                      OptionCase{"3", 3, 3, 3, 3000000000ull, 4},
                      OptionCase{"3\n", 3, 3, 3, 6500000000ull, 4},   // a line end spoils the cache digit
                      OptionCase{"3\r\n", 3, 3, 3, 6500000000ull, 4},
                      OptionCase{"1", 1, 1, 1, 1000000000ull, 8},
                      OptionCase{"2\n", 2, 2, 2, 6500000000ull, 16},
                      OptionCase{"8", 8, 8, 8, 8000000000ull, 4},
                      OptionCase{"9", 9, 9, 9, 6500000000ull, 4},     // out of range for the cache
                      OptionCase{"0", 0, 0, 0, 6500000000ull, 4},
                      OptionCase{"10.9", 10, 10, 10, 6500000000ull, 4},
                      OptionCase{"-5", -5, 0, -5, 6500000000ull, 4},  // a negative span gives 0
                      OptionCase{"abc", 0, 0, 0, 6500000000ull, 4}));

TEST_F(OptionFilesTest, ContinueWidthInBytes)
{
    Put("continue_width.txt", "10.9");
    EXPECT_EQ(GetContinueWidth(), 10);
    EXPECT_EQ(GetContinueWidthBytes(720), 72);
    EXPECT_EQ(GetContinueWidthBytes(0), 0);
}

// The cache is the caller's int, with 0 meaning not read yet. That is why each new variable goes
// back to the file while other keeps its 30. A missing file gives 180, and so does the value 5.
TEST_F(OptionFilesTest, WarnSpanIsReadOnce)
{
    int member = 0;
    Put("warn_span.txt", "5");
    EXPECT_EQ(GetWarnSpan(member), 180);
    int other = 0;
    Put("warn_span.txt", "30");
    EXPECT_EQ(GetWarnSpan(other), 30);
    Put("warn_span.txt", "60");
    EXPECT_EQ(GetWarnSpan(other), 30) << "a later change is not seen";
    int missing = 0;
    // The file still holds 60, so it has to go before the missing-file default can show.
    std::remove(Exe("warn_span.txt").c_str());
    EXPECT_EQ(GetWarnSpan(missing), 180);
}

TEST_F(OptionFilesTest, WorkPrinterHeadsAndGroups)
{
    std::vector<int> heads;
    WorkPrinterSettings s;
    s.modelHeads = 4;
    s.groupCount = 2;
    EXPECT_EQ(LoadWorkPrinterGroups(s, heads), (std::vector<int>{1, 1, 1, 1})) << "no files: all on";

    Put("work_group.txt", "1,0");
    // Head i follows group entry i % 2, so "1,0" switches heads 1 and 3 off.
    EXPECT_EQ(LoadWorkPrinterGroups(s, heads), (std::vector<int>{1, 0, 1, 0}));

    Put("work_printer.txt", "0,1,1,1,0,0\n1,1");
    // A head must be on in both files: 0,1,1,1 from the head file and 1,0,1,0 from the groups
    // leave head 2 alone.
    EXPECT_EQ(LoadWorkPrinterGroups(s, heads), (std::vector<int>{0, 0, 1, 0})) << "extra fields ignored";

    std::remove(Exe("work_printer.txt").c_str());
    Put("work_group.txt", "1,1,1,1,1,1,1,1,0");
    s.groupCount = 9;
    // Head 8 would fall to the ninth group entry, which is 0, yet it stays on. Head 0 is on again
    // as well, so the zero read earlier into heads does not linger.
    s.modelHeads = 10;
    EXPECT_EQ(LoadWorkPrinterGroups(s, heads), std::vector<int>(10, 1)) << "the ninth group entry is ignored";
}

TEST_F(OptionFilesTest, WorkPrinter8C4G)
{
    std::vector<int> heads;
    WorkPrinterSettings s;
    s.modelHeads = 8;
    s.groupCount = 4;
    s.is8C4G = true;
    s.headOrder = {0, 4, 1, 5, 2, 6, 3, 7};
    Put("work_group.txt", "0,1");
    // Halves of H / 2 = 4 heads: group 0 holds heads 0..3.
    EXPECT_EQ(LoadWorkPrinterGroups(s, heads), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    s.calibrationPrint = true;
    // Calibration leaves headOrder out, so place i is head i and the two halves appear as blocks.
    EXPECT_EQ(LoadWorkPrinterGroups(s, heads), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
}
