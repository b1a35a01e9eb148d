// Lint over the built-in board message definitions: the names the program uses exist, every field
// lies inside its message, no two fields share a bit, and the EEPROM settings keep clear of the
// cleaning table, of the bytes written raw and of the range a parameter import keeps.
#include "tests/boardlink/support/DefinitionSheets.h"
#include "tests/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Only the layout test that moves fields reads from this folder. The other lint tests go through
// BuiltInDefinitions(), while that one needs the plain XML and CSV texts so it can edit a copy.
const std::string kFolder = std::string(ZORVIK_SOURCE_DIR) + "/resources/codec";

// Shorthand for the one definition set shared by the tests below. It is handed out as a const
// reference, so a test that needs altered definitions has to parse its own copy.
const DefinitionSet& Defs() { return BuiltInDefinitions(); }

// Builds an indexed key such as Sensor7 from a printf pattern. Four ints are passed whatever the
// pattern uses; printf ignores surplus arguments, so a pattern with a single %d is fine. A pattern
// with more than four conversions would read past the arguments.
std::string Fmt(const char* pattern, int a, int b = 0, int c = 0, int d = 0)
{
    // snprintf cuts the result at 63 characters plus the terminator, so a much longer key would be
    // shortened silently and then reported as lacking.
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b, c, d);
    return buf;
}

// One message and the keys it must define. An empty key list still demands that the message itself
// exists.
struct Named {
    const char* message;
    std::vector<std::string> keys;
};

// Message and field names as the program and the board simulator use them.
std::vector<Named> NamesUsedInCode()
{
    // The order of these rows matters, because the code after the list picks three of them by
    // position to append the numbered keys.
    std::vector<Named> used = {
        {"开始打印", {"type", "command", "xdirection", "fireframecount", "xfrequency", "startpose", "firefrequency",
                      "ystep", "FireNO_1_pass", "y_wait", "ydirectiron"}},
        {"打印指令", {"type", "checkn", "BandIndex", "FrameCount"}},
        {"运动控制", {"command", "movedirection", "motorid", "moven", "eepromaddr", "eepromdata"}},
        {"参数设置", {"command", "maxspeed", "minspeed", "acctime", "moven", "motorid"}},
        {"连续读取", {"type", "command"}},
        {"闪喷设置", {"m_print_span", "m_spray_count", "m_spray_frequency", "m_printer_index", "motorid"}},
        {"点类型", {"parmtype", "pointtype"}},
        {"电压设置", {"parmtype", "value1"}},
        {"打印返回", {"ReturnFlag", "AckSequence", "AckCommand", "bandIndex", "frameCount", "curFWFrameIndex",
                      "ErrorMarkWord", "PrinterTypeAndCount", "MotionType", "MotionVer", "motherboardVer"}},
        {"板卡状态", {"InitStatus", "PWMxx_Complete", "ymoveStatus", "Pose", "MBConnectStatus", "mstop",
                      "Z_QEP1_Position", "FullFlag", "HB_crc_err", "ParmType", "ModuleCount", "PrinterIndex",
                      "BufferFlag", "ConnectStatus", "connect_error_h", "eepromaddr", "eepromdata", "StatusWord",
                      "KeyWord", "HB_Power_error", "HB_Freuuency_err", "HB_key_err", "Y_QEP1_Position"}},
        {"脉宽值", {"PluseWidth"}},
        {"电压设置值", {"pointtype"}},
        {"闪喷参数", {"printspanraw"}},
        {"头板信息", {"HeaderType", "HeaderVer"}},
        {"电压状态", {}},
        {"板卡信息", {"m_print_area", "m_print_length", "m_print_time", "m_big_count_per_L", "m_middle_count_per_L",
                      "m_small_count_per_L", "m_ink_price", "m_accountid", "m_user_id", "m_board_id"}},
        {"EEPROM设置",
         {"m_printer_type", "m_x_resolution", "m_x_print_Resolution", "m_print_direction", "m_print_vsd",
          "m_board_error", "m_hor_calibration_number", "m_hor_color", "m_step_color", "m_vertical_number",
          "m_printer_test_width", "m_printer_test_nozzle_count", "m_ink_price", "m_big_count_per_L",
          "m_middle_count_per_L", "m_small_count_per_L", "language", "m_print_pass", "m_print_speed",
          "m_cache_pass_count", "m_rip_print_cache", "m_senddata_frame_count", "m_pass_wait", "m_mirror_x",
          "m_print_singal_out", "m_nozzles_col_count", "m_print_feather_option", "m_feather_type", "m_father_type",
          "custorm_persent", "m_father_persent", "m_ink_bar_mode", "m_ink_bar_offset", "m_ink_bar_width",
          "m_ink_bar_persent", "m_ink_bar_overlap", "m_check_bar_mode", "m_check_bar_offset", "m_check_bar_width",
          "m_color_strip_length", "m_color_strip_step", "m_end_job_space", "m_y_job_space", "m_end_step",
          "m_printed_pose", "m_paper_ready", "m_skip_blank_x", "m_skip_blank_y", "m_print_material_type",
          "m_calibration_material_type", "m_print_vsd_config", "m_twoway_color", "m_printer_point_type",
          "m_calibration_point_type", "m_compensate_advanced_mode", "m_compensate_advanced_mode_color",
          "m_printer_count", "x_orgin", "m_x_deviation", "terminal_position", "origin_position", "m_material_width",
          "y_test_paper", "m_senser_printer_length", "m_move_before_print", "acc_distance", "m_manual_step_speed",
          "m_speed_y", "m_speed_z", "m_y_sleep", "pallet_height", "scrape_speed", "m_scrape_pose1",
          "m_scrape_pose2", "m_spary_x_move_n", "m_is_use_m_motor", "X_origin_locking_electromagnet",
          "m_step_distance", "m_step_pulse_count", "m_step_calibration_pass", "m_step_calibration_width",
          "m_auto_clean_mode", "m_auto_before_clean", "m_auto_clean", "m_auto_print_clean", "m_auto_clean_pass_span",
          "m_clean_components_number", "m1_not_suck", "m_auto_spay", "m_auto_spay_count", "m_auto_spay_frequency",
          "m_auto_spay_mo_n", "m_auto_spay_time", "auto_wet_type", "m_auto_wet_suck_before", "m_ink_sensor_pose1",
          "m_ink_sensor_pose2", "m_ink_sensor_type1", "m_ink_sensor_type2", "m_double_inkbar",
          "m_combined_supply_alarm_lamp", "m_waste_ink_alarm_lamp", "Exsit_Cover_Sensor", "m_is_exist_heating",
          "m_max", "m_min", "m_tm", "m_v5", "m_prevent_waveform_loss", "m_wave_type", "group_spacing_offset",
          "overlap_offset", "m_overlap_type", "m_wait_step", "m_end_pose", "m_Remaining_paper_length",
          "m_remove_over_job", "m_led_line_count", "m_height_ratio", "m_width_ratio", "gear_ratio",
          "color_strip_not_overlap", "m_print_area", "m_print_length", "m_print_time", "m_user_id", "m_board_id",
          "adjusted_two_way0", "adjusted_two_way3"}},
    };
    // Rows 9, 14 and the last are 板卡状态, 电压状态 and EEPROM设置. A row inserted before one of them, or
    // added at the end, shifts these picks and puts the numbered keys on the wrong message. The
    // pointers stay valid only as long as the outer vector does not grow.
    Named* status = &used[9];
    Named* volts = &used[14];
    Named* settings = &used.back();
    for (int i = 0; i < 30; ++i)
        status->keys.push_back(Fmt("Sensor%d", i));
    // The 电压状态 row starts empty and gets its 16 keys here, two for each index 0 to 7.
    for (int i = 0; i < 8; ++i) {
        volts->keys.push_back(Fmt("m_temperature%d", i));
        volts->keys.push_back(Fmt("PluseWidth%d", i));
    }
    // The two families number differently: k = 3 gives m_step_nozzle_number3 but
    // m_step_fine_turn03, since only the second is padded to two digits.
    for (int k = 0; k < 12; ++k) {
        settings->keys.push_back(Fmt("m_step_nozzle_number%d", k));
        settings->keys.push_back(Fmt("m_step_fine_turn%02d", k));
    }
    for (int n = 0; n < 8; ++n) {
        settings->keys.push_back(Fmt("m_overlapl%d", n));
        settings->keys.push_back(Fmt("m_overlapr%d", n));
        settings->keys.push_back(Fmt("m_overlapt%d", n));
        settings->keys.push_back(Fmt("m_group_overlap%d", n));
        settings->keys.push_back(Fmt("trim%d", n));
    }
    for (int n = 0; n < 64; ++n)
        settings->keys.push_back(Fmt("m_ink_sequence%d", n));
    for (int n = 0; n < 16; ++n) {
        settings->keys.push_back(Fmt("data_socket_map%d", n));
        settings->keys.push_back(Fmt("list_element_width%d", n));
    }
    // Sixteen plain keys and the same sixteen with a leading 1, which marks the second calibration
    // set: v = 2, s = 3 gives adjusted_two_way23 and 1adjusted_two_way23.
    for (int v = 0; v < 4; ++v)
        for (int s = 0; s < 4; ++s) {
            settings->keys.push_back(Fmt("adjusted_two_way%d%d", v, s));
            settings->keys.push_back(Fmt("1adjusted_two_way%d%d", v, s));
        }
    // Grille spacing: VSD set, then head (0-15), digits run together.
    for (int s = 0; s < 4; ++s)
        for (int h = 0; h < 16; ++h) {
            // The set is a single digit, so joined numbers stay distinct: set 0 head 10 ends in
            // 010, while set 1 head 0 ends in 10.
            settings->keys.push_back(Fmt("m_grille_spacel%d%d", s, h));
            settings->keys.push_back(Fmt("m_grille_spacer%d%d", s, h));
        }
    // Colour calibration: head / 16, direction, head mod 16 (hex digit), cell.
    for (int d = 0; d < 2; ++d)
        for (int p = 0; p < 16; ++p)
            for (int k = 0; k < 8; ++k)
                settings->keys.push_back(Fmt("m_hor_calibration_0%d%d%X%d", p / 16, d, p % 16, k));
    // The loop above adds 2 x 16 x 8 = 256 keys. As p stays below 16, p / 16 is 0 throughout: d =
    // 1, p = 10, k = 3 gives m_hor_calibration_001A3.
    return used;
}

TEST(DefinitionLint, FilesLoadAndEveryMessageHasFields)
{
    // A load error ends the test here and prints its text, since checks on a partly loaded set
    // would only add noise.
    ASSERT_TRUE(Defs().error.empty()) << Defs().error;
    // Seventeen is the number of rows in NamesUsedInCode(). It is a lower bound, so further
    // messages may be added without touching this line.
    ASSERT_GE(Defs().messages.size(), 17u);
    for (const SheetMessage& m : Defs().messages) {
        EXPECT_EQ(m.name, m.showName);
        EXPECT_FALSE(m.fields.empty()) << m.name;
        EXPECT_GT(m.rawSize, 0) << m.name;
        // 9728 bytes is the size of EEPROM设置, which a later test pins exactly, so no message may
        // be larger than the settings image.
        EXPECT_LE(m.rawSize, 9728) << m.name;
    }
}

// A missing message ends the test, because the pointer is used right after. A missing key is only
// recorded, so one run lists the absent keys of the messages it reaches.
TEST(DefinitionLint, EveryNameUsedInCodeIsDefined)
{
    for (const Named& n : NamesUsedInCode()) {
        const SheetMessage* m = Defs().Find(n.message);
        ASSERT_NE(m, nullptr) << n.message;
        for (const std::string& key : n.keys)
            EXPECT_NE(m->Find(key), nullptr) << n.message << " lacks " << key;
    }
}

// Claims bits one field after another in a map of the message. A bit that already has an owner is
// an overlap, which also lets two fields share a byte as long as their bits differ.
TEST(DefinitionLint, FieldsLieInsideTheirMessageAndShareNoBit)
{
    for (const SheetMessage& m : Defs().messages) {
        std::set<std::string> keys;
        // One entry per bit, holding the key of the field that claimed it; an empty string means
        // the bit is free. An 88-byte message gets 704 entries.
        std::vector<std::string> owner(size_t(m.rawSize) * 8);
        for (const SheetField& f : m.fields) {
            // insert() reports false in second when the key was already there, which is how a
            // repeated key within one message shows up.
            EXPECT_TRUE(keys.insert(f.key).second) << m.name << " repeats " << f.key;
            EXPECT_GE(f.start, 0) << m.name << "." << f.key;
            // The end is exclusive: two bytes at 86 give 88 and just fit an 88-byte message.
            EXPECT_LE(f.start + f.bytes, m.rawSize) << m.name << "." << f.key;
            EXPECT_GT(f.bitCount, 0) << m.name << "." << f.key;
            for (int bit : OccupiedBits(f)) {
                // OccupiedBits() returns a negative number for a bit that falls outside the
                // field's own bytes. This check and the next are assertions because the value
                // indexes owner below.
                ASSERT_GE(bit, 0) << m.name << "." << f.key << " has bits outside its bytes";
                ASSERT_LT(size_t(bit), owner.size()) << m.name << "." << f.key;
                EXPECT_TRUE(owner[size_t(bit)].empty())
                    << m.name << ": " << f.key << " overlaps " << owner[size_t(bit)] << " at byte " << bit / 8;
                // The newest field takes over the bit, so a third field on the same bit is
                // reported against the second one and not the first.
                owner[size_t(bit)] = f.key;
            }
        }
    }
}

// Allows a setting in two places only: wholly below byte 1100, or wholly within 2290 to 3988.
// Anything between, across an edge or above is reported.
TEST(DefinitionLint, EepromSettingsKeepClearOfTheCleaningTable)
{
    const SheetMessage* s = Defs().Find("EEPROM设置");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rawSize, 9728);
    for (const SheetField& f : s->fields) {
        const int first = f.start;
        // Inclusive last byte, hence the - 1: four bytes at 1096 end at 1099 and pass, while four
        // bytes at 1098 end at 1101 and fail.
        const int last = f.start + f.bytes - 1;
        EXPECT_GE(first, 0) << f.key;
        EXPECT_LE(last, 9727) << f.key;
        const bool beforeTable = last < 1100;
        const bool inReservedGap = first >= 2290 && last <= 3988;
        EXPECT_TRUE(beforeTable || inReservedGap) << f.key << " at " << first << ".." << last;
    }
}

// Joins fault lines for a failure message, ending each with a newline. No lines give an empty
// string.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// EepromLayoutFaults() returns one text per fault, so the failure message can show the whole list
// at once.
TEST(DefinitionLint, RawBytesStayFreeAndEverySettingLiesOnItsSideOfAnImport)
{
    const std::vector<std::string> faults = EepromLayoutFaults(Defs());
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// Proves that the layout check can fail. Fields are moved in a copy of the CSV text, the copy is
// parsed and the same check runs on it; the built-in definitions stay untouched.
TEST(DefinitionLint, LayoutCheckFlagsACopyWithAFieldOnARawByteOrAcrossTheImport)
{
    const DefinitionTexts tree = ReadDefinitionTexts(kFolder);
    // The unchanged texts must be free of faults first. Otherwise a fault found later could not be
    // put down to the move.
    ASSERT_TRUE(EepromLayoutFaults(ParseDefinitions(tree.xml, tree.csv)).empty());
    // One edit of the CSV text: the field named by sheet and key gets a new start byte.
    struct Move {
        const char* sheet;
        const char* key;
        int start;
    };
    // The moves of a case are applied together before the check. The first one names the key that
    // the expected fault line must mention.
    struct Case {
        const char* what;
        std::vector<Move> moves;
        const char* fault;  // a text every expected fault line holds; null: no fault
    };
    // Moves a field in both messages at once. The board information and the settings image
    // describe the same cells, so shifting just one of them would also break the agreement that
    // BoardInformationAgreesWithTheSettingsImage asks for.
    const auto both = [](const char* key, int start) {
        return std::vector<Move>{{"板卡信息", key, start}, {"EEPROM设置", key, start}};
    };
    // The cases near byte 1030 test the edge from both sides: a field starting at 1027 must be
    // caught for reaching 1030, while one at 1026 that ends just before it must pass. That passing
    // case keeps the check from being satisfied by flagging everything nearby.
    const std::vector<Case> cases = {
        {"account id on the stored point type", both("m_accountid", 1030), "point type at 1030"},
        {"board id reaching into the point type", both("m_board_id", 1027), "point type at 1030"},
        {"board id on the eighth head's voltage code", both("m_board_id", 1046), "voltage codes"},
        {"board id on the 34th head's voltage code", both("m_board_id", 1096), "voltage codes"},
        {"account id ending just before the point type", both("m_accountid", 1026), nullptr},
        {"board id where an import writes", both("m_board_id", 500), "outside 899-1099"},
        {"grille spacing where an import keeps the machine's bytes", {{"EEPROM设置", "m_grille_spacel00", 950}},
         "must follow an import"},
        {"colour calibration in the cleaning table", {{"EEPROM设置", "m_hor_calibration_00000", 1200}},
         "must follow an import"},
        {"a setting on a voltage code", {{"EEPROM设置", "m_group_overlap0", 1098}}, "voltage codes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the unchanged text, so moves do not pile up from one case to
        // the next.
        std::string csv = tree.csv;
        for (const Move& m : c.moves) {
            const std::string moved = MoveField(csv, m.sheet, m.key, m.start);
            // A move that changed nothing means a wrong sheet or key, or a start equal to the old
            // one. Without this stop, the case that expects no fault would pass on an unaltered
            // copy.
            ASSERT_NE(moved, csv) << m.sheet << " has no " << m.key;
            csv = moved;
        }
        const std::vector<std::string> faults = EepromLayoutFaults(ParseDefinitions(tree.xml, csv));
        // A null text means the moved field is still in a legal place, so the list must be empty
        // and there is nothing to search for.
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << Lines(faults);
            continue;
        }
        ASSERT_FALSE(faults.empty());
        // A single line has to hold both the expected text and the moved key. Further faults
        // caused by the same move are tolerated.
        bool named = false;
        for (const std::string& f : faults)
            named = named || (f.find(c.fault) != std::string::npos && f.find(c.moves[0].key) != std::string::npos);
        EXPECT_TRUE(named) << Lines(faults);
    }
}

// Compares the board information with the settings image byte range by byte range. Fields may be
// apart or identical, but never partly overlapping.
TEST(DefinitionLint, BoardInformationAgreesWithTheSettingsImage)
{
    const SheetMessage* info = Defs().Find("板卡信息");
    const SheetMessage* s = Defs().Find("EEPROM设置");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(s, nullptr);
    for (const SheetField& f : info->fields) {
        EXPECT_LT(f.start + f.bytes, 1280) << f.key << " beyond the start-up read";
        // The sum is the exclusive end, so it may be at most 1100 and the last byte at most 1099.
        // This is tighter than the start-up limit above; both are kept because they guard
        // different things.
        EXPECT_LT(f.start + f.bytes, 1100 + 1) << f.key << " inside the cleaning table";
        for (const SheetField& g : s->fields) {
            // Half-open ranges overlap when each starts before the other ends. Fields that merely
            // touch do not count: 1026 + 4 = 1030 is clear of a field starting at 1030.
            const bool overlap = f.start < g.start + g.bytes && g.start < f.start + f.bytes;
            if (!overlap)
                continue;
            // One EEPROM cell may be seen by both messages only as the same field.
            EXPECT_EQ(f.key, g.key) << "board information " << f.key << " overlaps setting " << g.key;
            // Sharing a name is not enough. With a different start, width or type the two messages
            // would read different values from the same cell.
            EXPECT_EQ(f.start, g.start) << f.key;
            EXPECT_EQ(f.bytes, g.bytes) << f.key;
            EXPECT_EQ(f.type, g.type) << f.key;
        }
    }
}

// A key that contains one of the listed texts must have a twin with a leading 1, for example
// m_grille_spacel00 and 1m_grille_spacel00.
TEST(DefinitionLint, SecondCalibrationSetExistsForEveryPrefixedKey)
{
    const SheetMessage* s = Defs().Find("EEPROM设置");
    ASSERT_NE(s, nullptr);
    const char* texts[] = {"adjusted_two_way", "m_grille_spacel", "m_grille_spacer", "m_hor_calibration_",
                           "m_twoway_fine_"};
    // Keys without a twin. Some would otherwise match by substring, as m_hor_calibration_number
    // contains m_hor_calibration_, and adjusted_two_way0 contains adjusted_two_way.
    const std::set<std::string> never = {"m_x_print_Resolution", "adjusted_two_way0", "adjusted_two_way1",
                                         "adjusted_two_way2", "adjusted_two_way3", "adjusted_two_way4",
                                         "m_hor_calibration_number"};
    int prefixed = 0;
    for (const SheetField& f : s->fields) {
        // Keys that start with 1 are the twins themselves; without this skip the test would look
        // for a twin of the twin.
        if (never.count(f.key) || f.key[0] == '1')
            continue;
        for (const char* t : texts) {
            if (f.key.find(t) != std::string::npos) {
                EXPECT_NE(s->Find("1" + f.key), nullptr) << f.key;
                ++prefixed;
                // Stops at the first match so that a key is counted once.
                break;
            }
        }
    }
    // Guards against an empty pass. If the texts stopped matching the key names, the loop would
    // check nothing; the 256 colour calibration keys alone should exceed this bound.
    EXPECT_GT(prefixed, 100);
}

// Pins the header position in the eight messages sent as 88-byte frames, the length that
// FrameGoldenTest expects of a command packet.
TEST(DefinitionLint, FramesToBoardsCarryHeaderFieldsWithTheirLength)
{
    for (const char* name : {"开始打印", "打印指令", "运动控制", "参数设置", "连续读取", "闪喷设置", "点类型", "电压设置"}) {
        const SheetMessage* m = Defs().Find(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->rawSize, 88) << name;
        const SheetField* len = m->Find("FrameLength");
        const SheetField* type = m->Find("FrameType");
        ASSERT_NE(len, nullptr) << name;
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(len->start, 12);
        // Twelve bits hold lengths up to 4095 and leave the upper four bits of byte 12 for the
        // flags.
        EXPECT_EQ(len->bitCount, 12);
        EXPECT_EQ(type->start, 14);
    }
}

} // namespace

namespace {

// Checks OccupiedBits() on hand-made fields, because the overlap test is only as good as that
// mapping. Bits are numbered as byte x 8 + bit, with bit 0 the lowest of its byte.
TEST(DefinitionLintBits, OccupiedBitsFollowTheRegisterPlacement)
{
    // Two fields share bytes 12 and 13, high byte first. Length bits 0 to 7 lie in byte 13 and
    // bits 8 to 11 in the low half of byte 12; the flags, bits 12 to 15, get the high half.
    SheetField len{"FrameLength", 12, 2, "高字节在前", 0, 12, "UINT16"};
    SheetField flags{"FrameFlags", 12, 2, "高字节在前", 12, 4, "UINT16"};
    const std::vector<int> lenBits = OccupiedBits(len);
    std::set<int> a(lenBits.begin(), lenBits.end());
    std::set<int> b;
    for (int bit : OccupiedBits(flags))
        b.insert(bit);
    EXPECT_TRUE(a.count(13 * 8 + 0) && a.count(13 * 8 + 7) && a.count(12 * 8 + 3));
    EXPECT_FALSE(a.count(12 * 8 + 4));
    EXPECT_EQ(b, (std::set<int>{12 * 8 + 4, 12 * 8 + 5, 12 * 8 + 6, 12 * 8 + 7}));

    // Bits 8 to 31 of a UINT32 stored in three bytes must cover exactly bytes 40 to 42 and not
    // spill into byte 43.
    SheetField three{"x", 40, 3, "高字节在前", 8, 24, "UINT32"};
    std::set<int> c;
    for (int bit : OccupiedBits(three))
        c.insert(bit / 8);
    EXPECT_EQ(c, (std::set<int>{40, 41, 42}));

    SheetField le{"y", 36, 2, "低字节在前", 0, 8, "UINT16"};
    EXPECT_EQ(OccupiedBits(le).front() / 8, 36); // low byte first
    // Eight bits from bit 4 would end at bit 11, but a single byte ends at bit 7. The surplus must
    // come back as negative numbers, which FieldsLieInsideTheirMessageAndShareNoBit relies on.
    SheetField tooWide{"z", 0, 1, "高字节在前", 4, 8, "UINT8"};
    bool outside = false;
    for (int bit : OccupiedBits(tooWide))
        outside = outside || bit < 0;
    EXPECT_TRUE(outside);
}

} // namespace
