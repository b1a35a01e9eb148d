// The main window's message set.
#include <algorithm>

#include "tests/boardlink/support/StoreTestSupport.h"

namespace {

using MessageSetTest = ProgramFolderTest;

TEST_F(MessageSetTest, OneInstancePerDefinedMessage)
{
    MessageSet set;
    Decode* codec = set.GetCodec();
    ASSERT_NE(codec, nullptr);
    // Without this check an empty definition would let the loop below pass with nothing tested.
    ASSERT_GT(codec->get_Messagecount(), 0);
    for (int id = 0; id < codec->get_Messagecount(); ++id) {
        _Message* msg = set.GetMessage(codec->getMsgShowName(id));
        ASSERT_NE(msg, nullptr) << codec->getMsgShowName(id);
        EXPECT_EQ(msg->owner, codec);
    }
    EXPECT_NE(set.GetMessage("EEPROM设置"), nullptr);
    EXPECT_NE(set.GetMessage("板卡状态"), nullptr);
}

TEST_F(MessageSetTest, UnknownNameGivesNullAndLeavesTheMapAlone)
{
    MessageSet set;
    // The size is taken before the lookup because a map's indexing operator would insert a null
    // entry for an unknown name.
    const size_t before = set.GetMap()->size();
    EXPECT_EQ(set.GetMessage("没有"), nullptr);
    EXPECT_EQ(set.GetMap()->size(), before);
}

TEST_F(MessageSetTest, RegisterReplacesTheEntry)
{
    MessageSet set;
    _Message* live = set.NewMessage("板卡状态");
    ASSERT_NE(live, nullptr);
    // The new message must differ from the stored one first, or the check after Register would
    // hold even if Register did nothing.
    EXPECT_NE(live, set.GetMessage("板卡状态"));
    set.Register("板卡状态", live);
    EXPECT_EQ(set.GetMessage("板卡状态"), live);
}

TEST_F(MessageSetTest, NewMessageIsNotKept)
{
    MessageSet set;
    _Message* fresh = set.NewMessage("运动控制");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, set.GetMessage("运动控制"));
    // The whole map is searched, so a new message filed under some other name would be caught too.
    for (const auto& [name, msg] : *set.GetMap())
        EXPECT_NE(msg, fresh) << name;
}

TEST_F(MessageSetTest, OnlySettingsChangesAreTracked)
{
    MessageSet set;
    Decode* codec = set.GetCodec();
    // Both writes go through the same codec, so the empty list for the second message shows that
    // tracking depends on the message and not on setValue being called.
    codec->setValue(set.GetMessage("EEPROM设置"), "m_print_speed", 3);
    codec->setValue(set.GetMessage("板卡状态"), "InitStatus", 1);
    const auto changed = codec->Getparmnames("EEPROM设置");
    EXPECT_NE(std::find(changed.begin(), changed.end(), "m_print_speed"), changed.end());
    EXPECT_TRUE(codec->Getparmnames("板卡状态").empty());
}

TEST_F(MessageSetTest, LaterDefinitionOfAShowNameWins)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><servercfg><messages>"
        "<message name=\"a\" showname=\"same\" raw_size=\"8\"/>"
        "<message name=\"b\" showname=\"same\" raw_size=\"8\"/></messages></servercfg>";
    MessageSet set(Decode::FromText(xml, "a\nh\nb\nh\n"));
    ASSERT_NE(set.GetMessage("same"), nullptr);
    // The two definitions differ in name but share a show name, which is the map key, so b takes
    // the place of a and one entry remains.
    EXPECT_EQ(set.GetMessage("same")->msgdef->name, "b");
    EXPECT_EQ(set.GetMap()->size(), 1u);
}

}  // namespace
