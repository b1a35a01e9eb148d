/*
 * Builds a throwaway settings codec from text and runs table-driven checks of a CParamStore
 * against it. Key names become field rows, the rows and a short XML description become a Decode,
 * and Make wraps that in a MessageSet and binds a fresh store to it. Test values go into the
 * settings message through the codec, and a getter then reads them back through the store as a
 * double, so one comparison serves all result types. The store is bound to the set's map and
 * codec, so it has to be destroyed before the set.
 */
#include "tests/boardlink/support/StoreTestSupport.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace storetest {

namespace {

// The position of a name in the returned list decides where its field lies in the settings
// message, because MakeSettingsCodec multiplies the index by the field width. Inserting a name
// moves the fields after it, which matters to a test that uses byte offsets but not to one that
// goes by key. Odd spellings are part of the keys and have to stay as they are.
std::vector<std::string> BuildKeys()
{
    // The fixed names come first. The numbered families are appended by the loops below, whose
    // digit formats differ, so a new family has to use the format its getter asks for.
    std::vector<std::string> keys = {
        // print job
        "m_printer_type", "m_print_pass", "m_print_speed", "m_cache_pass_count", "m_rip_print_cache",
        "m_senddata_frame_count", "m_pass_wait", "m_mirror_x", "m_print_singal_out", "m_nozzles_col_count",
        "m_print_feather_option", "m_feather_type", "m_father_type", "custorm_persent", "m_father_persent",
        "m_ink_bar_mode", "m_ink_bar_offset", "m_ink_bar_width", "m_ink_bar_persent", "m_ink_bar_overlap",
        "m_check_bar_mode", "m_check_bar_offset", "m_check_bar_width", "m_color_strip_length",
        "m_color_strip_step", "m_end_job_space", "m_y_job_space", "m_end_step", "m_printed_pose",
        "m_paper_ready", "m_skip_blank_x", "m_skip_blank_y", "m_print_material_type",
        "m_calibration_material_type", "m_print_vsd", "m_twoway_color", "m_printer_point_type",
        "m_calibration_point_type", "m_compensate_advanced_mode", "m_compensate_advanced_mode_color",
        "m_printer_count",
        // geometry and motion
        "m_x_resolution", "m_x_print_Resolution", "x_orgin", "m_x_deviation", "terminal_position",
        "origin_position", "m_material_width", "y_test_paper", "m_senser_printer_length", "m_move_before_print",
        "acc_distance", "m_manual_step_speed", "m_speed_y", "m_y_sleep", "pallet_height", "scrape_speed",
        "m_scrape_pose1", "m_scrape_pose2", "m_spary_x_move_n", "m_is_use_m_motor",
        "X_origin_locking_electromagnet",
        // step calibration
        "m_step_distance", "m_step_calibration_pass", "m_step_calibration_width", "m_step_color",
        // maintenance and options
        "m_auto_clean_mode", "m_auto_before_clean", "m_auto_clean", "m_auto_print_clean",
        "m_auto_clean_pass_span", "m_clean_components_number", "m1_not_suck", "m_auto_spay",
        "m_auto_spay_count", "m_auto_spay_frequency", "m_auto_spay_mo_n", "m_auto_spay_time", "auto_wet_type",
        "m_auto_wet_suck_before", "m_ink_sensor_pose1", "m_ink_sensor_pose2", "m_ink_sensor_type1",
        "m_ink_sensor_type2", "m_double_inkbar", "m_combined_supply_alarm_lamp", "m_waste_ink_alarm_lamp",
        "Exsit_Cover_Sensor", "m_board_error", "m_is_exist_heating", "m_max", "m_min", "m_v5",
        "m_prevent_waveform_loss", "m_wave_type",
        // head groups
        "group_spacing_offset", "overlap_offset", "m_overlap_type",
        // horizontal calibration samples
        "m_hor_calibration_00000", "m_hor_calibration_001F7", "m_hor_calibration_00037"};
    for (int k = 0; k < 12; ++k)
        keys.push_back("m_step_nozzle_number" + std::to_string(k));
    // This family pads its number to two digits, so k = 7 gives m_step_fine_turn07 where the other
    // loops would write a bare 7. The result is 16 characters, two digits and the terminator, 19
    // bytes, so the buffer does not cut it short.
    for (int k = 0; k < 48; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "m_step_fine_turn%02d", k);
        keys.push_back(key);
    }
    for (int k = 0; k < 20; ++k)
        keys.push_back("trim" + std::to_string(k));
    // The four names for one k stay together: k = 0 adds m_group_overlap0, m_overlapl0,
    // m_overlapr0 and m_overlapt0, and the loop adds 64 names in all.
    for (int k = 0; k < 16; ++k)
        for (const char* p : {"m_group_overlap", "m_overlapl", "m_overlapr", "m_overlapt"})
            keys.push_back(p + std::to_string(k));
    for (int k = 0; k < 128; ++k)
        keys.push_back("m_ink_sequence" + std::to_string(k));
    // One name with a single digit and four with two digits per v: v = 2 gives adjusted_two_way2,
    // then adjusted_two_way20 to adjusted_two_way23. The different lengths keep the 20 names
    // distinct.
    for (int v = 0; v < 4; ++v) {
        keys.push_back("adjusted_two_way" + std::to_string(v));
        for (int s = 0; s < 4; ++s)
            keys.push_back("adjusted_two_way" + std::to_string(v) + std::to_string(s));
    }
    // Set and head are joined without a separator, so set 3, head 7 gives m_grille_spacel37. That
    // is unambiguous while both stay below 10; set 1, head 10 and set 11, head 0 would both end in
    // 110.
    for (int set = 0; set < 4; ++set)
        for (int head = 0; head < 8; ++head) {
            keys.push_back("m_grille_spacel" + std::to_string(set) + std::to_string(head));
            keys.push_back("m_grille_spacer" + std::to_string(set) + std::to_string(head));
        }
    return keys;
}

// Twenty columns, in the order that the rows below have to follow, since a row carries its values
// by position. Both sheets of the codec use this heading line.
const char* const kHeader =
    "No,Note,Key,Name,Start,Bytes,Order,Coding,StartBit,Bits,SignByte,SignBit,Scale,Type,Unit,Assign,"
    "Default,Upper,Lower,Radix\n";

// Describes one floating-point field, high byte first, that starts at bit 0 and uses its whole
// width. Note and unit are empty but keep their commas, so the later columns stay in place. In the
// DOUBLE codec m_print_speed is row 3 at byte 16, and its row begins
// 3,,m_print_speed,m_print_speed,16,8.
std::string FieldRow(int row, const std::string& key, int start, FieldKind kind)
{
    const bool isDouble = kind == FieldKind::Double;
    // These two speeds get an upper limit of 30000, while the other rows carry 0 as both upper and
    // lower limit.
    const bool limited = key == "m_manual_step_speed" || key == "m_speed_y";
    // Bytes, bits and type have to agree: 8, 64 and DOUBLE, or 4, 32 and FLOAT. The byte count
    // must also match the width by which MakeSettingsCodec spaces the fields.
    return std::to_string(row) + ",," + key + "," + key + "," + std::to_string(start) + "," +
           (isDouble ? "8" : "4") + ",高字节在前,浮点,0," + (isDouble ? "64" : "32") + ",无,无,无," +
           (isDouble ? "DOUBLE" : "FLOAT") + ",,是,0," + (limited ? "30000" : "0") + ",0,十进制\n";
}

}  // namespace

const std::vector<std::string>& StoreKeys()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and can serve as a default argument. C++ runs this initialisation once even if several
    // threads arrive together.
    static const std::vector<std::string> keys = BuildKeys();
    return keys;
}

// The given list replaces StoreKeys() as a whole, so a caller that wants further fields passes the
// default names together with its own. A FLOAT field keeps 24 significant bits: 4294967295 would
// be rounded to 4294967296, while a DOUBLE holds it exactly.
std::unique_ptr<Decode> MakeSettingsCodec(FieldKind kind, const std::vector<std::string>& keys)
{
    // The message names here are the same strings as the sheet titles below and have to be changed
    // together. 9728 bytes have room for 1216 DOUBLE or 2432 FLOAT fields, so a longer key list
    // needs a larger raw_size.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servercfg><messages filename=\"t.csv\">"
        "<message name=\"EEPROM设置\" showname=\"EEPROM设置\" raw_size=\"9728\"/>"
        "<message name=\"头板信息\" showname=\"头板信息\" raw_size=\"64\"/>"
        "</messages></servercfg>\n";
    // A sheet is its title on a line of its own, then the column headings, then the rows.
    std::string sheets = std::string("EEPROM设置\n") + kHeader;
    const int width = kind == FieldKind::Double ? 8 : 4;
    // Row numbers count from 1 and offsets from 0, with no gaps between fields: the third key, i =
    // 2, becomes row 3 at byte 16 with DOUBLE fields, or at byte 8 with FLOAT fields.
    for (size_t i = 0; i < keys.size(); ++i)
        sheets += FieldRow(static_cast<int>(i + 1), keys[i], static_cast<int>(i) * width, kind);
    sheets += std::string("头板信息\n") + kHeader;
    // An unsigned field in bytes 50 and 51, high byte first, so the value 0x0102 is 01 followed by
    // 02. It ends well inside the 64 bytes declared for this message.
    sheets += "1,,HeaderType,HeaderType,50,2,高字节在前,原码,0,16,无,无,无,UINT16,,是,0,0,0,十进制\n";
    return Decode::FromText(xml, sheets);
}

// Replaces an existing file of the same name. The stream closes on return, so a store made
// afterwards can read the whole text.
void StoreTest::WriteExeFile(const std::string& name, const std::string& text)
{
    // Binary mode keeps the line ends as the test wrote them, where text mode on Windows would
    // turn \n into \r\n.
    std::ofstream out(Exe(name), std::ios::binary);
    out << text;
}

// Without a codec the default DOUBLE one is built. A call starts from a new message set, so values
// set earlier are gone and references to the previous store or set must not be used again.
CParamStore& StoreTest::Make(std::unique_ptr<Decode> codec)
{
    // The old store is bound to the old set's map and codec, and assigning set_ destroys that set,
    // so the store goes first. TearDown keeps the same order.
    store_.reset();
    set_ = std::make_unique<MessageSet>(codec ? std::move(codec) : MakeSettingsCodec());
    store_ = std::make_unique<CParamStore>();
    store_->SetCodec(set_->GetMap(), set_->GetCodec());
    return *store_;
}

// Writes straight into the settings message and bypasses the store's own setters, so a getter can
// be tried with values that a setter might not produce. Needs an earlier Make, because set_ is
// null until then.
void StoreTest::Set(const std::string& key, double value)
{
    set_->GetCodec()->setValue(SettingsMessage(), key, value);
}

void StoreTest::SetAll(const Settings& settings)
{
    // Settings is a std::map, so the values go in sorted by key and not in the order the test
    // listed them.
    for (const auto& [key, value] : settings)
        Set(key, value);
}

void StoreTest::RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Adds the case name to a failure reported in the rest of this pass, including one raised
        // inside prepare or read.
        SCOPED_TRACE(c.name);
        // The files go in before Make, so a store that looks for them while it is being built or
        // bound finds them.
        for (const auto& [name, text] : c.files)
            WriteExeFile(name, text);
        CParamStore& store = Make();
        SetAll(c.settings);
        // Runs once the settings are in place, so it can change them or act on the store in the
        // state the case describes.
        if (c.prepare)
            c.prepare(store);
        const double got = c.read(store);
        // NaN is unequal even to itself, so EXPECT_DOUBLE_EQ would fail on a correct NaN. For
        // ordinary numbers that macro allows 4 units in the last place, so 0.1 + 0.2 matches 0.3.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_DOUBLE_EQ(got, c.expected);
        // EXPECT macros record a failure and carry on, so this also runs after a mismatch and the
        // next case does not pick up these files. Just the names listed in the case are removed.
        for (const auto& [name, text] : c.files)
            std::remove(Exe(name).c_str());
    }
}

namespace {

// Lets bool getters share the numeric comparison: expect 1.0 for true and 0.0 for false.
double B(bool v) { return v ? 1.0 : 0.0; }

// The lambdas capture nothing and take the store as a parameter, so one table works with whichever
// store Make built last. A new getter needs an entry here and, for a test to set its value, its
// key in BuildKeys.
std::vector<Getter> BuildGetters()
{
    using S = CParamStore;
    // Getters with parameters are pinned to one choice, such as 1 for the overlaps or 1000 for
    // MapNozzleAcrossGroups, so a change that affects another index does not show here. The
    // GetInkSensorName entry compares length alone, and two different names of equal length give
    // the same number.
    std::vector<Getter> g = {
        {"GetPrintPass", [](S& s) { return double(s.GetPrintPass()); }},
        {"GetPrintSpeed", [](S& s) { return double(s.GetPrintSpeed()); }},
        {"GetCalibrationPrintSpeed", [](S& s) { return double(s.GetCalibrationPrintSpeed()); }},
        {"GetCachePassCount", [](S& s) { return double(s.GetCachePassCount()); }},
        {"GetRipPrintCache", [](S& s) { return double(s.GetRipPrintCache()); }},
        {"GetSendDataFrameCount", [](S& s) { return double(s.GetSendDataFrameCount()); }},
        {"GetPassWait", [](S& s) { return double(s.GetPassWait()); }},
        {"GetMirrorX", [](S& s) { return B(s.GetMirrorX()); }},
        {"GetPrintSignalOut", [](S& s) { return double(s.GetPrintSignalOut()); }},
        {"GetNozzlesColCount", [](S& s) { return double(s.GetNozzlesColCount()); }},
        {"GetFeatherOption", [](S& s) { return s.GetFeatherOption(); }},
        {"GetFeatherType", [](S& s) { return double(s.GetFeatherType()); }},
        {"GetFatherType", [](S& s) { return double(s.GetFatherType()); }},
        {"GetFatherTypeIndex", [](S& s) { return double(s.GetFatherTypeIndex()); }},
        {"GetCustomFeatherPercent", [](S& s) { return s.GetCustomFeatherPercent(); }},
        {"GetFeatherWidth", [](S& s) { return s.GetFeatherWidth(); }},
        {"GetInkBarMode", [](S& s) { return s.GetInkBarMode(); }},
        {"GetInkBarOffset", [](S& s) { return s.GetInkBarOffset(); }},
        {"GetInkBarWidth", [](S& s) { return s.GetInkBarWidth(); }},
        {"GetInkBarPersent", [](S& s) { return s.GetInkBarPersent(); }},
        {"GetInkBarOverlap", [](S& s) { return double(s.GetInkBarOverlap()); }},
        {"GetCheckBarMode", [](S& s) { return s.GetCheckBarMode(); }},
        {"GetCheckBarOffset", [](S& s) { return s.GetCheckBarOffset(); }},
        {"GetCheckBarWidth", [](S& s) { return s.GetCheckBarWidth(); }},
        {"GetColorStripLength", [](S& s) { return B(s.GetColorStripLength()); }},
        {"GetColorStripStep", [](S& s) { return B(s.GetColorStripStep()); }},
        {"GetEndJobSpace", [](S& s) { return s.GetEndJobSpace(); }},
        {"GetYJobSpace", [](S& s) { return s.GetYJobSpace(); }},
        {"GetYJobSpaceRaw", [](S& s) { return double(s.GetYJobSpaceRaw()); }},
        {"GetEndStep", [](S& s) { return B(s.GetEndStep()); }},
        {"GetPrintedPose", [](S& s) { return B(s.GetPrintedPose()); }},
        {"GetPaperReady", [](S& s) { return B(s.GetPaperReady()); }},
        {"GetSkipBlankX", [](S& s) { return double(s.GetSkipBlankX()); }},
        {"GetSkipBlankY", [](S& s) { return double(s.GetSkipBlankY()); }},
        {"GetPrintMaterialType", [](S& s) { return double(s.GetPrintMaterialType()); }},
        {"GetCalibrationMaterialType", [](S& s) { return double(s.GetCalibrationMaterialType()); }},
        {"GetPrintVsd", [](S& s) { return s.GetPrintVsd(); }},
        {"GetPrintVsdIndex", [](S& s) { return double(s.GetPrintVsdIndex()); }},
        {"GetPrintVsdConfig", [](S& s) { return s.GetPrintVsdConfig(); }},
        {"GetAdjustedTwoWay", [](S& s) { return s.GetAdjustedTwoWay(); }},
        {"GetAdjustedTwoWayForSpeed", [](S& s) { return s.GetAdjustedTwoWayForSpeed(); }},
        {"GetTwowayColor", [](S& s) { return double(s.GetTwowayColor()); }},
        {"GetHorCalibration", [](S& s) { return s.GetHorCalibration("000", 0); }},
        {"GetPrinterPointType", [](S& s) { return double(s.GetPrinterPointType()); }},
        {"GetCalibrationDotCode", [](S& s) { return double(s.GetCalibrationDotCode()); }},
        {"GetCompensateAdvancedMode", [](S& s) { return B(s.GetCompensateAdvancedMode()); }},
        {"GetCompensateAdvancedModeColor", [](S& s) { return double(s.GetCompensateAdvancedModeColor()); }},
        {"GetPrinterCount", [](S& s) { return double(s.GetPrinterCount()); }},
        {"GetXResolution", [](S& s) { return s.GetXResolution(); }},
        {"GetXPrintResolution", [](S& s) { return s.GetXPrintResolution(); }},
        {"GetXPrintResolutionIndex", [](S& s) { return double(s.GetXPrintResolutionIndex()); }},
        {"GetXOrigin", [](S& s) { return s.GetXOrigin(); }},
        {"GetXOriginDots", [](S& s) { return s.GetXOriginDots(); }},
        {"GetXDeviation", [](S& s) { return s.GetXDeviation(); }},
        {"GetXDeviationDots", [](S& s) { return s.GetXDeviationDots(); }},
        {"GetTerminalPosition", [](S& s) { return s.GetTerminalPosition(); }},
        {"GetTerminalPositionMm", [](S& s) { return s.GetTerminalPositionMm(); }},
        {"GetOriginPosition", [](S& s) { return s.GetOriginPosition(); }},
        {"GetMaterialWidth", [](S& s) { return s.GetMaterialWidth(); }},
        {"GetYTestPaper", [](S& s) { return s.GetYTestPaper(); }},
        {"GetSenserPrinterLength", [](S& s) { return s.GetSenserPrinterLength(); }},
        {"GetMoveBeforePrint", [](S& s) { return double(s.GetMoveBeforePrint()); }},
        {"GetAccDistance", [](S& s) { return s.GetAccDistance(); }},
        {"GetManualStepSpeed", [](S& s) { return s.GetManualStepSpeed(); }},
        {"GetSpeedY", [](S& s) { return s.GetSpeedY(); }},
        {"GetYSleep", [](S& s) { return double(s.GetYSleep()); }},
        {"GetPalletHeight", [](S& s) { return s.GetPalletHeight(); }},
        {"GetScrapeSpeed", [](S& s) { return s.GetScrapeSpeed(); }},
        {"GetScrapePose", [](S& s) { return s.GetScrapePose(1); }},
        {"GetSparyXMoveN", [](S& s) { return s.GetSparyXMoveN(); }},
        {"GetIsUseMMotor", [](S& s) { return s.GetIsUseMMotor(); }},
        {"GetXOriginLockingElectromagnet", [](S& s) { return s.GetXOriginLockingElectromagnet(); }},
        {"GetStepPulseCount", [](S& s) { return s.GetStepPulseCount(); }},
        {"GetStepNozzleNumber", [](S& s) { return double(s.GetStepNozzleNumber(0)); }},
        {"ReadStepFineTune", [](S& s) { return s.ReadStepFineTune(0, 0); }},
        {"GetStepFineTune", [](S& s) { return s.GetStepFineTune(0); }},
        {"GetSelectedKeyValue", [](S& s) { return s.GetSelectedKeyValue(); }},
        {"GetStepCalibrationPass", [](S& s) { return s.GetStepCalibrationPass(); }},
        {"GetStepCalibrationPassCount", [](S& s) { return double(s.GetStepCalibrationPassCount()); }},
        {"GetTrim", [](S& s) { return s.GetTrim(0); }},
        {"GetActiveTrim", [](S& s) { return s.GetActiveTrim(); }},
        {"GetStepCalibrationWidth", [](S& s) { return s.GetStepCalibrationWidth(); }},
        {"GetStepColor", [](S& s) { return double(s.GetStepColor()); }},
        {"GetAutoCleanMode", [](S& s) { return B(s.GetAutoCleanMode()); }},
        {"GetAutoBeforeClean", [](S& s) { return B(s.GetAutoBeforeClean()); }},
        {"GetAutoClean", [](S& s) { return B(s.GetAutoClean()); }},
        {"GetAutoPrintClean", [](S& s) { return B(s.GetAutoPrintClean()); }},
        {"GetAutoCleanPassSpan", [](S& s) { return double(s.GetAutoCleanPassSpan()); }},
        {"IsSingleCleanComponent", [](S& s) { return B(s.IsSingleCleanComponent()); }},
        {"IsM1NotSuck", [](S& s) { return B(s.IsM1NotSuck()); }},
        {"GetAutoSpay", [](S& s) { return B(s.GetAutoSpay()); }},
        {"GetAutoSpayCount", [](S& s) { return s.GetAutoSpayCount(); }},
        {"GetAutoSpayFrequency", [](S& s) { return s.GetAutoSpayFrequency(); }},
        {"GetAutoSpayMoveN", [](S& s) { return s.GetAutoSpayMoveN(); }},
        {"GetAutoSprayTime", [](S& s) { return s.GetAutoSprayTime(); }},
        {"GetAutoWetType", [](S& s) { return double(s.GetAutoWetType()); }},
        {"GetAutoWetSuckBefore", [](S& s) { return double(s.GetAutoWetSuckBefore()); }},
        {"GetInkSensorName.size", [](S& s) { return double(s.GetInkSensorName(0).size()); }},
        {"GetInkSensorType", [](S& s) { return double(s.GetInkSensorType(0)); }},
        {"IsDoubleInkBar", [](S& s) { return B(s.IsDoubleInkBar()); }},
        {"GetCombinedSupplyAlarmLamp", [](S& s) { return B(s.GetCombinedSupplyAlarmLamp()); }},
        {"GetWasteInkAlarmLamp", [](S& s) { return B(s.GetWasteInkAlarmLamp()); }},
        {"GetExsitCoverSensor", [](S& s) { return double(s.GetExsitCoverSensor()); }},
        {"HasBoardError", [](S& s) { return B(s.HasBoardError()); }},
        {"HasHeating", [](S& s) { return B(s.HasHeating()); }},
        {"GetTemperatureMax", [](S& s) { return double(s.GetTemperatureMax()); }},
        {"GetTemperatureMin", [](S& s) { return double(s.GetTemperatureMin()); }},
        {"IsV5", [](S& s) { return B(s.IsV5()); }},
        {"IsPreventWaveformLoss", [](S& s) { return B(s.IsPreventWaveformLoss()); }},
        {"GetWaveType", [](S& s) { return double(s.GetWaveType()); }},
        {"GetGroupSpacingOffset", [](S& s) { return s.GetGroupSpacingOffset(); }},
        {"GetOverlapOffset", [](S& s) { return double(s.GetOverlapOffset()); }},
        {"GetOverlapType", [](S& s) { return double(s.GetOverlapType()); }},
        {"GetGroupOverlap", [](S& s) { return double(s.GetGroupOverlap(1)); }},
        {"GetOverlapLeft", [](S& s) { return s.GetOverlapLeft(1); }},
        {"GetOverlapRight", [](S& s) { return s.GetOverlapRight(1); }},
        {"GetOverlapT", [](S& s) { return s.GetOverlapT(1); }},
        {"GetGrilleSpaceLeft", [](S& s) { return s.GetGrilleSpaceLeft(1, 0); }},
        {"GetGrilleSpaceRight", [](S& s) { return s.GetGrilleSpaceRight(1, 0); }},
        {"GetHeadGrilleSpaceLeft", [](S& s) { return s.GetHeadGrilleSpaceLeft(2); }},
        {"GetHeadGrilleSpaceRight", [](S& s) { return s.GetHeadGrilleSpaceRight(2); }},
        {"MapNozzleAcrossGroups", [](S& s) { return double(s.MapNozzleAcrossGroups(1000)); }},
        {"GetInkSequence[1]",
         [](S& s) {
             // Starts zeroed, so an element the call leaves alone reads as 0 and not as leftover
             // stack data. The same holds for the two buffers below.
             int8_t b[4] = {};
             s.GetInkSequence(b, 1);
             return double(b[1]);
         }},
        {"GetInkSequenceTwice[5]",
         [](S& s) {
             // Element 5 lies beyond the first four, so this entry looks at a later part of the
             // output than the one above.
             int8_t b[8] = {};
             s.GetInkSequenceTwice(b, 1);
             return double(b[5]);
         }},
        {"GetInkSequenceByGroup[5]",
         [](S& s) {
             // Same buffer size and element as the entry above, so the two results can be compared
             // directly.
             int8_t b[8] = {};
             s.GetInkSequenceByGroup(b, 1, 0);
             return double(b[5]);
         }},
    };
    return g;
}

}  // namespace

const std::vector<Getter>& AllGetters()
{
    // The table is built once and its order stays fixed, so results from two passes can be matched
    // by index.
    static const std::vector<Getter> getters = BuildGetters();
    return getters;
}

}  // namespace storetest
