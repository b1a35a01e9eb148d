// The ink order rules: the run-time boxes' ids and places, the names they list, and the mapping
// between the stored ink sequence and the I3200 and 5113/5210 cartridge views.
#include <gtest/gtest.h>

#include "platform/os/TextCodec.h"
#include "settings/CenterControlBetween.h"
#include "settings/InkOrder.h"

namespace {

using namespace inkorder;
using platform::ui::UiRect;

std::vector<std::u16string> Names(std::initializer_list<const char*> names) {
    std::vector<std::u16string> out;
    for (const char* n : names) out.push_back(platform::Utf8ToUtf16(n));
    return out;
}

TEST(InkOrderTest, FourHeadsGiveTwoRowsOfChannelsAndOneRowOfSockets) {
    const Layout l = ComputeLayout(600, 1.0, {0, 30, 900, 400}, {2, 410, 902, 480}, 20, 4, 4, 4);
    ASSERT_EQ(l.channelCombos.size(), 16u);
    ASSERT_EQ(l.socketCombos.size(), 4u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(l.channelCombos[size_t(i)].id, i);
        EXPECT_EQ(l.channelLabels[size_t(i)].id, 16 + i);
    }
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(l.socketCombos[size_t(j)].id, 32 + j);
        EXPECT_EQ(l.socketLabels[size_t(j)].id, 36 + j);
    }
    // Eight channels (two heads) a row; the second row lies lower, the sockets below both.
    EXPECT_EQ(l.channelCombos[7].rect.top, l.channelCombos[0].rect.top);
    EXPECT_GT(l.channelCombos[8].rect.top, l.channelCombos[7].rect.top);
    EXPECT_LT(l.channelCombos[8].rect.left, l.channelCombos[7].rect.left);
    EXPECT_GE(l.socketCombos[0].rect.top, l.channelGroup.bottom);
    EXPECT_LE(l.channelCombos[15].rect.right, l.channelGroup.right);
    // The groups share the height left by the buttons, rows for rows.
    EXPECT_EQ(l.channelGroup.top, 36);
    EXPECT_EQ(l.channelGroup.Height(), (600 - 80) * 2 / 3 - 12);
    EXPECT_EQ(l.socketGroup.top, 36 + l.channelGroup.Height() + 5);
    EXPECT_EQ(l.socketGroup.Height(), (600 - 80) * 1 / 3 + 12);
}

TEST(InkOrderTest, ANoteRowIsOneChannelRowMoreBelowTheBoxes) {
    const Layout plain = ComputeLayout(600, 1.0, {0, 30, 900, 400}, {2, 410, 902, 480}, 20, 32, 32, 4);
    const Layout l = ComputeLayout(600, 1.0, {0, 30, 900, 400}, {2, 410, 902, 480}, 20, 32, 32, 4, true);
    ASSERT_EQ(l.channelCombos.size(), 128u);
    EXPECT_EQ(plain.note, UiRect{});
    // 17 channel rows and 4 socket rows share the height.
    EXPECT_EQ(l.channelGroup.Height(), (600 - 80) * 17 / 21 - 12);
    const int pitch = l.channelCombos[8].rect.top - l.channelCombos[0].rect.top;
    EXPECT_EQ(l.note.top, l.channelCombos[127].rect.top + pitch);
    EXPECT_EQ(l.note.Height(), 20);
    EXPECT_LE(l.note.bottom, l.channelGroup.bottom);
    EXPECT_EQ(l.note.right, l.channelCombos[7].rect.right);
    EXPECT_EQ(l.socketCombos.size(), 32u);
}

TEST(InkOrderTest, ChannelBoxesListTheirBlockOfFourNames) {
    const auto names = Names({"Y", "M", "C", "K", "Lc", "Lm", "Lk", "W"});
    for (int channel : {0, 3, 8, 11}) EXPECT_EQ(ChannelItems(names, channel), Names({"Y", "M", "C", "K"})) << channel;
    for (int channel : {4, 7, 12, 15}) EXPECT_EQ(ChannelItems(names, channel), Names({"Lc", "Lm", "Lk", "W"})) << channel;
    // Six names: the second block runs past the end and wraps.
    EXPECT_EQ(ChannelItems(Names({"Y", "M", "C", "K", "Lc", "Lm"}), 4), Names({"Lc", "Lm", "Y", "M"}));
    EXPECT_EQ(ChannelLabel(names, 5, 4), u"H2");
    EXPECT_EQ(ChannelLabel(names, 13, 8), u"Lm22");
}

TEST(InkOrderTest, StoredValuesOutsideTheFourColoursStandForTheChannelsPlace) {
    struct Case {
        double stored;
        int channel;
        int colour;
    };
    for (const Case& c : {Case{2, 5, 2}, Case{255, 5, 1}, Case{-1, 6, 2}, Case{4, 7, 3}, Case{-3, 4, 0}})
        EXPECT_EQ(StoredColour(c.stored, c.channel), c.colour) << c.stored << " " << c.channel;
}

TEST(InkOrderTest, CartridgeViewsShowTheStoredOrder) {
    const std::vector<int> ymck{0, 1, 2, 3};
    EXPECT_EQ(ComputeSlotOrder(ymck, kI3200View), (std::vector<int>{3, 2, 0, 1}));  // K C Y M
    EXPECT_EQ(ComputeSlotOrder(ymck, k5113View), (std::vector<int>{0, 1, 2, 3}));   // Y M C K
}

TEST(InkOrderTest, ResetSelectionsGiveTheViewsStoredOrder) {
    const std::vector<int> reset{0, 1, 2, 3, 0, 1, 2, 3};
    EXPECT_EQ(SequenceFromSlots(reset, kI3200View), (std::vector<int>{3, 2, 0, 1, 3, 2, 0, 1}));
    EXPECT_EQ(SequenceFromSlots(reset, k5113View), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(InkOrderTest, EveryPermutationGoesBackUnchangedThroughEachView) {
    std::vector<int> order{0, 1, 2, 3};
    do {
        for (View view : {kI3200View, k5113View})
            EXPECT_EQ(SequenceFromSlots(ComputeSlotOrder(order, view), view), order) << view;
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(InkOrderTest, ASlotNamedTwiceLetsTheLaterAssignmentWin) {
    // I3200, swapped back: {1, 1, 3, 2}; slots 2, 0, 1, 3 assign m[3]=1, m[1]=3, m[1]=2, m[2]=0.
    EXPECT_EQ(SequenceFromSlots({1, 1, 2, 3}, kI3200View), (std::vector<int>{1, 2, 0, 1}));
}

TEST(CenterControlBetweenTest, CentresInTheGapBetweenTheBottomsKeepingSizeAndLeft) {
    const UiRect moved = CenteredBetween({0, 300, 600, 400}, {0, 0, 600, 480}, {50, 10, 150, 34});
    EXPECT_EQ(moved, (UiRect{50, 428, 150, 452}));
}

}  // namespace
