// The machine getters: ink drops per litre and price from board 0 or "config.ini", their writes to
// board 0's EEPROM, the dryer masks, the pass height, the pass-count text and the VSD name.
#include "operations/settings/MachineGetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/printjob/support/BoardDriveRig.h"

namespace {

using jobtest::BoardDriveRig;
using jobtest::Eventually;

// Two simulated boards are linked before each test. info_ is board 0's own copy of the board
// message, so a value set on it through the codec is what the getters find while the links are up.
class InkGetters : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        rig_ = std::make_unique<BoardDriveRig>(2);
        ASSERT_TRUE(rig_->Connect());
        codec_ = rig_->messages->GetCodec();
        info_ = rig_->links->Boards()[0]->GetMessage("板卡信息");
        ASSERT_NE(info_, nullptr);
    }
    InkCountSource Source() { return InkCountSource{*rig_->store, *codec_, info_}; }
    // The tests index the result by this order: big, middle and small drops per litre, then the
    // ink price.
    std::vector<double> All() {
        const InkCountSource s = Source();
        return {GetBigDropsPerLitre(s), GetMiddleDropsPerLitre(s), GetSmallDropsPerLitre(s), GetInkPrice(s)};
    }

    std::unique_ptr<BoardDriveRig> rig_;
    // Borrowed from rig_, like info_ below, so both pointers are valid only as long as the rig
    // lives.
    Decode* codec_ = nullptr;
    _Message* info_ = nullptr;
};

// The choice of source depends on the links of both boards, not just on board 0, whose message
// holds the values. The test goes through the three outcomes in turn: message values, the config
// number, and zero.
TEST_F(InkGetters, BoardZeroWhileAllAreLinkedElseTheConfigFile) {
    // One key is enough for the four getters: the price falls back to the same number as the drop
    // counts.
    const std::string ini = "[Config]\r\nYMCK_Ink_droplet_size=3.5\r\n";
    ASSERT_TRUE(platform::WriteFile(Exe("config.ini"), ini.data(), ini.size()));
    codec_->setValue(info_, "m_big_count_per_L", 5e9);
    codec_->setValue(info_, "m_middle_count_per_L", 7e9);
    codec_->setValue(info_, "m_small_count_per_L", 9e9);
    codec_->setValue(info_, "m_ink_price", 120);
    const std::vector<double> linked = All();
    EXPECT_FLOAT_EQ(float(linked[0]), 5e9f);  // a single-precision field
    EXPECT_FLOAT_EQ(float(linked[1]), 7e9f);
    // Single precision steps by 1024 at this size, so 9e9 is kept as 8999999488. Comparing as
    // float allows for that, while the price of 120 fits exactly and can be compared as it is.
    EXPECT_FLOAT_EQ(float(linked[2]), 9e9f);
    EXPECT_EQ(linked[3], 120);

    rig_->sims[1]->Stop();  // one board goes silent and its link drops
    // The drop is noticed some time after the board stops, so reading at once could still give the
    // message values.
    ASSERT_TRUE(Eventually([&] { return rig_->links->Boards()[1]->IsConnected() == 0; }));
    // Board 0 is not stopped and its message still holds 5e9, yet the getters now answer from the
    // file.
    EXPECT_EQ(All(), (std::vector<double>{3.5, 3.5, 3.5, 3.5}));
    ASSERT_TRUE(platform::RemoveFile(Exe("config.ini")));
    EXPECT_EQ(All(), (std::vector<double>{0, 0, 0, 0}));
}

// The five fields get different values, so a field written to another one's address shows up. The
// expected bytes are built here by hand and compared with the simulated EEPROM, not with the
// codec's own encoding.
TEST_F(InkGetters, TheWriteHandlersPutEachFieldsBytesIntoBoardZerosEeprom) {
    BoardEepromAccess access;
    access.SetBoards(rig_->links->Boards());
    access.SetCodec(codec_);
    access.SetSharedMessages(rig_->messages->GetMessage("运动控制"), codec_->create_msg_by_Name("连续读取"));
    // The handlers know only a message and a parameter name. This function ties them to the EEPROM
    // access, which must have its boards, codec and shared messages set before the first write.
    const WriteParameterFn write = [&](_Message* msg, const std::string& name) {
        return access.WriteParameter(msg, name);
    };
    codec_->setValue(info_, "m_big_count_per_L", 5e9);
    codec_->setValue(info_, "m_middle_count_per_L", 3.25e9);
    codec_->setValue(info_, "m_small_count_per_L", 2e9);
    codec_->setValue(info_, "m_ink_price", 88.5);
    // Four different bytes, so a wrong byte order cannot pass unnoticed.
    codec_->setValue(info_, "m_accountid", 0x12345678);
    WriteInkCountSettings(info_, write);
    WriteAccountId(info_, write);

    // Each field's bytes, big-endian as the board keeps them, at the field's EEPROM address.
    struct Field {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Takes the bits of the float and shifts them out from the top, which gives the same order on
    // any host. 88.5 has the bits 0x42B10000 and becomes 42 B1 00 00.
    const auto beFloat = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return std::vector<uint8_t>{uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    };
    const Field fields[] = {
        {"m_big_count_per_L", beFloat(5e9f)},
        {"m_middle_count_per_L", beFloat(3.25e9f)},
        {"m_small_count_per_L", beFloat(2e9f)},
        {"m_ink_price", beFloat(88.5f)},
        {"m_accountid", {0x12, 0x34, 0x56, 0x78}},
    };
    const BoardSim& board = *rig_->sims[0];
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const int index = codec_->getIndex(info_, f.name);
        // Stops at an unknown name before the index is used to work out an address.
        ASSERT_GE(index, 0);
        // Start bytes count from 1 and EEPROM addresses from 0, so start byte 1 is address 0.
        const uint32_t at = uint32_t(codec_->getParmStartByte(info_, index) - 1);
        for (size_t i = 0; i < f.bytes.size(); ++i) EXPECT_EQ(board.EepromByte(at + uint32_t(i)), f.bytes[i]) << i;
    }
    // The other board's EEPROM is not touched.
    const int index = codec_->getIndex(info_, "m_accountid");
    // The account id's high byte stands for the rest: 0x12 would be found here if the write had
    // gone to board 1 as well.
    EXPECT_NE(rig_->sims[1]->EepromByte(uint32_t(codec_->getParmStartByte(info_, index) - 1)), 0x12);
}

}  // namespace

namespace {

// No boards are needed here: Set changes the settings message, and the store reads the same
// messages through the codec it was given.
class SettingGetters : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        messages_ = std::make_unique<MessageSet>();
        store_ = std::make_unique<CParamStore>();
        store_->SetCodec(messages_->GetMap(), messages_->GetCodec());
    }
    void Set(const char* key, double value) {
        messages_->GetCodec()->setValue(messages_->GetMessage("EEPROM设置"), key, value);
    }
    std::unique_ptr<MessageSet> messages_;
    // Declared after messages_, so it is destroyed first, while the codec it points to still
    // exists.
    std::unique_ptr<CParamStore> store_;
};

// Level and air volume become one bit at the position of the value, cut to a whole number: 10
// gives 1 << 10 = 1024, and 3.9 gives 1 << 3 = 8. The value 11 gives bit 0, which is 1. The mode
// is a plain number instead: 1.7 is cut to 1, and 3 gives 0.
TEST_F(SettingGetters, DryerMasksAndMode) {
    struct Case {
        const char* key;
        double value;
        int expected;
    };
    const Case cases[] = {
        {"m_dry_level", 11, 1},    {"m_dry_level", 10, 1024}, {"m_dry_level", 3.9, 8},
        {"m_dry_air_volume", 11, 1}, {"m_dry_air_volume", 2, 4},
        {"m_dry_mode", 3, 0},      {"m_dry_mode", 2, 2},       {"m_dry_mode", 1.7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " " << c.value);
        Set(c.key, c.value);
        const std::string key = c.key;
        const int got = key == "m_dry_level"    ? GetDryLevelMask(*store_)
                        : key == "m_dry_mode" ? GetDryMode(*store_)
                                              : GetDryAirVolumeMask(*store_);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SettingGetters, PassHeightOfOneHeadGroup) {
    // The heights below hold for a single head group and at most one material, so the test stops
    // if the store's defaults differ.
    ASSERT_EQ(store_->GetGroupCount(), 1);
    ASSERT_LE(store_->GetMaterialCount(), 1u);
    EXPECT_EQ(GetPassHeight(*store_, 0), 400);   // 800 rows over 2 passes; row 400 is well inside its head
    // The pass count is the index plus 2: index 2 means 4 passes and 800 / 4 = 200, and index 3
    // below is shown as "5".
    EXPECT_EQ(GetPassHeight(*store_, 2), 200);
    EXPECT_EQ(GetPassHeight(*store_, 10), 150);  // 800 / 12 = 66 is raised to 150
    EXPECT_EQ(FormatPassCountText(*store_, 3), "5");
}

// The table has four entries, so the last valid index is 3 and the stored 99 is brought down to
// it. Index 1 shows that a valid number is used unchanged.
TEST_F(SettingGetters, PrintVsdNameBeyondTheTableIsTheLastEntry) {
    store_->StoreVsdEntries({{"A4", {1}}, {"B6", {2}}, {"C8", {3}}, {"D12", {4}}});
    Set("m_print_vsd", 99);
    EXPECT_EQ(GetPrintVsdName(*store_), store_->GetVsdNameAt(3));
    // Two empty names would also be equal, so the comparison above needs this check to mean
    // anything.
    EXPECT_FALSE(GetPrintVsdName(*store_).empty());
    Set("m_print_vsd", 1);
    EXPECT_EQ(GetPrintVsdName(*store_), store_->GetVsdNameAt(1));
}

TEST(SelectedJob, PrintingOnlyWhenTheSelectedJobIsTheOneThatPrints) {
    EXPECT_TRUE(IsSelectedJobPrinting(true, 2, 2));
    EXPECT_FALSE(IsSelectedJobPrinting(true, 1, 2));
    EXPECT_FALSE(IsSelectedJobPrinting(false, 2, 2));
    // Equal numbers are not enough: -1 on both sides selects no job, and the answer is false even
    // while printing.
    EXPECT_FALSE(IsSelectedJobPrinting(true, -1, -1));
}

}  // namespace
