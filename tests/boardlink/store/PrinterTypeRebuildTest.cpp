// The 8C4G entry keeps the first and the last four channel names, for every number of names that
// has four to take.
#include "tests/boardlink/support/StoreTestSupport.h"

using namespace storetest;

namespace {

using PrinterTypeRebuild = StoreTest;

TEST_F(PrinterTypeRebuild, EightCFourGEntryByNumberOfNames)
{
    struct Row {
        const char* entry;
        const char* built;
        size_t names;  // channel names the store keeps
    };
    const Row rows[] = {
        // Fewer than four names: nothing to take four of.
        {"X_Y_4H_8C4G_C1_C2_C3", "X_Y_4H_8C4G_C1_C2_C3", 3},
        // Four to seven: the two runs of four overlap.
        {"X_Y_4H_8C4G_C1_C2_C3_C4", "X_Y_4H_8C4G_C1_C2_C3_C4_C1_C2_C3_C4", 4},
        {"X_Y_4H_8C4G_C1_C2_C3_C4_C5", "X_Y_4H_8C4G_C1_C2_C3_C4_C2_C3_C4_C5", 5},
        {"X_Y_4H_8C4G_C1_C2_C3_C4_C5_C6", "X_Y_4H_8C4G_C1_C2_C3_C4_C3_C4_C5_C6", 6},
        {"X_Y_4H_8C4G_C1_C2_C3_C4_C5_C6_C7", "X_Y_4H_8C4G_C1_C2_C3_C4_C4_C5_C6_C7", 7},
        // Eight reproduce the entry; more drop the middle ones.
        {"X_Y_4H_8C4G_C1_C2_C3_C4_C5_C6_C7_C8", "X_Y_4H_8C4G_C1_C2_C3_C4_C5_C6_C7_C8", 8},
        {"X_Y_4H_8C4G_C1_C2_C3_C4_C5_C6_C7_C8_C9_C10", "X_Y_4H_8C4G_C1_C2_C3_C4_C7_C8_C9_C10", 10},
        // "8C4G" anywhere in field 4 counts; elsewhere, or another group text, does not.
        {"X_Y_4H_2x8C4Gb_C1_C2_C3_C4_C5", "X_Y_4H_2x8C4Gb_C1_C2_C3_C4_C2_C3_C4_C5", 5},
        {"X_Y_4H_4G8C_C1_C2_C3_C4_C5", "X_Y_4H_4G8C_C1_C2_C3_C4_C5", 5},
        {"X_8C4G_4H_4G_C1_C2_C3_C4_C5", "X_8C4G_4H_4G_C1_C2_C3_C4_C5", 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        WriteExeFile("printerdef.txt", std::string("A_B_2H_1G;") + r.entry);
        CParamStore& s = Make();
        Set("m_printer_type", 1);
        EXPECT_EQ(s.GetPrinterTypeString(), r.built);
        EXPECT_EQ(s.GetColorNames().size(), r.names);
        EXPECT_EQ(s.GetModelHeadCount(), 4);
        // The cache holds the built entry: a second call gives the same text.
        EXPECT_EQ(s.GetPrinterTypeString(), r.built);
    }
}

// The names put in from "sp.txt" are the ones the rebuilt entry repeats.
TEST_F(PrinterTypeRebuild, RebuildUsesTheSpNames)
{
    WriteExeFile("printerdef.txt", "X_Y_4H_8C4G_Y_M_SP1_SP2_SP3");
    WriteExeFile("sp.txt", "W$V$O$G");
    CParamStore& s = Make();
    EXPECT_EQ(s.GetPrinterTypeString(), "X_Y_4H_8C4G_Y_M_W_V_M_W_V_O");
    EXPECT_TRUE(s.IsPrinterType8C4G());
}

}  // namespace
