// The work-printer range and the head groups.
#include "tests/boardlink/support/StoreTestSupport.h"
#include "boardlink/store/WorkPrinterSettings.h"
#include "common/LangText.h"

using namespace storetest;

namespace {

// Runs with English texts, because the choice list is worded by g_englishMode. The flag is global
// and outlives the test, so TearDown puts back the value that SetUp found.
class WorkPrinter : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        wasEnglish_ = g_englishMode.load();
        g_englishMode = true;
    }
    void TearDown() override
    {
        g_englishMode = wasEnglish_.load();
        StoreTest::TearDown();
    }
    // Goes as far as building the choices and leaves ApplyWorkPrinter to the test, which can first
    // write its selection file. The head groups come before the choices, since the ranges move in
    // steps that depend on the number of groups.
    CParamStore& Model(const std::string& entry)
    {
        WriteExeFile("printerdef.txt", entry);
        CParamStore& s = Make();
        s.UpdateHeadGroups();
        s.BuildWorkPrinterChoices();
        return s;
    }
    std::atomic<bool> wasEnglish_{false};
};

// The list takes the first heads in turn and counts the last head down, 4 + 3 + 2 + 1 = 10 ranges.
// The selection file holds a 0-based place in it: 5 is H2 to H3, so two heads from index 1.
TEST_F(WorkPrinter, FourHeadsOneGroup)
{
    CParamStore& s = Model("A_B_4H_4G");
    EXPECT_EQ(s.GetWorkPrinterChoices(),
              (std::vector<std::string>{"H1 to H4", "H1 to H3", "H1 to H2", "H1", "H2 to H4", "H2 to H3", "H2",
                                        "H3 to H4", "H3", "H4"}));
    WriteExeFile("m_printer_select_mode.txt", "5");
    EXPECT_EQ(s.ApplyWorkPrinter(), 5);
    EXPECT_EQ(s.GetWorkHeadCount(), 2);
    EXPECT_EQ(s.GetFirstHeadIndex(), 1);
    EXPECT_EQ(s.GetWorkPrinterText(), u"H2 to H3");
    EXPECT_EQ(s.GetHeadsPerGroup(), 2u);  // working heads per group

    WriteExeFile("m_printer_select_mode.txt", "6");  // a single head
    s.ApplyWorkPrinter();
    EXPECT_EQ(s.GetWorkHeadCount(), 1);
    EXPECT_EQ(s.GetFirstHeadIndex(), 1);
}

TEST_F(WorkPrinter, EightHeadsTwoGroups)
{
    // With two groups the ranges grow and shrink by two heads. Eight heads are then four steps,
    // which again gives 10 ranges, and H1 to H7 is not offered.
    CParamStore& s = Model("A_B_8H_4G");
    EXPECT_EQ(s.GetGroupCount(), 2);
    EXPECT_EQ(s.GetHeadsPerGroup(), 4u);
    const auto list = s.GetWorkPrinterChoices();
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 5),
              (std::vector<std::string>{"H1 to H8", "H1 to H6", "H1 to H4", "H1 to H2", "H3 to H8"}));
    EXPECT_EQ(list.size(), 10u);
}

TEST_F(WorkPrinter, ChineseList)
{
    // Must come before Model(), which words the list.
    g_englishMode = false;
    CParamStore& s = Model("A_B_4H_4G");
    EXPECT_EQ(s.GetWorkPrinterChoices()[7], "H3到H4");
    WriteExeFile("m_printer_select_mode.txt", "7");
    s.ApplyWorkPrinter();
    EXPECT_EQ(s.GetWorkHeadCount(), 2);
    EXPECT_EQ(s.GetFirstHeadIndex(), 2);
}

TEST_F(WorkPrinter, HeadsPerGroupOfTheModel)
{
    struct Row {
        const char* entry;
        int groups;
        unsigned perGroup;
    } rows[] = {
        {"A_B_4H_0G", 2, 2},   // 0 gives half the heads
        {"A_B_4H_9G", 1, 4},   // more than the heads
        {"A_B_6H_2G", 3, 2},
        {"A_B_0H_4G", 1, 1},   // no heads: one head per group, one group
        {"A_B_1H_0G", 1, 1},   // half of one head is none
        {"A_B_4H_-2G", 4, 1},  // a negative field counts as one head
        {"A_B_4H", 2, 1},      // fewer than four fields: the default two heads, one per group
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        CParamStore& s = Model(r.entry);
        EXPECT_EQ(s.GetGroupCount(), r.groups);
        EXPECT_EQ(s.GetHeadsPerGroup(), r.perGroup);
        s.ApplyWorkPrinter();  // ends also without heads
        EXPECT_GE(s.GetGroupCount(), 1);
    }
}

TEST_F(WorkPrinter, SelectionOutsideTheListSelectsAllHeads)
{
    CParamStore& s = Model("A_B_2H_2G");  // H1 to H2, H1, H2
    for (const char* selection : {"3", "0", "-1", "", "x"}) {
        SCOPED_TRACE(selection);
        WriteExeFile("m_printer_select_mode.txt", selection);
        s.ApplyWorkPrinter();
        EXPECT_EQ(s.GetWorkHeadCount(), 2);
        EXPECT_EQ(s.GetFirstHeadIndex(), 0);
        // The text is empty for 0 too, although 0 is a valid place in the list: the full range of
        // heads has no text of its own.
        EXPECT_EQ(s.GetWorkPrinterText(), u"");
    }
}

TEST_F(WorkPrinter, MainWindowSettings)
{
    WriteExeFile("printerdef.txt", "A_B_8H_4G");
    WriteExeFile("m_printer_select_mode.txt", "4");  // H3 to H8
    // Plain Make() instead of Model(), so ApplyWorkPrinterSettings has to work out the groups and
    // the choices itself. Six working heads in two groups give three per group.
    CParamStore& s = Make();
    MainWindowHeadCounts out;
    int counted = 0;
    const auto countHeads = [&] {
        ++counted;
        return 8;
    };
    EXPECT_EQ(ApplyWorkPrinterSettings(s, false, countHeads, out), u"H3 to H8");
    EXPECT_EQ(out.workHeadCount, 6);
    EXPECT_EQ(out.groupCount, 2);
    EXPECT_EQ(out.headsPerGroup, 3u);
    EXPECT_EQ(out.printHeadCount, 8);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(s.GetFirstHeadIndex(), 2);

    // With the link lost countHeads must not be called, as counted staying at 1 shows.
    ApplyWorkPrinterSettings(s, true, countHeads, out);
    EXPECT_EQ(out.printHeadCount, 6);  // link lost: the working heads
    EXPECT_EQ(counted, 1);
}

}  // namespace
