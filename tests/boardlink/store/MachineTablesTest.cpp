// The machine table files: good, missing and malformed contents.
#include <gtest/gtest.h>

#include <cstdint>

#include "boardlink/store/MachineTables.h"
#include "common/FileIO.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// Checks the parsers of the machine tables on plain strings, and the functions that find and read
// the files through this fixture, which writes them into the test's program folder. The cases fix
// what comes out when a table is absent, short, malformed or out of range, since the readers then
// fall back to defaults or substitute numbers instead of reporting an error.
class MachineTables : public ProgramFolderTest {
protected:
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), int32_t(text.size())));
    }
};

using Numbers = std::vector<double>;

TEST(VsdTable, EntriesByNameAndByLine)
{
    const VsdTable t = ParseVsdTable(
        "fast 1 8 10 12 14\n"
        "short 1 2 3\n"
        "\n"
        "slow 2 4  6 8\n"
        "fast 9 9 9 9\r\n");
    ASSERT_EQ(t.byName.size(), 2u);
    // A name that occurs again appends its numbers; each of its lines keeps the list as it was then.
    EXPECT_EQ(t.byName.at("fast"), (Numbers{1, 8, 10, 12, 14, 9, 9, 9, 9}));
    // Keys are zero-based line positions. The short and the blank line use up 1 and 2, so slow is
    // found at 3 and the second fast at 4.
    EXPECT_EQ(t.byLine.at(0), (Numbers{1, 8, 10, 12, 14}));
    EXPECT_EQ(t.byLine.at(4), t.byName.at("fast"));
    // Two blanks give an empty field that reads as 0; short and blank lines count but hold nothing.
    EXPECT_EQ(t.byName.at("slow"), (Numbers{2, 4, 0, 6, 8}));
    EXPECT_EQ(t.byLine.count(1), 0u);
    EXPECT_EQ(t.byLine.count(2), 0u);
    EXPECT_EQ(t.byLine.at(3), (Numbers{2, 4, 0, 6, 8}));
    EXPECT_EQ(t.names, "fast;slow");
}

TEST(VsdTable, LinesOfFourFieldsOrFewerAreNoEntries)
{
    // The name counts as a field, so "a 1 2 3" has four and is dropped; "fast 9 9 9 9" above, with
    // five, is the shortest form accepted.
    const VsdTable t = ParseVsdTable("a 1 2 3\nb 1 2\n");
    EXPECT_TRUE(t.byName.empty());
    EXPECT_TRUE(t.byLine.empty());
    EXPECT_EQ(t.names, "");
    EXPECT_TRUE(ParseVsdTable("").byName.empty());
}

TEST(VsdTable, DefaultFileForTheMachine)
{
    // With 3 and the flag off the name is vsd_3g.txt even though the last argument is 6. With 2
    // the last argument decides: 5 gives the plain name, 8 the 6h_8h one.
    EXPECT_EQ(DefaultVsdFileName(3, false, 6), "vsd_3g.txt");
    EXPECT_EQ(DefaultVsdFileName(3, true, 4), "vsd.txt");
    EXPECT_EQ(DefaultVsdFileName(2, false, 5), "vsd.txt");
    EXPECT_EQ(DefaultVsdFileName(2, false, 8), "vsd_6h_8h.txt");
}

// The slots are loaded with before, the text is applied, and all eight are compared with after.
struct LightCase {
    const char* name;
    const char* text;
    bool v5;
    bool single;
    std::array<int32_t, 8> before;
    std::array<int32_t, 8> after;
};

TEST(LightIndex, SlotsFromTheFileOrTheDefaults)
{
    const std::array<int32_t, 8> zero{};
    const LightCase cases[] = {
        {"plain, three fields: defaults", "1;2;3", false, false, zero, {18, 19, 8, -1, 4, 4, 4, 4}},
        {"plain, four fields", "0;5;13;-1", false, false, zero, {4, 1, 17, -1, 4, 4, 4, 4}},
        {"plain, missing", "", false, false, zero, {18, 19, 8, -1, 4, 4, 4, 4}},
        {"single EEPROM, missing", "", false, true, zero, {0, 1, 2, 3, 4, 4, 4, 4}},
        {"single EEPROM, five fields", "1;2;3;4;5", false, true, zero, {0, 1, 2, 3, 4, 4, 4, 4}},
        {"V5, four numbers", "4;5;6;7", true, false, zero, {0, 1, 2, 3, -1, -1, -1, -1}},
        {"V5, seven numbers", "4;5;6;7;9;10;21", true, false, zero, {0, 1, 2, 3, -1, 9, 14, 25}},
        {"V5, short file keeps the idle slot", "4", true, false, {0, 0, 0, 0, 7, 0, 0, 0},
         {0, 1, 2, 3, 3, -1, -1, -1}},
        {"malformed numbers read as 0", "x;y;z;w", false, false, zero, {4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        LampSlots lamps;
        // The starting values matter, because slots the text does not fill are converted as well:
        // in the plain cases an untouched 0 ends as 4, and in the short V5 case the 7 in slot 4
        // ends as 3.
        for (int i = 0; i < 8; ++i) lamps.Set(i, c.before[size_t(i)]);
        ApplyLightIndex(lamps, c.text, c.v5, c.single);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(lamps.Get(i), c.after[size_t(i)]) << "slot " << i;
    }
}

TEST(LightIndex, ConversionSwapsTheNibbleOrder)
{
    // The cases follow the last decimal digit: 0 to 3 go up by 4, 4 to 7 go down by 4, and 8 and 9
    // stay. So 13 becomes 17 and 27 becomes 23, while -1 passes through unchanged.
    const std::pair<int32_t, int32_t> cases[] = {{4, 0}, {5, 1}, {13, 17}, {18, 18}, {19, 19}, {8, 8}, {-1, -1}, {0, 4},
                                                 {27, 23}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ConvertLightIndexValue(in), out) << in;
}

TEST_F(MachineTables, LightIndexFileByMachine)
{
    Write("light_index_v5.txt", "4;5;6;7\n");
    Write("light_index.txt", "10;11;12;13\n");
    // One object serves all three loads, so each must overwrite the last: slot 0 goes from 0 (4
    // converted) to 14 (10 converted) and back to 0.
    LampSlots lamps;
    LoadLightIndex(lamps, true, false);
    EXPECT_EQ(lamps.Get(0), 0);
    LoadLightIndex(lamps, false, false);
    EXPECT_EQ(lamps.Get(0), 14);
    EXPECT_EQ(lamps.Get(3), 17);
    LoadLightIndex(lamps, false, true);  // no single-EEPROM file
    EXPECT_EQ(lamps.Get(0), 0);
}

struct SocketCase {
    const char* name;
    const char* file;
    int heads;
    bool twoHead;
    std::vector<int> eeprom;
    std::vector<int32_t> expected;
};

TEST(DataSocketMap, FileThenEepromThenDefaults)
{
    // File and EEPROM entries count from 1 and the map from 0, so "2,1" gives 1, 0. With four
    // heads, 5 wraps round to 0. An unreadable field counts as 0 and so ends as -1. The map can be
    // longer than the number of heads: a one-entry file for two heads gives three entries.
    const SocketCase cases[] = {
        {"file for two heads", "2,1", 2, false, {}, {1, 0}},
        {"file larger than the heads wraps", "5,6,7,8", 4, false, {}, {0, 1, 2, 3}},
        {"four heads, blank EEPROM", "", 4, false, {255, 255, 255, 255}, {0, 2, 3, 1}},
        {"four heads from EEPROM", "", 4, false, {4, 3, 2, 1}, {3, 2, 1, 0}},
        {"EEPROM all zero", "", 3, false, {0, 0, 0}, {0, 1, 2}},
        {"EEPROM entry 0 after others", "", 2, false, {2, 0}, {1, 0}},
        {"two heads, two-head flag", "", 2, true, {255, 255}, {0, 1}},
        {"two heads, no flag", "", 2, false, {255, 255}, {1, 0}},
        {"short file, EEPROM appended", "2", 2, false, {1, 2}, {0, 0, 2}},
        {"malformed file reads as -1", "a,b", 2, false, {255, 255}, {-1, -1}},
    };
    for (const SocketCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Positions beyond the listed bytes read as 255, the value the blank EEPROM cases use.
        auto entry = [&](int i) { return i < int(c.eeprom.size()) ? c.eeprom[size_t(i)] : 255; };
        EXPECT_EQ(BuildDataSocketMap(c.file, c.heads, c.twoHead, entry), c.expected);
    }
    EXPECT_EQ(DataSocketMapFileName(4), "data_socket_map.txt");
    EXPECT_EQ(DataSocketMapFileName(8), "data_socket_map_8h.txt");
}

TEST_F(MachineTables, ColourIndexWarnLightAndYMove)
{
    // With no files written yet, the readers give an empty list, false and 0.
    EXPECT_TRUE(ReadColorIndex().empty());
    EXPECT_FALSE(ReadWarnLight());
    EXPECT_EQ(ReadYMoveValue(), 0);

    // Only the first line counts, so the 9 is ignored. Numbers drop by one, and the empty third
    // field reads as 0 and becomes -1.
    Write("color_index.txt", "4,3,,1\r\n9\n");
    Write("warn_light.txt", "1\n");
    Write("y_move.txt", "12.9");
    EXPECT_EQ(ReadColorIndex(), (std::vector<int32_t>{3, 2, -1, 0}));
    EXPECT_TRUE(ReadWarnLight());
    EXPECT_EQ(ReadYMoveValue(), 12);

    // Only the number 1 switches the light on; any other number or a word leaves it off.
    Write("warn_light.txt", "2");
    EXPECT_FALSE(ReadWarnLight());
    Write("warn_light.txt", "on");
    EXPECT_FALSE(ReadWarnLight());
    // The fraction is cut towards zero, giving -3 and not -4, and the text after the number is
    // ignored.
    Write("y_move.txt", "-3.7 mm");
    EXPECT_EQ(ReadYMoveValue(), -3);
}

TEST(MachineTableNumbers, HugeNumbersStayInRange)
{
    // Numbers are limited to the int32_t range before one is subtracted, and the lower limit stays
    // as it is because a further step down would overflow.
    EXPECT_EQ(ParseColorIndex("99999999999,-99999999999"), (std::vector<int32_t>{INT32_MAX - 1, INT32_MIN}));
    // Unlike the colour index, a move value out of range becomes 0 rather than the nearest limit.
    EXPECT_EQ(ParseYMoveValue("1e30"), 0);
    EXPECT_EQ(ParseYMoveValue("nan"), 0);
    // 4294967297 is 2^32 + 1, which would turn into 1, and so into "on", if it were cut to 32
    // bits.
    EXPECT_FALSE(ParseWarnLight("4294967297"));
    LampSlots lamps;
    // Four fields are given because three would select the defaults. The first is limited to
    // 2147483647, whose last digit 7 makes the conversion take off 4.
    ApplyLightIndex(lamps, "99999999999;1;2;3", false, false);
    EXPECT_EQ(lamps.Get(0), INT32_MAX - 4);
}

}  // namespace
