// The parameter store's machine table files: the VSD table and its lookups, the data-socket map,
// the colour index, the warning light and the parameter setter.
#include <gtest/gtest.h>

#include <memory>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

// Writes table files into the program folder and settings into the board's message, then checks
// what the parameter store makes of them. Write creates a file, SetSetting stores a number through
// the codec, and Make builds a store connected to the same message set. The settings belong to the
// set and not to the store, so they may be changed before or after Make. Tests of the current VSD
// entry must also call LoadCurrentPrintSettings, since the store remembers that entry.
class StoreTables : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        set_ = std::make_unique<MessageSet>(LoadBoardDefinitions());
    }
    void TearDown() override
    {
        // The store goes first because it was given the map and the codec of the message set.
        store_.reset();
        set_.reset();
        ProgramFolderTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        // ASSERT needs a function returning void and leaves just this helper on failure; the
        // calling test goes on.
        ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), int32_t(text.size())));
    }
    CParamStore& Make()
    {
        store_ = std::make_unique<CParamStore>();
        store_->SetCodec(set_->GetMap(), set_->GetCodec());
        return *store_;
    }
    void SetSetting(const std::string& key, double value)
    {
        set_->GetCodec()->setValue(set_->GetMessage("EEPROM设置"), key, value);
    }

    std::unique_ptr<MessageSet> set_;
    std::unique_ptr<CParamStore> store_;
};

// Names are out of order, so file order and name order can be told apart. The double space in
// speed1 makes an empty field that keeps its place, and speed2 has one number more than the
// others.
const char* const kVsd =
    "speed3 3 30 31 32 33\n"
    "# comment line\n"
    "\n"
    "speed1 1 10 11  13\n"
    "speed2 2 20 21 22 23 99\n";

// The table is loaded although the call returns -1, so that result must not be taken as a failure.
// Entries are ordered by name, which puts speed2 at index 1.
TEST_F(StoreTables, VsdTableFromTheDefaultFile)
{
    Write("vsd.txt", kVsd);
    CParamStore& store = Make();
    EXPECT_EQ(store.LoadVsdTable(), -1);  // no user table
    EXPECT_EQ(store.GetVsdFilePath(), Exe("vsd.txt"));
    EXPECT_EQ(store.GetVsdValue("speed2"), 2.0);
    EXPECT_EQ(store.GetVsdValue("nothing"), -1.0);
    EXPECT_EQ(store.GetAuxText(), "speed1;speed2;speed3");
    EXPECT_EQ(store.GetVsdEntryCount(), 3);
    EXPECT_EQ(store.FindVsdIndex("speed2"), 1);
    // An unknown name gives the entry count, one past the last index, and not -1. Check against
    // the count before using the index.
    EXPECT_EQ(store.FindVsdIndex("nothing"), 3);
    EXPECT_EQ(store.GetVsdNameAt(2), "speed3");
    EXPECT_FALSE(store.GetVsdPathText().empty());
}

TEST_F(StoreTables, TheSettingsIndexCountsEntriesNotLines)
{
    Write("vsd.txt", kVsd);
    CParamStore& store = Make();
    store.LoadVsdTable();
    // Entry 1 is "speed1" on file line 3: blank and short lines do not shift it.
    SetSetting("m_print_vsd", 1);
    store.LoadCurrentPrintSettings("speed1");
    // 1.0 is the first number on the line of speed1; speed3 would give 3.0 and speed2 2.0.
    EXPECT_EQ(store.GetCurrentVsdValue(), 1.0);
}

// No table is loaded beforehand, so GetVsdName has to see to that itself. A setting past the end,
// such as 7, gives the last name and not an empty one.
TEST_F(StoreTables, VsdNameFollowsTheSettingAndStopsAtTheLast)
{
    Write("vsd.txt", kVsd);
    CParamStore& store = Make();
    const std::pair<double, const char*> cases[] = {{0, "speed1"}, {1, "speed2"}, {2, "speed3"}, {7, "speed3"}};
    for (const auto& [setting, name] : cases) {
        SetSetting("m_print_vsd", setting);
        EXPECT_EQ(store.GetVsdName(), name) << setting;
    }
}

// The speed level picks a number from the line of the current entry, and the result is that number
// times 1000. A 0 there gives the default of 8000.
TEST_F(StoreTables, CarriageSpeedOfTheCurrentEntry)
{
    Write("vsd.txt", kVsd);
    CParamStore& store = Make();
    store.LoadVsdTable();
    SetSetting("m_print_speed", 3);
    store.LoadCurrentPrintSettings("speed1");
    EXPECT_EQ(store.GetXPrintSpeedHz(), 13000.0);  // number 4 of speed1 (level 0 is number 1)
    // The entry is not loaded again: a new speed level takes effect at the next call. Level 1 is
    // number 2 of speed1, which is 11.
    SetSetting("m_print_speed", 1);
    EXPECT_EQ(store.GetXPrintSpeedHz(), 11000.0);
    SetSetting("m_print_speed", 2);
    EXPECT_EQ(store.GetXPrintSpeedHz(), 8000.0);   // the empty field reads as 0
    store.LoadCurrentPrintSettings("gone");
    EXPECT_EQ(store.GetXPrintSpeedHz(), 8000.0);
}

// Missing tables are a normal state: names are empty, the current value is 0 and the carriage
// speed has its default.
TEST_F(StoreTables, MissingOrEmptyVsdFiles)
{
    CParamStore& store = Make();
    EXPECT_EQ(store.LoadVsdTable(), -1);
    EXPECT_EQ(store.GetVsdEntryCount(), 0);
    EXPECT_EQ(store.GetVsdName(), "");
    EXPECT_EQ(store.GetCurrentVsdValue(), 0.0);
    EXPECT_EQ(store.GetXPrintSpeedHz(), 8000.0);
    // A file with no entry line.
    Write("vsd.txt", "a 1 2\n\n");
    // A name with two numbers is too short to be an entry, so the table stays empty, just as
    // without a file.
    EXPECT_EQ(store.LoadVsdTable(), -1);
    EXPECT_EQ(store.GetVsdEntryCount(), 0);
    EXPECT_EQ(store.GetAuxText(), "");
}

// The first line of a repeated name wins: x keeps 1 and not 9. The name is listed once but the
// count includes both lines, so the count can exceed the number of names.
TEST_F(StoreTables, DuplicateVsdNamesShareOneList)
{
    Write("vsd.txt", "x 1 2 3 4\ny 5 6 7 8\nx 9 9 9 9\n");
    CParamStore& store = Make();
    store.LoadVsdTable();
    EXPECT_EQ(store.GetVsdValue("x"), 1.0);
    EXPECT_EQ(store.GetAuxText(), "x;y");
    EXPECT_EQ(store.GetVsdEntryCount(), 3);
}

TEST_F(StoreTables, DataSocketMapColourIndexAndWarnLight)
{
    CParamStore& store = Make();
    EXPECT_TRUE(store.LoadColorIndex().empty());
    EXPECT_FALSE(store.GetWarnLight());
    Write("color_index.txt", "2,1,4,3");
    Write("warn_light.txt", "1");
    // The file counts colours from 1 and the result from 0, so 2,1,4,3 becomes 1,0,3,2. The same
    // store gave an empty list before the file existed, so the file is read again on each call.
    EXPECT_EQ(store.LoadColorIndex(), (std::vector<int32_t>{1, 0, 3, 2}));
    EXPECT_TRUE(store.GetWarnLight(10010));
    SetSetting("data_socket_map3", 7);
    EXPECT_EQ(store.GetDataSocketMapEntry(3), 7);
}

// Each call changes the setting at once and appends its key to the caller's list, which is not
// cleared, so several changes can be collected in order.
TEST_F(StoreTables, SetParamChangesTheSettingAndListsIt)
{
    CParamStore& store = Make();
    std::vector<std::string> changes;
    store.SetParam("pallet_height", 420, changes);
    store.SetParam("adjusted_two_way2", 3, changes);
    EXPECT_EQ(changes, (std::vector<std::string>{"pallet_height", "adjusted_two_way2"}));
    EXPECT_EQ(store.GetPalletHeight(), 420.0);
    EXPECT_EQ(store.GetTwoWayAdjust(2), 3.0);
}

// Every VSD entry the list offers (0-4) has its own grille spacing and bidirectional adjustment:
// at VSD 4 the heads printed without their grille offsets and the two-way adjustment was lost.
TEST_F(StoreTables, EachVsdSetHoldsItsGrilleSpacingAndTwoWayAdjustment)
{
    CParamStore& store = Make();
    // All sets are written before the first is read back. If two sets shared a place, the later
    // value would overwrite the earlier and show up below.
    for (int v = 0; v <= 4; ++v) {
        SCOPED_TRACE(v);
        const std::string n = std::to_string(v);
        // The key has the VSD number first and the position after it, so position 3 of VSD 4 ends
        // in 43. The getter takes them the other way round, position first.
        SetSetting("m_grille_spacel" + n + "3", 1.5 + v);
        SetSetting("m_grille_spacer" + n + "15", -2.25 - v);
        SetSetting("1m_grille_spacel" + n + "0", 0.75 + v);
        SetSetting("adjusted_two_way" + n, 2.5 + v);
        SetSetting("adjusted_two_way" + n + "2", -1.5 - v);
        SetSetting("1adjusted_two_way" + n + "3", 4.0 + v);
    }
    _Message* settings = set_->GetMessage("EEPROM设置");
    Decode* codec = set_->GetCodec();
    for (int v = 0; v <= 4; ++v) {
        SCOPED_TRACE(v);
        const std::string n = std::to_string(v);
        EXPECT_NEAR(store.GetGrilleSpaceLeft(3, v), 1.5 + v, 1e-9);
        EXPECT_NEAR(store.GetGrilleSpaceRight(15, v), -2.25 - v, 1e-9);
        // The keys with a leading 1, and the two-way keys with a second digit, are read back
        // through the codec, which checks that the message itself holds a separate value for each.
        EXPECT_NEAR(codec->getParmentValue(settings, "1m_grille_spacel" + n + "0"), 0.75 + v, 1e-9);
        EXPECT_EQ(store.GetTwoWayAdjust(v), 2.5 + v);
        EXPECT_EQ(codec->getParmentValue(settings, "adjusted_two_way" + n + "2"), -1.5 - v);
        EXPECT_EQ(codec->getParmentValue(settings, "1adjusted_two_way" + n + "3"), 4.0 + v);
    }
}

}  // namespace
