// Print-job settings getters.
#include <fstream>

#include "tests/boardlink/support/StoreTestSupport.h"
#include "common/SwitchFile.h"

using namespace storetest;

namespace {

using S = CParamStore;
using JobSettings = StoreTest;

// Extra files are passed to a row as file name and content. The content must be exactly "1": with
// it a stored 3 reads as 4 passes, while "1\n" counts as no display and gives 1.
const std::map<std::string, std::string> kPassDisplay = {{"PASSDISPLAY.txt", "1"}};
// With this file present, the end space of 50 and the y space of 30 read as 0, and an end step of
// 0 reads as 1.
const std::map<std::string, std::string> kContinue = {{"bool_continue_print.txt", "1"}};

// Pins the value a getter returns for a stored number, mostly at the edges of its range. The
// expected values are the contract: a stored value out of range is replaced by a fallback and not
// reported, and that fallback differs from getter to getter.
TEST_F(JobSettings, Table)
{
    // The stored number is not the pass count itself: 3 gives 4 passes and 9 gives 8. Without the
    // display file the same 3 gives 1.
    auto pass = Num([](S& s) { return s.GetPrintPass(); });
    // 3 gives 16; the other stored values tried (0, 4 and -1) give 4.
    auto cache = Num([](S& s) { return s.GetCachePassCount(); });
    // The number is taken as 16 bits unsigned, so -1 becomes 65535 and is returned as such,
    // although 6 is already out of range and gives 0. 5 is the last small value kept.
    auto rip = Num([](S& s) { return s.GetRipPrintCache(); });
    // 100.7 gives 100, so fractions are cut and not rounded, yet 99.5 is raised to 100. That is no
    // plain lower bound, because -150 passes unchanged.
    auto frames = Num([](S& s) { return s.GetSendDataFrameCount(); });
    // 2000 is the last value accepted; 2001 and -1 both read as 0, which means no wait.
    auto wait = Num([](S& s) { return s.GetPassWait(); });
    // Combines several settings. The plain case is percent times ten: 20 gives 200. Option 5
    // doubles that to 400, and option 8 with 90 gives 250 instead of 900. Option 6 leaves the
    // percent aside and takes custorm_persent as it is, so 150 gives 150 and an out-of-range 300
    // gives 0. A father type of 0 or 1001, a percent of 255 or a negative percent also gives 0.
    auto width = Num([](S& s) { return s.GetFeatherWidth(); });
    // The two out-of-range sides differ: 3 falls back to the code of 0, which is 255, while -1
    // gets the code of 2, which is 221.
    auto dot = Num([](S& s) { return s.GetCalibrationDotCode(); });
    // The setting is in millimetres and the result in inches: 254 / 25.4 = 10. A stored 255 counts
    // as 1 mm, so it gives 1 / 25.4 and not 10.04.
    auto inkOffset = Num([](S& s) { return s.GetInkBarOffset(); });
    // The range is 0 to 2000 inclusive, with 0 for values outside it. Continuous printing
    // overrides even a valid 50 with 0.
    auto endSpace = Num([](S& s) { return s.GetEndJobSpace(); });
    // A negative space reads as 0 here, whereas the raw getter further down keeps the sign and
    // turns -3.5 into -3.
    auto ySpace = Num([](S& s) { return s.GetYJobSpace(); });
    // Continuous printing forces the step on: a stored 0 then reads as 1.
    auto endStep = Num([](S& s) { return s.GetEndStep(); });
    // 10 is the highest type kept; 11 and -1 read as 0. The machine name in printerdef.txt can
    // override the setting: with A_LMM_2H_1G a stored 3 reads as 10.
    auto point = Num([](S& s) { return s.GetPrinterPointType(); });
    // The fields go by position: row name, settings to store, getter, expected number and then,
    // where needed, the files the machine has. Rows come in groups around one limit, so moving a
    // limit in the store means changing the rows on both sides of it.
    std::vector<Case> cases = {
        {"pass 3 with display", {{"m_print_pass", 3}}, pass, 4, kPassDisplay},
        {"pass 9 with display", {{"m_print_pass", 9}}, pass, 8, kPassDisplay},
        {"pass without display", {{"m_print_pass", 3}}, pass, 1},
        {"pass display not exactly 1", {{"m_print_pass", 3}}, pass, 1, {{"PASSDISPLAY.txt", "1\n"}}},
        {"cache 3", {{"m_cache_pass_count", 3}}, cache, 16},
        {"cache 0", {{"m_cache_pass_count", 0}}, cache, 4},
        {"cache 4", {{"m_cache_pass_count", 4}}, cache, 4},
        {"cache -1", {{"m_cache_pass_count", -1}}, cache, 4},
        {"rip cache -1 wraps", {{"m_rip_print_cache", -1}}, rip, 65535},
        {"rip cache 6", {{"m_rip_print_cache", 6}}, rip, 0},
        {"rip cache 5", {{"m_rip_print_cache", 5}}, rip, 5},
        {"frames -150", {{"m_senddata_frame_count", -150}}, frames, -150},
        {"frames 99.5", {{"m_senddata_frame_count", 99.5}}, frames, 100},
        {"frames 100.7", {{"m_senddata_frame_count", 100.7}}, frames, 100},
        {"pass wait 2000", {{"m_pass_wait", 2000}}, wait, 2000},
        {"pass wait 2001", {{"m_pass_wait", 2001}}, wait, 0},
        {"pass wait -1", {{"m_pass_wait", -1}}, wait, 0},
        {"mirror 1.5", {{"m_mirror_x", 1.5}}, Num([](S& s) { return s.GetMirrorX(); }), 1},
        {"columns 3", {{"m_nozzles_col_count", 3}}, Num([](S& s) { return s.GetNozzlesColCount(); }), 3},
        {"columns -1", {{"m_nozzles_col_count", -1}}, Num([](S& s) { return s.GetNozzlesColCount(); }), 0},
        {"feather option 0", {{"m_print_feather_option", 0}}, Num([](S& s) { return s.GetFeatherOption(); }), 1},
        {"feather option 255", {{"m_print_feather_option", 255}}, Num([](S& s) { return s.GetFeatherOption(); }),
         1},
        {"father type 255", {{"m_father_type", 255}}, Num([](S& s) { return s.GetFatherType(); }), 0},
        {"father index 0", {{"m_father_type", 0}}, Num([](S& s) { return s.GetFatherTypeIndex(); }), 0},
        {"father index 201", {{"m_father_type", 201}}, Num([](S& s) { return s.GetFatherTypeIndex(); }), 0},
        {"father index 200", {{"m_father_type", 200}}, Num([](S& s) { return s.GetFatherTypeIndex(); }), 199},
        {"custom 201", {{"custorm_persent", 201}}, Num([](S& s) { return s.GetCustomFeatherPercent(); }), 0},
        {"custom -1", {{"custorm_persent", -1}}, Num([](S& s) { return s.GetCustomFeatherPercent(); }), 0},
        {"width type 0", {{"m_father_type", 0}, {"m_father_persent", 20}}, width, 0},
        {"width type 1001", {{"m_father_type", 1001}, {"m_father_persent", 20}}, width, 0},
        {"width plain", {{"m_father_type", 1}, {"m_father_persent", 20}, {"m_print_feather_option", 1}}, width, 200},
        {"width percent 255", {{"m_father_type", 1}, {"m_father_persent", 255}}, width, 0},
        {"width option 5", {{"m_father_type", 1}, {"m_father_persent", 20}, {"m_print_feather_option", 5}}, width,
         400},
        {"width option 8", {{"m_father_type", 1}, {"m_father_persent", 90}, {"m_print_feather_option", 8}}, width,
         250},
        {"width option 6", {{"m_father_type", 1}, {"custorm_persent", 150}, {"m_print_feather_option", 6}}, width,
         150},
        {"width option 6 custom out of range",
         {{"m_father_type", 1}, {"custorm_persent", 300}, {"m_print_feather_option", 6}},
         width,
         0},
        {"width negative", {{"m_father_type", 1}, {"m_father_persent", -5}}, width, 0},
        {"ink bar offset 255", {{"m_ink_bar_offset", 255}}, inkOffset, 0.03937007874015748},
        {"ink bar offset 254", {{"m_ink_bar_offset", 254}}, inkOffset, 10},
        {"ink bar width 255", {{"m_ink_bar_width", 255}}, Num([](S& s) { return s.GetInkBarWidth(); }), 1 / 25.4},
        {"check bar offset 25.4", {{"m_check_bar_offset", 25.4}}, Num([](S& s) { return s.GetCheckBarOffset(); }),
         1},
        {"check bar width 255", {{"m_check_bar_width", 255}}, Num([](S& s) { return s.GetCheckBarWidth(); }),
         1 / 25.4},
        {"ink percent 0", {{"m_ink_bar_persent", 0}}, Num([](S& s) { return s.GetInkBarPersent(); }), 12},
        {"ink percent 4", {{"m_ink_bar_persent", 4}}, Num([](S& s) { return s.GetInkBarPersent(); }), 100},
        {"ink percent 5", {{"m_ink_bar_persent", 5}}, Num([](S& s) { return s.GetInkBarPersent(); }), 0},
        {"ink overlap 255", {{"m_ink_bar_overlap", 255}}, Num([](S& s) { return s.GetInkBarOverlap(); }), 0},
        {"ink overlap 3", {{"m_ink_bar_overlap", 3}}, Num([](S& s) { return s.GetInkBarOverlap(); }), 3},
        {"strip length 1", {{"m_color_strip_length", 1}}, Num([](S& s) { return s.GetColorStripLength(); }), 1},
        {"strip step 1.5", {{"m_color_strip_step", 1.5}}, Num([](S& s) { return s.GetColorStripStep(); }), 0},
        {"end space 2000", {{"m_end_job_space", 2000}}, endSpace, 2000},
        {"end space 2001", {{"m_end_job_space", 2001}}, endSpace, 0},
        {"end space -1", {{"m_end_job_space", -1}}, endSpace, 0},
        {"end space continue", {{"m_end_job_space", 50}}, endSpace, 0, kContinue},
        {"y space -3", {{"m_y_job_space", -3}}, ySpace, 0},
        {"y space 30", {{"m_y_job_space", 30}}, ySpace, 30},
        {"y space continue", {{"m_y_job_space", 30}}, ySpace, 0, kContinue},
        {"y space raw 255", {{"m_y_job_space", 255}}, Num([](S& s) { return s.GetYJobSpaceRaw(); }), 0},
        {"y space raw -3.5", {{"m_y_job_space", -3.5}}, Num([](S& s) { return s.GetYJobSpaceRaw(); }), -3},
        {"end step 0 continue", {{"m_end_step", 0}}, endStep, 1, kContinue},
        {"end step 1", {{"m_end_step", 1}}, endStep, 1},
        {"end step 0", {{"m_end_step", 0}}, endStep, 0},
        {"printed pose", {{"m_printed_pose", 1}}, Num([](S& s) { return s.GetPrintedPose(); }), 1},
        {"paper ready", {{"m_paper_ready", 2}}, Num([](S& s) { return s.GetPaperReady(); }), 0},
        {"skip x 255", {{"m_skip_blank_x", 255}}, Num([](S& s) { return s.GetSkipBlankX(); }), 0},
        {"skip x 9", {{"m_skip_blank_x", 9}}, Num([](S& s) { return s.GetSkipBlankX(); }), 9},
        {"skip x at 25400 dpi",
         {{"m_skip_blank_x", 9}, {"m_x_resolution", 4}},
         Num([](S& s) { return s.GetSkipBlankX(); }),
         0},
        {"skip y at 25400 dpi",
         {{"m_skip_blank_y", 9}, {"m_x_resolution", 4}},
         Num([](S& s) { return s.GetSkipBlankY(); }),
         0},
        {"material = count", {{"m_print_material_type", 1}}, Num([](S& s) { return s.GetPrintMaterialType(); }), 0},
        {"material -1", {{"m_print_material_type", -1}}, Num([](S& s) { return s.GetPrintMaterialType(); }), 0},
        {"calibration material = count",
         {{"m_calibration_material_type", 1}},
         Num([](S& s) { return s.GetCalibrationMaterialType(); }),
         0},
        {"vsd -2", {{"m_print_vsd", -2}}, Num([](S& s) { return s.GetPrintVsd(); }), 0},
        {"vsd 2.5", {{"m_print_vsd", 2.5}}, Num([](S& s) { return s.GetPrintVsd(); }), 2.5},
        {"vsd config", {{"m_print_vsd_config", 3}}, Num([](S& s) { return s.GetPrintVsdConfig(); }), 0},
        {"two way color", {{"m_twoway_color", 2.9}}, Num([](S& s) { return s.GetTwowayColor(); }), 2},
        {"hor calibration",
         {{"m_hor_calibration_001F7", 7}},
         Num([](S& s) { return s.GetHorCalibration("1F7", 0); }),
         7},
        {"hor calibration of a head group the settings do not hold",
         {{"m_hor_calibration_001F7", 7}},
         Num([](S& s) { return s.GetHorCalibration("1F7", 1); }),
         0},
        {"point type 10", {{"m_printer_point_type", 10}}, point, 10},
        {"point type 11", {{"m_printer_point_type", 11}}, point, 0},
        {"point type -1", {{"m_printer_point_type", -1}}, point, 0},
        {"point type LMM", {{"m_printer_point_type", 3}}, point, 10, {{"printerdef.txt", "A_LMM_2H_1G"}}},
        {"dot 0", {{"m_calibration_point_type", 0}}, dot, 255},
        {"dot 1", {{"m_calibration_point_type", 1}}, dot, 238},
        {"dot 2", {{"m_calibration_point_type", 2}}, dot, 221},
        {"dot 3", {{"m_calibration_point_type", 3}}, dot, 255},
        {"dot -1", {{"m_calibration_point_type", -1}}, dot, 221},
        {"compensate 1.9",
         {{"m_compensate_advanced_mode", 1.9}},
         Num([](S& s) { return s.GetCompensateAdvancedMode(); }),
         1},
    };
    // The getters are lambdas that take the store as a parameter, so the table itself holds no
    // store and a new row needs nothing beyond its own fields.
    RunCases(cases);
}

// The index must name an existing entry. With three entries 2 is the last valid one; 3, 4 and -1
// go back to 0 and are not clamped to 2.
TEST_F(JobSettings, VsdIndexNamesAnEntry)
{
    CParamStore& s = Make();
    // The entries are handed over directly, so this test needs no VSD file.
    s.StoreVsdEntries({{"small", {1}}, {"middle", {2}}, {"large", {3}}});
    for (auto [value, index] : std::vector<std::pair<double, int>>{{2, 2}, {3, 0}, {4, 0}, {-1, 0}}) {
        // The store is not rebuilt or reloaded between values: the getter must follow the setting
        // at the time of the call.
        Set("m_print_vsd", value);
        EXPECT_EQ(s.GetPrintVsdIndex(), index) << value;
    }
    // With an empty list the result is still 0, although no entry 0 exists, so a caller cannot
    // take the index as proof that there is an entry.
    s.StoreVsdEntries({});
    Set("m_print_vsd", 0);
    EXPECT_EQ(s.GetPrintVsdIndex(), 0);
}

// The adjustment is looked up by a key built from the current VSD index, optionally followed by
// the speed level. Both numbers are the ones kept by LoadCurrentPrintSettings.
TEST_F(JobSettings, TwoWayAdjustmentOfCurrentVsdAndSpeed)
{
    CParamStore& s = Make();
    s.StoreVsdEntries({{"a", {1}}, {"b", {2}}, {"c", {3}}});
    // The three adjustments differ, so the returned number tells which key was read: 5 for VSD 0,
    // 11 for VSD 2, and 21 for VSD 2 at speed 1.
    SetAll({{"m_print_vsd", 2}, {"m_print_speed", 1}, {"adjusted_two_way2", 11}, {"adjusted_two_way21", 21},
            {"adjusted_two_way0", 5}});
    // The setting already says VSD 2, but the getter uses the remembered index, which is still 0,
    // and so reads adjusted_two_way0.
    EXPECT_EQ(s.GetAdjustedTwoWay(), 5.0);  // before the current settings are loaded
    // The name passed in and the stored index disagree on purpose: "b" is entry 1 and the setting
    // says 2. The index comes from the setting and the name from the argument, and neither
    // corrects the other.
    s.LoadCurrentPrintSettings("b");
    EXPECT_EQ(s.GetCurrentVsdIndex(), 2);
    EXPECT_EQ(s.GetCurrentSpeedLevel(), 1);
    EXPECT_EQ(s.GetCurrentVsdName(), "b");
    EXPECT_EQ(s.GetAdjustedTwoWay(), 11.0);
    // Index 2 and level 1 are written one after the other, which gives the key adjusted_two_way21.
    EXPECT_EQ(s.GetAdjustedTwoWayForSpeed(), 21.0);
}

// In calibration printing the name passed by the caller is dropped and the name is looked up from
// the stored index instead.
TEST_F(JobSettings, CalibrationPrintTakesTheVsdNameOfTheIndex)
{
    CParamStore& s = Make();
    // Stored out of name order on purpose: index 1 is "zeta" when sorted by name but would be
    // "alpha" in the order given here.
    s.StoreVsdEntries({{"zeta", {1}}, {"alpha", {2}}});
    SetAll({{"m_print_vsd", 1}, {"m_print_speed", 255}, {"m_x_print_Resolution", 255}});
    // Must come before the load, because the load is where the name is chosen.
    s.SetCalibrationPrint(true);
    s.LoadCurrentPrintSettings("ignored");
    EXPECT_EQ(s.GetCurrentVsdName(), "zeta");  // position 1 in name order
    EXPECT_EQ(s.GetCurrentSpeedLevel(), 0);    // 255 counts as 0
}

// Switch 11 of the system configuration file and the group count.
TEST_F(JobSettings, CompensationAndPrinterCount)
{
    // Writes a switch file with the given value at position 11, counted from 0: eleven "0$" fields
    // come first, then the value, then one more 0 field.
    auto writeSwitch = [&](const char* value11) {
        std::string line;
        for (int i = 0; i < 11; ++i)
            line += "0$";
        line += std::string(value11) + "$0$";
        // The folder has to exist first, since an output stream creates the file but not its
        // directory.
        platform::MakeDir(Data("temp"));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a store is made that reads it.
        std::ofstream(SystemConfigFilePath()) << line;
    };
    // The explicit reference return type matters: with a deduced type the lambda would return a
    // copy of the store, and later settings and reads would go through different objects.
    auto fourHeadsTwoGroups = [&]() -> CParamStore& {
        WriteExeFile("printerdef.txt", "A_B_4H_2G");
        CParamStore& s = Make();
        // Takes over the two groups named by "2G" in the machine name; the group count is asserted
        // below before it is relied on.
        s.UpdateHeadGroups();
        return s;
    };
    {
        // With the switch off the two getters have different fallbacks: the printer count is 0 but
        // the colour compensation is 100, whatever is stored.
        CParamStore& s = Make();
        Set("m_printer_count", 5);
        Set("m_compensate_advanced_mode_color", 50);
        EXPECT_EQ(s.GetPrinterCount(), 0);  // no switch file: switch 11 off
        EXPECT_EQ(s.GetCompensateAdvancedModeColor(), 100);
    }
    // The file stays in place for the rest of the test, so both blocks below run with switch 11
    // on.
    writeSwitch("1");
    {
        // The switch alone is not enough: with one group the stored 5 and 50 are ignored and both
        // getters return 100.
        CParamStore& s = Make();
        Set("m_printer_count", 5);
        EXPECT_EQ(s.GetPrinterCount(), 100);  // one group
        Set("m_compensate_advanced_mode_color", 50);
        EXPECT_EQ(s.GetCompensateAdvancedModeColor(), 100);
    }
    {
        CParamStore& s = fourHeadsTwoGroups();
        // Stops the test here if the machine was not read as two groups, since the values below
        // would then be 100 for another reason.
        ASSERT_EQ(s.GetGroupCount(), 2);
        // With the switch on and two groups the stored value counts at last: 5 and 100 are kept,
        // while 101 and -1 fall back to 100.
        for (auto [value, expected] : std::vector<std::pair<double, int>>{{5, 5}, {100, 100}, {101, 100}, {-1, 100}}) {
            Set("m_printer_count", value);
            Set("m_compensate_advanced_mode_color", value);
            EXPECT_EQ(s.GetPrinterCount(), expected) << value;
            EXPECT_EQ(s.GetCompensateAdvancedModeColor(), expected) << value;
        }
    }
}

}  // namespace
