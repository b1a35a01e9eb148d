// Cleaning, spray, moisturising, sensor and option getters.
#include "tests/boardlink/support/StoreTestSupport.h"

using namespace storetest;

namespace {

using S = CParamStore;
using Maintenance = StoreTest;

// The double ink bar and the combined alarm lamp need this file: their settings are on in both
// rows, but without it they read as 0.
const std::map<std::string, std::string> kTwoBoards = {{"board.txt", "2"}};

// Pins how maintenance settings are corrected on reading. Many rows store 255, 65535 or
// 4294967295, the largest values of one, two and four unsigned bytes, and most of those getters
// treat them as not set.
TEST_F(Maintenance, Table)
{
    // The result is the stored number plus one: 0 gives 1, 5 gives 6 and -1 gives 0. 9 and 255 are
    // out of range and give 2.
    auto freq = Num([](S& s) { return s.GetAutoSpayFrequency(); });
    // The odd spans tried come back as the next even number towards zero: 7 gives 6, -3 gives -2
    // and 65535 gives 65534.
    auto span = Num([](S& s) { return s.GetAutoCleanPassSpan(); });
    // Cleaning during the print needs both the switch and a usable span. A span of 1 is too short
    // and turns it off even with the switch on; 2 is enough.
    auto printClean = Num([](S& s) { return s.GetAutoPrintClean(); });
    // The pallet height is the upper limit, itself included: 300 of 300 is kept and 301 gives 0. A
    // pallet height of 4294967295 counts as blank and sets no limit, so 250 passes.
    auto moveN = Num([](S& s) { return s.GetAutoSpayMoveN(); });
    auto wet = Num([](S& s) { return s.GetAutoWetType(); });
    // The sensor number counts from 0 but the key from 1, so sensor 1 reads m_ink_sensor_type2.
    // Above 2 the type falls back to 0, yet -1 is passed on unchanged.
    auto sensorType = Num([](S& s) { return s.GetInkSensorType(1); });
    auto doubleBar = Num([](S& s) { return s.IsDoubleInkBar(); });
    auto combined = Num([](S& s) { return s.GetCombinedSupplyAlarmLamp(); });
    // 2 is passed through, so the result is more than a yes or no; 255 counts as no sensor.
    auto cover = Num([](S& s) { return s.GetExsitCoverSensor(); });
    auto wave = Num([](S& s) { return s.GetWaveType(); });
    // Fractions are not treated alike. The lamps cut 1.5 to 1 and count as on, but m1_not_suck at
    // 1.5 reads as off. Temperatures are cut towards zero, so -3.2 gives -3. The 3000000000.7 row
    // exceeds a signed 32-bit integer, so a narrower conversion would break it.
    std::vector<Case> cases = {
        {"frequency 255", {{"m_auto_spay_frequency", 255}}, freq, 2},
        {"frequency 9", {{"m_auto_spay_frequency", 9}}, freq, 2},
        {"frequency 0", {{"m_auto_spay_frequency", 0}}, freq, 1},
        {"frequency 5", {{"m_auto_spay_frequency", 5}}, freq, 6},
        {"frequency -1", {{"m_auto_spay_frequency", -1}}, freq, 0},
        {"span 7", {{"m_auto_clean_pass_span", 7}}, span, 6},
        {"span -3", {{"m_auto_clean_pass_span", -3}}, span, -2},
        {"span 65535", {{"m_auto_clean_pass_span", 65535}}, span, 65534},
        {"print clean span 0", {{"m_auto_clean_pass_span", 0}, {"m_auto_print_clean", 1}}, printClean, 0},
        {"print clean span 1", {{"m_auto_clean_pass_span", 1}, {"m_auto_print_clean", 1}}, printClean, 0},
        {"print clean span 2", {{"m_auto_clean_pass_span", 2}, {"m_auto_print_clean", 1}}, printClean, 1},
        {"print clean off", {{"m_auto_clean_pass_span", 2}, {"m_auto_print_clean", 0}}, printClean, 0},
        {"clean mode", {{"m_auto_clean_mode", 1}}, Num([](S& s) { return s.GetAutoCleanMode(); }), 1},
        {"before clean 2", {{"m_auto_before_clean", 2}}, Num([](S& s) { return s.GetAutoBeforeClean(); }), 0},
        {"auto clean", {{"m_auto_clean", 1}}, Num([](S& s) { return s.GetAutoClean(); }), 1},
        {"single component", {{"m_clean_components_number", 1}}, Num([](S& s) { return s.IsSingleCleanComponent(); }),
         1},
        {"m1 not suck 1.5", {{"m1_not_suck", 1.5}}, Num([](S& s) { return s.IsM1NotSuck(); }), 0},
        {"auto spray", {{"m_auto_spay", 1}}, Num([](S& s) { return s.GetAutoSpay(); }), 1},
        {"spray count 65535", {{"m_auto_spay_count", 65535}}, Num([](S& s) { return s.GetAutoSpayCount(); }), 0},
        {"spray count 12", {{"m_auto_spay_count", 12}}, Num([](S& s) { return s.GetAutoSpayCount(); }), 12},
        {"move n -20", {{"m_auto_spay_mo_n", -20}}, moveN, 0},
        {"move n above pallet", {{"m_auto_spay_mo_n", 301}, {"pallet_height", 300}}, moveN, 0},
        {"move n at pallet", {{"m_auto_spay_mo_n", 300}, {"pallet_height", 300}}, moveN, 300},
        {"move n blank pallet", {{"m_auto_spay_mo_n", 250}, {"pallet_height", 4294967295.0}}, moveN, 250},
        {"spray time 255", {{"m_auto_spay_time", 255}}, Num([](S& s) { return s.GetAutoSprayTime(); }), 0},
        {"spray time 30", {{"m_auto_spay_time", 30}}, Num([](S& s) { return s.GetAutoSprayTime(); }), 30},
        {"wet 255", {{"auto_wet_type", 255}}, wet, 0},
        {"wet -1", {{"auto_wet_type", -1}}, wet, 0},
        {"wet 5", {{"auto_wet_type", 5}}, wet, 5},
        {"suck before", {{"m_auto_wet_suck_before", 3000000000.7}},
         Num([](S& s) { return s.GetAutoWetSuckBefore(); }), 3000000000.0},
        {"sensor type 2", {{"m_ink_sensor_type2", 2}}, sensorType, 2},
        {"sensor type 3", {{"m_ink_sensor_type2", 3}}, sensorType, 0},
        {"sensor type -1", {{"m_ink_sensor_type2", -1}}, sensorType, -1},
        {"double bar single board", {{"m_double_inkbar", 1}}, doubleBar, 0},
        {"double bar two boards", {{"m_double_inkbar", 1}}, doubleBar, 1, kTwoBoards},
        {"combined lamp single board", {{"m_combined_supply_alarm_lamp", 1}}, combined, 0},
        {"combined lamp two boards", {{"m_combined_supply_alarm_lamp", 1.5}}, combined, 1, kTwoBoards},
        {"waste lamp 1.5", {{"m_waste_ink_alarm_lamp", 1.5}}, Num([](S& s) { return s.GetWasteInkAlarmLamp(); }), 1},
        {"cover 2", {{"Exsit_Cover_Sensor", 2}}, cover, 2},
        {"cover 255", {{"Exsit_Cover_Sensor", 255}}, cover, 0},
        {"board error", {{"m_board_error", 1}}, Num([](S& s) { return s.HasBoardError(); }), 1},
        {"heating", {{"m_is_exist_heating", 1}}, Num([](S& s) { return s.HasHeating(); }), 1},
        {"temperature max", {{"m_max", 45.8}}, Num([](S& s) { return s.GetTemperatureMax(); }), 45},
        {"temperature min", {{"m_min", -3.2}}, Num([](S& s) { return s.GetTemperatureMin(); }), -3},
        {"v5", {{"m_v5", 1}}, Num([](S& s) { return s.IsV5(); }), 1},
        {"waveform loss 1", {{"m_prevent_waveform_loss", 1}}, Num([](S& s) { return s.IsPreventWaveformLoss(); }),
         0},
        {"waveform loss 5", {{"m_prevent_waveform_loss", 5}}, Num([](S& s) { return s.IsPreventWaveformLoss(); }),
         1},
        {"wave type 2", {{"m_wave_type", 2}}, wave, 2},
        {"wave type 3", {{"m_wave_type", 3}}, wave, 0},
        {"wave type -1", {{"m_wave_type", -1}}, wave, 0},
    };
    RunCases(cases);
}

// The stored position becomes part of the name, cut to a whole number: 7.9 gives "Sensor7".
// Positions outside 0 to 7 give an empty name, which callers must expect.
TEST_F(Maintenance, InkSensorNames)
{
    struct Row {
        double value;
        const char* name;
    } rows[] = {{3, "Sensor3"}, {0, "Sensor0"}, {7.9, "Sensor7"}, {8, ""}, {-1, ""}, {4294967295.0, ""}};
    CParamStore& s = Make();
    // One store serves all rows, since the name is worked out from the setting on each call.
    for (const Row& r : rows) {
        Set("m_ink_sensor_pose1", r.value);
        EXPECT_EQ(s.GetInkSensorName(0), r.name) << r.value;
    }
    // The second sensor has its own key. The first still holds the blank value of the last row, so
    // "Sensor5" can come from this setting alone.
    Set("m_ink_sensor_pose2", 5);
    EXPECT_EQ(s.GetInkSensorName(1), "Sensor5");
}

}  // namespace
