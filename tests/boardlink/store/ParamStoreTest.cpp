// The store: its files, the printer-type entry, value access, and every getter on blank EEPROM
// cells, NaN values and names the message set does not hold.
#include <cmath>
#include <limits>

#include "tests/boardlink/support/StoreTestSupport.h"
#include "boardlink/link/Cwinpcap.h"

using namespace storetest;

namespace {

// The first line holds two entries, so type 0 is the two-head entry and type 1 the four-head one.
// Without a cut at the line break, the last channel name of entry 1 would swallow the Z_Z text.
const char* const kTwoEntries = "A_B_2H_2G4C_Y_M_C_K;X_Y_4H_4G8C_Y_M_C_K_LC_LM_W_V\nZ_Z_9H_1G_Q_Q_Q_Q";

using ParamStore = StoreTest;

std::vector<std::string> Narrow(const std::vector<WString>& names)
{
    std::vector<std::string> out;
    for (const auto& n : names)
        out.emplace_back(n.begin(), n.end());
    return out;
}

// The type counts entries from 0. Within an entry the fields are split at '_': the third gives the
// heads (4H), the fourth the group and colour code, and the channel names start at the fifth,
// eight of them here.
TEST_F(ParamStore, SecondEntrySelectedByPrinterType)
{
    WriteExeFile("printerdef.txt", kTwoEntries);
    CParamStore& s = Make();
    Set("m_printer_type", 1);
    EXPECT_EQ(s.GetPrinterTypeString(), "X_Y_4H_4G8C_Y_M_C_K_LC_LM_W_V");
    EXPECT_EQ(s.GetModelHeadCount(), 4);
    EXPECT_EQ(Narrow(s.GetColorNames()), (std::vector<std::string>{"Y", "M", "C", "K", "LC", "LM", "W", "V"}));
    EXPECT_EQ(s.GetColorCount(), 8u);
}

// A type with no entry falls back to entry 0 instead of failing. The values cover a blank one-byte
// cell (255), an index past the two entries (7) and a negative one.
TEST_F(ParamStore, PrinterTypeOutsideTableSelectsFirstEntry)
{
    WriteExeFile("printerdef.txt", kTwoEntries);
    for (double type : {255.0, 7.0, -1.0}) {
        SCOPED_TRACE(type);
        CParamStore& s = Make();
        Set("m_printer_type", type);
        EXPECT_EQ(s.GetPrinterTypeString(), "A_B_2H_2G4C_Y_M_C_K");
        EXPECT_EQ(s.GetColorCount(), 4u);
    }
}

// The text and the name list part ways here: with ten names the text drops C5 and C6, while
// GetColorNames still returns ten. The same position can therefore mean different channels in the
// two.
TEST_F(ParamStore, EightCFourGroupEntryKeepsFirstAndLastFourChannels)
{
    WriteExeFile("printerdef.txt", "A;X_Y_4H_8C4G_C1_C2_C3_C4_C5_C6_C7_C8_C9_C10");
    CParamStore& s = Make();
    Set("m_printer_type", 1);
    EXPECT_EQ(s.GetPrinterTypeString(), "X_Y_4H_8C4G_C1_C2_C3_C4_C7_C8_C9_C10");
    EXPECT_EQ(s.GetColorNames().size(), 10u);
    EXPECT_TRUE(s.IsPrinterType8C4G());
}

TEST_F(ParamStore, EntrySplitting)
{
    // Only the first line; a ';' at the end adds nothing; ";;" keeps the numbering.
    WriteExeFile("printerdef.txt", "A_1_2H_1G;;C_1_6H_1G;\r\nD_1_8H;E");
    CParamStore& s = Make();
    // Split at ';', the first line gives index 0 the A entry, index 1 an empty text and index 2
    // the C entry. Dropping the empty text would move C to 1 and make this read fall back to A.
    Set("m_printer_type", 2);
    EXPECT_EQ(s.GetPrinterTypeString(), "C_1_6H_1G");
    EXPECT_EQ(s.GetModelHeadCount(), 6);
    s.ResetPrinterTypeCache();
    Set("m_printer_type", 3);  // no fourth entry
    EXPECT_EQ(s.GetPrinterTypeString(), "A_1_2H_1G");
}

// The first getter to need the entry settles it. After that a new m_printer_type has no effect,
// here 2 heads even with type 1 set, until ResetPrinterTypeCache lets the next read choose again.
TEST_F(ParamStore, EntryIsCachedUntilReset)
{
    WriteExeFile("printerdef.txt", kTwoEntries);
    CParamStore& s = Make();
    EXPECT_EQ(s.GetModelHeadCount(), 2);
    Set("m_printer_type", 1);
    EXPECT_EQ(s.GetModelHeadCount(), 2);
    s.ResetPrinterTypeCache();
    EXPECT_EQ(s.GetModelHeadCount(), 4);
}

// The four names in sp.txt, split at '$', replace SP1 to SP4 as plain text, not as whole fields.
// That is why SP11 at the end turns into W1: its SP1 becomes W and the last 1 stays.
TEST_F(ParamStore, ChannelNamesOfSpFile)
{
    const std::string table = "Epson_I3200_4H_4G8C_Y_M_C_K_Y_M_C_K_SP1_SP2_SP3_SP4_SP1_SP2_SP3_SP4_SP11";
    struct Row {
        const char* sp;
        const char* built;
    } rows[] = {
        {"W$V$O$G", "Epson_I3200_4H_4G8C_Y_M_C_K_Y_M_C_K_W_V_O_G_W_V_O_G_W1"},
        {"W$V$O", table.c_str()},  // fewer than four names change nothing
        // A name holding its own placeholder is put in once.
        {"SP1X$SP2$b$c", "Epson_I3200_4H_4G8C_Y_M_C_K_Y_M_C_K_SP1X_SP2_b_c_SP1X_SP2_b_c_SP1X1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sp);
        WriteExeFile("printerdef.txt", table);
        WriteExeFile("sp.txt", r.sp);
        CParamStore& s = Make();
        EXPECT_EQ(s.GetPrinterTypeString(), r.built);
        // The entry as read keeps the placeholders.
        EXPECT_TRUE(s.IsPrinterTypeI3200_4H4G8C());
    }
}

TEST_F(ParamStore, ThreeHeadSixColourTestNeedsABuiltEntry)
{
    WriteExeFile("printerdef.txt", "E_K_3H_3G6C_Y_M_C_K_Y_M_C_K_SP11_SP21_SP12_SP22");
    WriteExeFile("sp.txt", "a$b$c$d");
    CParamStore& s = Make();
    // Asked before the entry is built, the test says no; after GetPrinterTypeString the same
    // question says yes, so the calls here must keep this order. In the build SP11 becomes a1 and
    // SP22 becomes b2.
    EXPECT_FALSE(s.IsPrinterType3H3G6C());
    s.GetPrinterTypeString();
    EXPECT_TRUE(s.IsPrinterType3H3G6C());
    EXPECT_EQ(s.GetPrinterTypeString(), "E_K_3H_3G6C_Y_M_C_K_Y_M_C_K_a1_b1_a2_b2");
}

TEST_F(ParamStore, PrinterTypeTestsAndColourCount)
{
    // None of these entries names a channel, so the count has to come from the colour code in the
    // fourth field. 12C gives 12 and 8C1G gives 8, but 16C gives 6, the same as 6C.
    struct Row {
        const char* entry;
        unsigned colours;
    } rows[] = {{"A_B_2H_16C", 6}, {"A_B_2H_12C", 12}, {"A_B_2H_6C", 6}, {"A_B_2H_8C1G", 8}, {"A_B_2H_4C", 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        WriteExeFile("printerdef.txt", r.entry);
        EXPECT_EQ(Make().GetColorCount(), r.colours);
    }
    WriteExeFile("printerdef.txt", "DAI_LMM_6H_3GFAN_8H_4GFAN_Fluid_FactoryTest_HD");
    CParamStore& s = Make();
    EXPECT_TRUE(s.IsPrinterTypeDai() && s.IsPrinterTypeLMM() && s.IsPrinterType6H3GFan() &&
                s.IsPrinterType8H4GFan() && s.IsPrinterTypeFluid() && s.IsFactoryTest() && s.IsPrinterTypeHd());
    EXPECT_FALSE(s.IsPrinterType8C() || s.IsPrinterType12C());
}

// A missing printerdef.txt leaves the type text empty, yet the counts stay usable at 4 colours and
// 2 heads. An empty text therefore does not mean a count of zero.
TEST_F(ParamStore, WithoutPrinterDefinitions)
{
    CParamStore& s = Make();
    EXPECT_EQ(s.GetPrinterTypeString(), "");
    EXPECT_EQ(s.GetColorCount(), 4u);
    EXPECT_EQ(s.GetModelHeadCount(), 2);
    EXPECT_FALSE(s.IsPrinterType8C() || s.IsPrinterTypeHd() || s.IsPrinterTypeI3200_4H4G8C());
    // The channel names are handed out as Y, M, C, K.
    EXPECT_EQ(Narrow(s.GetColorNames()), (std::vector<std::string>{"Y", "M", "C", "K"}));
}

TEST_F(ParamStore, NegativeModelHeadCountBecomesTwo)
{
    WriteExeFile("printerdef.txt", "A_B_-3H_1G");
    EXPECT_EQ(Make().GetModelHeadCount(), 2);
}

TEST_F(ParamStore, SwitchFiles)
{
    // The number must start the text, though a blank before it is accepted: " 3" reads as 3, while
    // "x3" and an empty file leave the switch off. 2 and 3 turn it on, 1 does not.
    struct Row {
        const char* board;
        bool multi;
    } rows[] = {{"2", true}, {" 3", true}, {"x3", false}, {"1", false}, {"", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.board);
        WriteExeFile("board.txt", r.board);
        EXPECT_EQ(Make().IsMultiBoard(), r.multi);
    }
    WriteExeFile("key_board.txt", "1");
    EXPECT_TRUE(Make().HasKeyboardPanel());
    WriteExeFile("key_board.txt", "2");
    EXPECT_FALSE(Make().HasKeyboardPanel());
}

// The file has to say 1, and the board list must not hold exactly one board: an empty list and two
// boards both leave the mode on. The answer follows SetBoardList at once, without a new store.
TEST_F(ParamStore, SingleEepromModeNeedsOtherThanOneBoard)
{
    WriteExeFile("single_eeprom.txt", "1");
    CParamStore& s = Make();
    Cwinpcap a, b;
    EXPECT_TRUE(s.IsSingleEepromMode());
    s.SetBoardList({&a});
    EXPECT_FALSE(s.IsSingleEepromMode());
    s.SetBoardList({&a, &b});
    EXPECT_TRUE(s.IsSingleEepromMode());
    WriteExeFile("single_eeprom.txt", "0");
    EXPECT_FALSE(Make().IsSingleEepromMode());
}

// An element of materialdef that is not a string takes no index, unlike an empty printer entry
// between two ';'. So pvc is 0, paper is 1, and 2 is already past the end and reads as 0.
TEST_F(ParamStore, MaterialListNeverEmpty)
{
    EXPECT_EQ(Make().GetPrintMaterialType(), 0);
    WriteExeFile("LocalConfig.json", R"({"materialdef": ["pvc", {"x": 1}, "paper"]})");
    CParamStore& s = Make();
    Set("m_print_material_type", 1);  // the object is left out: two names
    EXPECT_EQ(s.GetPrintMaterialType(), 1);
    Set("m_print_material_type", 2);
    EXPECT_EQ(s.GetPrintMaterialType(), 0);
}

// A key or message that cannot be found reads as 0.0 with no error, so a caller cannot tell a
// misspelt key from a stored 0. EveryKeyTheGettersReadIsDefined covers that case for the getters.
TEST_F(ParamStore, ValueAccess)
{
    CParamStore& s = Make();
    Set("m_print_speed", 3);
    EXPECT_EQ(s.GetValue("m_print_speed"), 3.0);
    EXPECT_EQ(s.GetValue("m_print_speed", "no such message"), 0.0);
    EXPECT_EQ(s.GetValue("no_such_key"), 0.0);
    EXPECT_EQ(s.FindMessage("no such message"), nullptr);
    EXPECT_EQ(s.GetMessageValue("m_print_speed", nullptr), 0.0);
    EXPECT_EQ(s.GetMessageValue("m_print_speed", SettingsMessage()), 3.0);
}

TEST_F(ParamStore, NaNAndInfiniteValuesReadAsZero)
{
    // Float fields are needed here, since an integer field cannot hold NaN or infinity.
    CParamStore& s = Make(MakeSettingsCodec(FieldKind::Float));
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        Set("m_print_speed", bad);
        EXPECT_EQ(s.GetValue("m_print_speed"), 0.0);
        EXPECT_EQ(s.GetMessageValue("m_print_speed", SettingsMessage()), 0.0);
    }
}

TEST_F(ParamStore, HeadBoardTypeOfBoardZero)
{
    CParamStore& s = Make();
    EXPECT_EQ(s.GetHeadBoardType(), 0);
    Cwinpcap board;
    board.SetCodec(Messages().GetCodec());
    Messages().GetCodec()->setValue(board.GetMessage("头板信息"), "HeaderType", 65535);
    s.SetBoardList({&board});
    EXPECT_EQ(s.GetHeadBoardType(), 65535);
    // Index 2 gives 1200 dpi without a board, but head-board type 65535 turns it into 720. The
    // type is not cached: changing it to 129 below brings 1200 back without another SetBoardList.
    Set("m_x_resolution", 2);
    EXPECT_EQ(s.GetXResolution(), 720.0);
    Messages().GetCodec()->setValue(board.GetMessage("头板信息"), "HeaderType", 129);
    EXPECT_EQ(s.GetXResolution(), 1200.0);
}

// Every getter reads nothing but 0 through its rule when the value is NaN or infinite, when the
// message set has no settings message, when the message does not define the key, and when the
// codec is not bound yet; but an ink row the settings do not hold reads as a blank row, which
// prints its own channel (row 1 of the head for each ink-sequence getter here), not channel 0.
TEST_F(ParamStore, EveryGetterTreatsNaNAndUnknownNamesAsZero)
{
    // Results for a settings message with nothing written to it, in the order of AllGetters().
    // Comparing with plain 0 would be wrong, as a rule can turn a 0 into something else:
    // resolution index 0 is 600 dpi.
    std::vector<double> zero;
    {
        CParamStore& s = Make(MakeSettingsCodec(FieldKind::Float));
        for (const Getter& g : AllGetters())
            zero.push_back(g.read(s));
    }
    auto expectZeroResults = [&](CParamStore& s, const char* what, bool undefined) {
        SCOPED_TRACE(what);
        for (size_t i = 0; i < AllGetters().size(); ++i) {
            // This is a prefix test, so it also takes in GetInkSequenceTwice[5] and
            // GetInkSequenceByGroup[5]. A NaN in a defined key still counts as 0, which is why the
            // flag must be set too before 1 is expected.
            const bool inkRow = AllGetters()[i].name.rfind("GetInkSequence", 0) == 0;
            EXPECT_DOUBLE_EQ(AllGetters()[i].read(s), undefined && inkRow ? 1.0 : zero[i]) << AllGetters()[i].name;
        }
    };
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        CParamStore& s = Make(MakeSettingsCodec(FieldKind::Float));
        for (const std::string& key : StoreKeys())
            Set(key, bad);
        expectZeroResults(s, std::isnan(bad) ? "NaN" : "infinite", false);
    }
    const std::string otherMessage =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><servercfg><messages>"
        "<message name=\"other\" showname=\"other\" raw_size=\"8\"/></messages></servercfg>";
    expectZeroResults(Make(Decode::FromText(otherMessage, "other\nh\n")), "no settings message", true);
    expectZeroResults(Make(MakeSettingsCodec(FieldKind::Double, {"unrelated"})), "keys not defined", true);
    // Built directly because this case needs a store on which SetCodec has not been called.
    store_ = std::make_unique<CParamStore>();
    expectZeroResults(*store_, "codec not bound", true);
}

// A getter and its result after its own rule, not the raw cell. The X origin, for example, reads
// as -1 mm, which GetXOriginDots gives as -720 / 25.4, about -28.35 dots. The rows must stand in
// the order of AllGetters(), as the test pairs them by index.
struct Blank {
    const char* getter;
    double expected;
};

// Blank cells of the built-in definitions (all bytes 0xFF): 255, 65535, 4294967295, or -1 and
// -scale for signed fields.
const Blank kBlanks[] = {
    {"GetPrintPass", 1}, {"GetPrintSpeed", 255}, {"GetCalibrationPrintSpeed", 255}, {"GetCachePassCount", 4},
    {"GetRipPrintCache", 0}, {"GetSendDataFrameCount", 100}, {"GetPassWait", 0}, {"GetMirrorX", 0},
    {"GetPrintSignalOut", 255}, {"GetNozzlesColCount", 0}, {"GetFeatherOption", 1}, {"GetFeatherType", 255},
    {"GetFatherType", 0}, {"GetFatherTypeIndex", 0}, {"GetCustomFeatherPercent", 0}, {"GetFeatherWidth", 0},
    {"GetInkBarMode", 255}, {"GetInkBarOffset", 1 / 25.4}, {"GetInkBarWidth", 1 / 25.4}, {"GetInkBarPersent", 0},
    {"GetInkBarOverlap", 0}, {"GetCheckBarMode", 255}, {"GetCheckBarOffset", 1 / 25.4},
    {"GetCheckBarWidth", 1 / 25.4}, {"GetColorStripLength", 0}, {"GetColorStripStep", 0}, {"GetEndJobSpace", 0},
    {"GetYJobSpace", 0}, {"GetYJobSpaceRaw", -1}, {"GetEndStep", 0}, {"GetPrintedPose", 0}, {"GetPaperReady", 0},
    {"GetSkipBlankX", 0}, {"GetSkipBlankY", 0}, {"GetPrintMaterialType", 0}, {"GetCalibrationMaterialType", 0},
    {"GetPrintVsd", 255}, {"GetPrintVsdIndex", 0}, {"GetPrintVsdConfig", 0}, {"GetAdjustedTwoWay", -0.5},
    {"GetAdjustedTwoWayForSpeed", -0.5}, {"GetTwowayColor", 255}, {"GetHorCalibration", -1},
    {"GetPrinterPointType", 0}, {"GetCalibrationDotCode", 255}, {"GetCompensateAdvancedMode", 0},
    {"GetCompensateAdvancedModeColor", 100}, {"GetPrinterCount", 0}, {"GetXResolution", 720},
    {"GetXPrintResolution", 360}, {"GetXPrintResolutionIndex", 0}, {"GetXOrigin", -1},
    {"GetXOriginDots", -720 / 25.4}, {"GetXDeviation", 1}, {"GetXDeviationDots", 720 / 25.4},
    {"GetTerminalPosition", 1800 * 720 / 25.4}, {"GetTerminalPositionMm", 4294967295.0 / 720 * 25.4},
    {"GetOriginPosition", 0}, {"GetMaterialWidth", 1800 * 720 / 25.4}, {"GetYTestPaper", 0},
    {"GetSenserPrinterLength", -1}, {"GetMoveBeforePrint", 400}, {"GetAccDistance", 50},
    {"GetManualStepSpeed", 5000}, {"GetSpeedY", 5000}, {"GetYSleep", 0}, {"GetPalletHeight", 300},
    {"GetScrapeSpeed", 10000}, {"GetScrapePose", 300}, {"GetSparyXMoveN", 325}, {"GetIsUseMMotor", 255},
    {"GetXOriginLockingElectromagnet", 255}, {"GetStepPulseCount", 20000}, {"GetStepNozzleNumber", 65535},
    {"ReadStepFineTune", -0.01}, {"GetStepFineTune", -0.01}, {"GetSelectedKeyValue", -0.01},
    {"GetStepCalibrationPass", 0}, {"GetStepCalibrationPassCount", 1}, {"GetTrim", -0.01},
    {"GetActiveTrim", -0.01}, {"GetStepCalibrationWidth", 500 / 25.4 * 720}, {"GetStepColor", 255},
    {"GetAutoCleanMode", 0}, {"GetAutoBeforeClean", 0}, {"GetAutoClean", 0}, {"GetAutoPrintClean", 0},
    {"GetAutoCleanPassSpan", 65534}, {"IsSingleCleanComponent", 0}, {"IsM1NotSuck", 0}, {"GetAutoSpay", 0},
    {"GetAutoSpayCount", 0}, {"GetAutoSpayFrequency", 2}, {"GetAutoSpayMoveN", 0}, {"GetAutoSprayTime", 0},
    {"GetAutoWetType", 0}, {"GetAutoWetSuckBefore", 255}, {"GetInkSensorName.size", 0}, {"GetInkSensorType", 0},
    {"IsDoubleInkBar", 0}, {"GetCombinedSupplyAlarmLamp", 0}, {"GetWasteInkAlarmLamp", 0},
    {"GetExsitCoverSensor", 0}, {"HasBoardError", 0}, {"HasHeating", 0}, {"GetTemperatureMax", 255},
    {"GetTemperatureMin", 255}, {"IsV5", 0}, {"IsPreventWaveformLoss", 0}, {"GetWaveType", 0},
    {"GetGroupSpacingOffset", -0.01}, {"GetOverlapOffset", 0}, {"GetOverlapType", 0}, {"GetGroupOverlap", 0},
    {"GetOverlapLeft", 0}, {"GetOverlapRight", 0}, {"GetOverlapT", 0}, {"GetGrilleSpaceLeft", -1677.7214},
    {"GetGrilleSpaceRight", -1677.7214}, {"GetHeadGrilleSpaceLeft", -1677.7214},
    {"GetHeadGrilleSpaceRight", -1677.7214},
    {"MapNozzleAcrossGroups", 1000}, {"GetInkSequence[1]", 1}, {"GetInkSequenceTwice[5]", -1},
    {"GetInkSequenceByGroup[5]", -1},
};

TEST_F(ParamStore, EveryGetterOnBlankEepromOfTheBuiltInDefinitions)
{
    set_ = std::make_unique<MessageSet>();
    store_ = std::make_unique<CParamStore>();
    store_->SetCodec(set_->GetMap(), set_->GetCodec());
    ASSERT_NE(SettingsMessage(), nullptr);
    // Decoding raw bytes, rather than setting values, lets the width and sign of a field decide
    // what 0xFF becomes: 255 for one unsigned byte, 65535 for two, -1 for a signed field.
    const std::vector<uint8_t> blank(kRawBufferSize, 0xFF);
    set_->GetCodec()->decode_msg(SettingsMessage(), blank.data(), blank.size());
    // Stops the test if the decoded message did not reach the store; otherwise the many rows that
    // expect 0 could pass for the wrong reason.
    ASSERT_EQ(store_->GetValue("m_print_speed"), 255.0);

    ASSERT_EQ(std::size(kBlanks), AllGetters().size());
    for (size_t i = 0; i < AllGetters().size(); ++i) {
        const Getter& g = AllGetters()[i];
        // Catches a getter added or moved in AllGetters() without its row in kBlanks, before a
        // value is compared with the wrong row.
        ASSERT_EQ(g.name, kBlanks[i].getter);
        EXPECT_NEAR(g.read(*store_), kBlanks[i].expected, 1e-9) << g.name;
    }
}

TEST_F(ParamStore, EveryKeyTheGettersReadIsDefined)
{
    MessageSet set;
    _Message* msg = set.GetMessage(CParamStore::kSettingsMessage);
    ASSERT_NE(msg, nullptr);
    for (const std::string& key : StoreKeys())
        EXPECT_GE(set.GetCodec()->getIndex(msg, key), 0) << key;
}

}  // namespace
