// Automatic defaults of blank settings on the board definitions' "EEPROM设置", and the change path
// that queues them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

// Checks how settings that read as erased EEPROM get usable values. The fixture fills the settings
// image with 0xFF, decodes it through SettingsWriteBack and reads the results through CParamStore;
// both work on the same settings message and codec, and changed bytes land in one shared write
// queue. Tests either run ApplyAutoDefaults, which applies the defaults and queues them, or call
// the store's separate passes to see which keys each one reports. An image is decoded and the
// codec's change list emptied before a pass runs, so that what follows comes from the pass.
const std::map<std::string, double> kCleanDefaults = {
    {"m_auto_clean_pass_span", 0}, {"m_auto_spay_span", 1},    {"m_auto_spay_count", 0},
    {"m_auto_spay_frequency", 0},  {"m_auto_spay_time", 0},    {"m_auto_spay_mo_n", 0},
    {"m_auto_clean", 0},           {"m_auto_before_clean", 0}, {"m_auto_print_clean", 0},
    {"m_auto_spay", 0},            {"m_auto_clean_mode", 0}};
// Four of these values are not zero (10, 5, 5 and 1), so a pass that merely zeroed blank fields
// would fail here.
const std::map<std::string, double> kWetDefaults = {
    {"auto_wet_spray_span", 10},   {"auto_wet_spray_strength", 5}, {"auto_wet_ink_suck_span", 5},
    {"auto_wet_ink_suck_time", 1}, {"auto_wet_spray_mn", 0},       {"auto_wet_spray_frequency", 0},
    {"auto_wet_type", 0},          {"m_auto_wet_suck_before", 0}};

// The set and head digits follow the side without a separator: side "l", set 0, head 1 gives
// "m_grille_spacel01".
std::string GrilleKey(const char* side, int set, int head)
{
    return std::string("m_grille_space") + side + std::to_string(set) + std::to_string(head);
}

class AutoDefaults : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        auto codec = LoadBoardDefinitions();
        ASSERT_NE(codec, nullptr);
        // The message set takes over the codec, so the local pointer is empty from here on and
        // later users borrow the codec through Codec().
        set_ = std::make_unique<MessageSet>(std::move(codec));
        store_ = std::make_unique<CParamStore>();
        store_->SetCodec(set_->GetMap(), Codec());
        settings_ = set_->GetMessage(CParamStore::kSettingsMessage);
        ASSERT_NE(settings_, nullptr);
        writeBack_ = std::make_unique<SettingsWriteBack>(Codec(), queue_);
        writeBack_->SetSettingsMessage(settings_);
    }
    Decode* Codec() { return set_->GetCodec(); }
    // Every byte of the settings image 0xFF, decoded: a board that was never written.
    void ReadBlankBoard()
    {
        // Filling the raw bytes is not enough, because the getters read decoded values; the decode
        // below turns one-byte fields into 255 and two-byte fields into 65535.
        std::memset(settings_->rawbuf, 0xFF, sizeof settings_->rawbuf);
        // With false the decode leaves no backup file in ConfigTemp.
        writeBack_->DecodeEepromSettings(false, *store_);
        // Called for its side effect: taking the list of changed names empties it.
        Codec()->Getparmnames(CParamStore::kSettingsMessage);  // decoding changes nothing to write
    }
    double Value(const std::string& key) { return store_->GetValue(key); }
    // The queued addresses, and those of one key.
    std::set<int32_t> Queued()
    {
        std::set<int32_t> out;
        // The board index is dropped here, so a match says that the address waits for some board,
        // not for which one.
        for (const auto& r : queue_.Snapshot()) out.insert(r.address);
        return out;
    }
    std::set<int32_t> Addresses(const std::string& key)
    {
        const int index = Codec()->getIndex(settings_, key);
        EXPECT_GE(index, 0) << key;
        std::set<int32_t> out;
        // The codec counts start bytes from one, while the queue and rawbuf count from zero. A
        // start byte of 101 with two bytes gives addresses 100 and 101.
        const int start = Codec()->getParmStartByte(settings_, index) - 1;
        // The codec reports fields wider than eight bytes with a count of 0, which would give an
        // empty set here and let a caller's loop check nothing. Use this helper for narrower
        // fields.
        for (int i = 0; i < Codec()->getParmByteCount(settings_, index); ++i) out.insert(start + i);
        return out;
    }

    // Members are destroyed in reverse order, so the write-back goes first and the message set,
    // which owns the codec that the others point to, goes last.
    std::unique_ptr<MessageSet> set_;
    std::unique_ptr<CParamStore> store_;
    // Borrowed from the message set, so it must not be deleted here.
    _Message* settings_ = nullptr;
    EepromWriteQueue queue_;
    std::unique_ptr<SettingsWriteBack> writeBack_;
};

TEST_F(AutoDefaults, ABlankBoardGetsTheDefaultsOfBothTablesAllQueued)
{
    ReadBlankBoard();
    // The number of entries decides how many grille sets are checked: two entries cover sets 0 and
    // 1 and leave set 2 alone.
    store_->StoreVsdEntries({{"A", {1}}, {"B", {2}}});
    // Makes sure the fields really start out blank, a two-byte one at 65535 and a one-byte one at
    // 255; otherwise the checks after the pass could hold without any default being applied.
    ASSERT_EQ(Value("m_auto_clean_pass_span"), 65535.0);
    ASSERT_EQ(Value("auto_wet_type"), 255.0);
    writeBack_->ApplyAutoDefaults(*store_);
    const std::set<int32_t> queued = Queued();
    for (const auto* table : {&kCleanDefaults, &kWetDefaults}) {
        for (const auto& [key, value] : *table) {
            EXPECT_EQ(Value(key), value) << key;
            for (int32_t a : Addresses(key)) EXPECT_TRUE(queued.count(a)) << key << " byte " << a;
        }
    }
    // Blank grille spacings read far beyond 1000 mm and are cleared for both sets.
    const int heads = store_->GetModelHeadCount();
    // The bound matches the two VSD entries stored above, so change both together.
    for (int s = 0; s < 2; ++s) {
        for (int h = 0; h < heads; ++h) {
            for (const char* side : {"l", "r"}) {
                EXPECT_EQ(Value(GrilleKey(side, s, h)), 0.0) << GrilleKey(side, s, h);
                for (int32_t a : Addresses(GrilleKey(side, s, h))) EXPECT_TRUE(queued.count(a));
            }
        }
    }
    // No set 2 in the table: left as read.
    EXPECT_NE(Value(GrilleKey("l", 2, 0)), 0.0);
    // The queued bytes are the encoded defaults.
    for (const auto& r : queue_.Snapshot()) EXPECT_EQ(r.value, settings_->rawbuf[r.address]) << r.address;
}

// Both tables are first filled with 3, a value that does not count as blank, and each case then
// lays its own values over them. A reported key can therefore only come from the case's own
// settings. The two passes are called directly because their returned key lists are part of the
// check.
TEST_F(AutoDefaults, ValuesBesideTheBlankOnesAreKept)
{
    struct Case {
        std::string name;
        std::map<std::string, double> settings;
        std::map<std::string, double> expected;
        std::vector<std::string> changes;  // keys each default pass reports
    };
    // The first two cases sit just beside a blank test. 65534 differs from the blank 65535 by one,
    // so the whole clean group stays, including the span of 7. Wet type 6 is not 255, so its group
    // stays as well. In the third case the type is valid and only the 255 in
    // m_auto_wet_suck_before is replaced, which shows that this field is judged apart from the
    // type.
    const std::vector<Case> cases = {
        {"clean span 0xFFFE is not blank", {{"m_auto_clean_pass_span", 65534}, {"m_auto_spay_span", 7}},
         {{"m_auto_clean_pass_span", 65534}, {"m_auto_spay_span", 7}}, {}},
        {"wet type 6 is not blank", {{"auto_wet_type", 6}, {"auto_wet_spray_span", 3}, {"m_auto_wet_suck_before", 2}},
         {{"auto_wet_type", 6}, {"auto_wet_spray_span", 3}, {"m_auto_wet_suck_before", 2}}, {}},
        {"suck-before blank alone is cleared", {{"auto_wet_type", 1}, {"m_auto_wet_suck_before", 255}},
         {{"auto_wet_type", 1}, {"m_auto_wet_suck_before", 0}}, {"m_auto_wet_suck_before"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadBlankBoard();
        // Everything else of both tables set to a value that is not blank.
        for (const auto& [key, value] : kCleanDefaults) Codec()->setValue(settings_, key, 3);
        for (const auto& [key, value] : kWetDefaults) Codec()->setValue(settings_, key, 3);
        for (const auto& [key, value] : c.settings) Codec()->setValue(settings_, key, value);
        // The setValue calls above put their names on the change list; taking it here leaves the
        // list empty for the passes.
        Codec()->Getparmnames(CParamStore::kSettingsMessage);
        // The clean keys come first and the wet keys are appended, and the comparison below
        // depends on that order.
        std::vector<std::string> changes = store_->DefaultAutoCleanSettings();
        const std::vector<std::string> wet = store_->DefaultAutoWetSettings();
        changes.insert(changes.end(), wet.begin(), wet.end());
        EXPECT_EQ(changes, c.changes);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(Value(key), value) << key;
        // A stored type above 5 reads as 0 through the getter although the stored value stays.
        // With type 6, Value gives 6 and GetAutoWetType gives 0; with type 1 both give 1; in the
        // first case, which sets no type, both give the 3 from the fill.
        EXPECT_EQ(store_->GetAutoWetType(), c.settings.count("auto_wet_type") && c.settings.at("auto_wet_type") > 5 ? 0 : Value("auto_wet_type"));
    }
}

TEST_F(AutoDefaults, GrilleSpacingBeyondAThousandMillimetresIsCleared)
{
    struct Case {
        double value;
        double after;
    };
    // The limit itself is allowed on both sides: -1000 and 1000 stay, while -1000.5 and 1000.1
    // become 0. An ordinary 12.3 passes through unchanged.
    const std::vector<Case> cases = {{-1000.5, 0}, {-1000, -1000}, {1000, 1000}, {1000.1, 0}, {12.3, 12.3}};
    ReadBlankBoard();
    // One entry makes set 0 the set that is checked, and both keys used below belong to it.
    store_->StoreVsdEntries({{"only", {1}}});
    for (const Case& c : cases) {
        // The two keys differ in side and in head, so a pass that handled one side or stopped
        // after the first head would be noticed.
        Codec()->setValue(settings_, GrilleKey("l", 0, 1), c.value);
        Codec()->setValue(settings_, GrilleKey("r", 0, 0), c.value);
        std::vector<std::string> changes;
        store_->ClearBadGrilleSpacing(changes);
        // The value has gone through the codec, and 12.3 has no exact binary form, so a tiny
        // rounding difference is accepted.
        EXPECT_NEAR(Value(GrilleKey("l", 0, 1)), c.after, 1e-9) << c.value;
        EXPECT_NEAR(Value(GrilleKey("r", 0, 0)), c.after, 1e-9) << c.value;
    }
}

TEST_F(AutoDefaults, WithoutVsdEntriesNoGrilleSpacingChanges)
{
    // No StoreVsdEntries call follows, which leaves the pass without any set to go through.
    ReadBlankBoard();
    std::vector<std::string> changes;
    store_->ClearBadGrilleSpacing(changes);
    EXPECT_TRUE(changes.empty());
    // The spacing is still beyond the limit, so it was left alone for want of entries and not
    // because its value was acceptable.
    EXPECT_GT(std::fabs(Value(GrilleKey("l", 0, 0))), 1000.0);
}

TEST_F(AutoDefaults, DecodingTheReadSettingsKeepsABackupAndGivesTheTerminalPosition)
{
    // What the boards sent lands in the raw buffer; the decode makes it the message's values.
    Codec()->setValue(settings_, "m_speed_y", 4321);
    // Encodes 4321 into the raw buffer, standing in for bytes received from a board. The next line
    // sets the decoded value to 1, so reading 4321 afterwards proves that the decode took it from
    // the raw bytes.
    Codec()->recode_msg(settings_, settings_->rawbuf);
    Codec()->setValue(settings_, "m_speed_y", 1);
    const double terminal = writeBack_->DecodeEepromSettings(true, *store_);
    EXPECT_EQ(Value("m_speed_y"), 4321);
    // The decode returns the terminal position, and it must agree with what the store computes
    // from the same settings.
    EXPECT_EQ(terminal, store_->GetTerminalPositionMm());
    std::vector<platform::DirEntry> backups;
    ASSERT_TRUE(platform::ListDir(Exe("ConfigTemp"), backups));
    ASSERT_EQ(backups.size(), 1u);
    // The name carries the current time, so its length is compared and not its text.
    EXPECT_EQ(backups[0].name.size(), std::string("_2025-11-04-09-05-03-007.bin").size()) << backups[0].name;
    // The count below stays at 1, which shows that a decode with false adds no second backup.
    writeBack_->DecodeEepromSettings(false, *store_);
    backups.clear();
    ASSERT_TRUE(platform::ListDir(Exe("ConfigTemp"), backups));
    EXPECT_EQ(backups.size(), 1u);
}

TEST_F(AutoDefaults, PaperAndColourStripOptions)
{
    // A blank 255 reads as 0, while 0, 1 and 2 come back as stored.
    const std::vector<std::pair<double, double>> lack = {{255, 0}, {0, 0}, {1, 1}, {2, 2}};
    for (const auto& [stored, read] : lack) {
        Codec()->setValue(settings_, "y_lack_paper", stored);
        EXPECT_EQ(store_->GetYLackPaper(), read) << stored;
    }
    // The stored 1 switches the option on; a blank 255 counts as off, not as a nonzero yes.
    const std::vector<std::pair<double, bool>> strip = {{1, true}, {0, false}, {255, false}};
    for (const auto& [stored, on] : strip) {
        Codec()->setValue(settings_, "color_strip_not_overlap", stored);
        EXPECT_EQ(store_->IsColorStripNotOverlap(), on) << stored;
    }
}

}  // namespace
