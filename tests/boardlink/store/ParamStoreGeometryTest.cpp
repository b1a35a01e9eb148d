// Resolution, geometry and motion getters.
#include "tests/boardlink/support/StoreTestSupport.h"

using namespace storetest;

namespace {

using S = CParamStore;
using Geometry = StoreTest;

// Three head groups: 6 heads, 2 per group.
const std::map<std::string, std::string> kThreeGroups = {{"printerdef.txt", "A_B_6H_2G"}};
// Works out the head groups before the getter runs; the three-group cases below depend on that
// count.
void Groups(S& s) { s.UpdateHeadGroups(); }

// Each case gives a label, the settings to store, the getter to read and the expected number, then
// optionally the files and a preparation step. Most pairs of cases sit on either side of a limit,
// so a changed comparison shows up as one failing label.
TEST_F(Geometry, Table)
{
    // Indexes 0, 2, 3 and 4 select fixed resolutions, index 1 stands for 720, and out-of-range
    // values such as 5 and -1 also give 720.
    auto xres = Num([](S& s) { return s.GetXResolution(); });
    // The print resolution has its own index table: 4 gives 508 here but 25400 in the getter
    // above. With three head groups the 720 of index 1 is divided by 3, giving 240.
    auto pres = Num([](S& s) { return s.GetXPrintResolution(); });
    // The position is in dots. Zero, or more than 250 times the resolution, is replaced by the
    // default travel; at 720 the limit is 250 * 720 = 180000, which is itself still accepted.
    auto terminal = Num([](S& s) { return s.GetTerminalPosition(); });
    // Accepted values are rounded down to a multiple of 256: 1000 becomes 3 * 256 = 768, and
    // 99999999 becomes 99999744. The limit 100000000 is already a multiple and stays. Negative or
    // larger values give 0.
    auto ysleep = Num([](S& s) { return s.GetYSleep(); });
    // The value is taken as an unsigned 32-bit number, so -1 and 4294967295 are the same blank
    // entry and give 50, while -2 comes through as 4294967294.
    auto acc = Num([](S& s) { return s.GetAccDistance(); });
    // The value 3000 is already too low and 30000 is still accepted; rejected values become 5000.
    auto manual = Num([](S& s) { return s.GetManualStepSpeed(); });
    // Out-of-range speeds become 5000, and an accepted one keeps its fraction, as 6000.5 shows.
    auto speedY = Num([](S& s) { return s.GetSpeedY(); });
    // A negative pose is raised to 0, but the blank 4294967295 and values above 200000 give 300,
    // so the two kinds of bad input must stay apart.
    auto pose = Num([](S& s) { return s.GetScrapePose(2); });
    // Zero and values above 10000 fall back to 325.
    auto spray = Num([](S& s) { return s.GetSparyXMoveN(); });
    // A value above 1500 falls back to 400, the same as one that is too low; it is not cut to
    // 1500.
    auto move = Num([](S& s) { return s.GetMoveBeforePrint(); });
    // The default travel is 1800 mm turned into dots at 720 per inch, about 51023.6.
    const double travel720 = 1800 * 720 / 25.4;
    // Several cases tie two settings together. With y_test_paper at 255 the material width is the
    // terminal position, 9000, and not the stored 500. Dot values depend on m_x_resolution: 25.4
    // mm at index 2 is 1200 dots, and 7200 dots at index 1 read back as 254 mm. The deviation
    // loses its sign, so -25.4 mm becomes 720 dots.
    std::vector<Case> cases = {
        {"x res 0", {{"m_x_resolution", 0}}, xres, 600},
        {"x res 2", {{"m_x_resolution", 2}}, xres, 1200},
        {"x res 3", {{"m_x_resolution", 3}}, xres, 5080},
        {"x res 4", {{"m_x_resolution", 4}}, xres, 25400},
        {"x res 5", {{"m_x_resolution", 5}}, xres, 720},
        {"x res -1", {{"m_x_resolution", -1}}, xres, 720},
        {"print res 4", {{"m_x_print_Resolution", 4}}, pres, 508},
        {"print res 7", {{"m_x_print_Resolution", 7}}, pres, 450},
        {"print res 8", {{"m_x_print_Resolution", 8}}, pres, 360},
        {"print res three groups", {{"m_x_print_Resolution", 1}}, pres, 240, kThreeGroups, Groups},
        {"print res three groups test print",
         {{"m_x_print_Resolution", 1}},
         pres,
         360,
         kThreeGroups,
         [](S& s) {
             // Same groups and index as the case before, but test print mode gives 360 in place of
             // 240.
             s.UpdateHeadGroups();
             s.SetTestPrintMode(true);
         }},
        {"print res three groups vsd 3",
         {{"m_x_print_Resolution", 1}, {"m_print_vsd", 3}},
         pres,
         360,
         kThreeGroups,
         [](S& s) {
             s.UpdateHeadGroups();
             // Four entries are stored so that m_print_vsd 3 has one to refer to; that selection
             // gives 360 where the plain three-group case gives 240.
             s.StoreVsdEntries({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}});
         }},
        {"print res index 255", {{"m_x_print_Resolution", 255}}, Num([](S& s) { return s.GetXPrintResolutionIndex(); }),
         0},
        {"print res index 3", {{"m_x_print_Resolution", 3}}, Num([](S& s) { return s.GetXPrintResolutionIndex(); }),
         3},
        {"x origin", {{"x_orgin", 25.4}}, Num([](S& s) { return s.GetXOrigin(); }), 25.4},
        {"x origin dots", {{"x_orgin", 25.4}, {"m_x_resolution", 2}}, Num([](S& s) { return s.GetXOriginDots(); }),
         1200},
        {"deviation -5", {{"m_x_deviation", -5}}, Num([](S& s) { return s.GetXDeviation(); }), 5},
        {"deviation dots", {{"m_x_deviation", -25.4}, {"m_x_resolution", 1}}, Num([](S& s) { return s.GetXDeviationDots(); }), 720},
        {"terminal 0", {{"m_x_resolution", 1}, {"terminal_position", 0}}, terminal, travel720},
        {"terminal above 250 x R", {{"m_x_resolution", 1}, {"terminal_position", 180001}}, terminal, travel720},
        {"terminal 250 x R", {{"m_x_resolution", 1}, {"terminal_position", 180000}}, terminal, 180000},
        {"terminal 100000", {{"m_x_resolution", 1}, {"terminal_position", 100000}}, terminal, 100000},
        {"terminal mm 0", {{"m_x_resolution", 1}, {"terminal_position", 0}}, Num([](S& s) { return s.GetTerminalPositionMm(); }), 1800},
        {"terminal mm", {{"m_x_resolution", 1}, {"terminal_position", 7200}}, Num([](S& s) { return s.GetTerminalPositionMm(); }), 254},
        {"origin -1", {{"origin_position", -1}}, Num([](S& s) { return s.GetOriginPosition(); }), 0},
        {"origin 7", {{"origin_position", 7}}, Num([](S& s) { return s.GetOriginPosition(); }), 7},
        {"width without paper test",
         {{"m_material_width", 500}, {"y_test_paper", 255}, {"terminal_position", 9000}, {"m_x_resolution", 1}},
         Num([](S& s) { return s.GetMaterialWidth(); }),
         9000},
        {"width with paper test",
         {{"m_material_width", 500}, {"y_test_paper", 1}},
         Num([](S& s) { return s.GetMaterialWidth(); }),
         500},
        {"y test paper 255", {{"y_test_paper", 255}}, Num([](S& s) { return s.GetYTestPaper(); }), 0},
        {"sensor length", {{"m_senser_printer_length", -4}}, Num([](S& s) { return s.GetSenserPrinterLength(); }),
         -4},
        {"move 399", {{"m_move_before_print", 399}}, move, 400},
        {"move 1500", {{"m_move_before_print", 1500}}, move, 1500},
        {"move 1501", {{"m_move_before_print", 1501}}, move, 400},
        {"acc -1", {{"acc_distance", -1}}, acc, 50},
        {"acc 4294967295", {{"acc_distance", 4294967295.0}}, acc, 50},
        {"acc -2", {{"acc_distance", -2}}, acc, 4294967294.0},
        {"acc 80", {{"acc_distance", 80}}, acc, 80},
        {"manual 3000", {{"m_manual_step_speed", 3000}}, manual, 5000},
        {"manual 30001", {{"m_manual_step_speed", 30001}}, manual, 5000},
        {"manual 30000", {{"m_manual_step_speed", 30000}}, manual, 30000},
        {"manual -1", {{"m_manual_step_speed", -1}}, manual, 5000},
        {"speed y 4999", {{"m_speed_y", 4999}}, speedY, 5000},
        {"speed y 30001", {{"m_speed_y", 30001}}, speedY, 5000},
        {"speed y 6000.5", {{"m_speed_y", 6000.5}}, speedY, 6000.5},
        {"y sleep 1000", {{"m_y_sleep", 1000}}, ysleep, 768},
        {"y sleep 100000001", {{"m_y_sleep", 100000001}}, ysleep, 0},
        {"y sleep -1", {{"m_y_sleep", -1}}, ysleep, 0},
        {"y sleep 100000000", {{"m_y_sleep", 100000000}}, ysleep, 100000000},
        {"y sleep 99999999", {{"m_y_sleep", 99999999}}, ysleep, 99999744},
        {"pallet -1", {{"pallet_height", -1}}, Num([](S& s) { return s.GetPalletHeight(); }), 300},
        {"pallet blank", {{"pallet_height", 4294967295.0}}, Num([](S& s) { return s.GetPalletHeight(); }), 300},
        {"pallet 200001", {{"pallet_height", 200001}}, Num([](S& s) { return s.GetPalletHeight(); }), 300},
        {"pallet 200000", {{"pallet_height", 200000}}, Num([](S& s) { return s.GetPalletHeight(); }), 200000},
        {"scrape speed -1", {{"scrape_speed", -1}}, Num([](S& s) { return s.GetScrapeSpeed(); }), 10000},
        {"scrape speed 500", {{"scrape_speed", 500}}, Num([](S& s) { return s.GetScrapeSpeed(); }), 500},
        {"scrape pose -5", {{"m_scrape_pose2", -5}}, pose, 0},
        {"scrape pose blank", {{"m_scrape_pose2", 4294967295.0}}, pose, 300},
        {"scrape pose 200001", {{"m_scrape_pose2", 200001}}, pose, 300},
        {"scrape pose 12", {{"m_scrape_pose2", 12}}, pose, 12},
        {"spray x 0", {{"m_spary_x_move_n", 0}}, spray, 325},
        {"spray x 10001", {{"m_spary_x_move_n", 10001}}, spray, 325},
        {"spray x 10000", {{"m_spary_x_move_n", 10000}}, spray, 10000},
        {"m motor", {{"m_is_use_m_motor", 2}}, Num([](S& s) { return s.GetIsUseMMotor(); }), 2},
        {"lock magnet", {{"X_origin_locking_electromagnet", 1}},
         Num([](S& s) { return s.GetXOriginLockingElectromagnet(); }), 1},
    };
    RunCases(cases);
}

}  // namespace
