// The ink order page's fields on the real settings message and a simulated board: what the boxes
// show in each view, Reset in each view, the socket repairs, and an OK without an edit.
#include "settings/InkOrderFields.h"
#include "tests/settings/SetupPageFixture.h"

namespace setup_test {
namespace {

using namespace inkorder;

class InkOrderFieldsTest : public SetupPageTest {
protected:
    void SetUp() override {
        SetupPageTest::SetUp();
        base_.BindMessages(hostCodec_.get(), &map_);
        for (int i = 0; i < 16; ++i) Store(InkOrderFields::SequenceField(i), i % 4);
        for (int j = 0; j < 4; ++j) Store(InkOrderFields::SocketField(j), j + 1);
    }
    std::vector<double> StoredSequence() const {
        std::vector<double> out;
        for (int i = 0; i < 16; ++i) out.push_back(Stored(InkOrderFields::SequenceField(i)));
        return out;
    }
    static std::vector<double> Repeat(std::vector<double> head) {
        std::vector<double> out;
        for (int k = 0; k < 4; ++k) out.insert(out.end(), head.begin(), head.end());
        return out;
    }

    CMessageInfoBase base_;
    InkOrderFields fields_{base_, 4, 4, 4};
};

TEST_F(InkOrderFieldsTest, ResetStoresEachViewsOrder) {
    struct Case {
        View view;
        std::vector<double> head;
    };
    for (const Case& c : {Case{kPlainView, {0, 1, 2, 3}}, Case{kI3200View, {3, 2, 0, 1}}, Case{k5113View, {0, 1, 2, 3}}}) {
        for (int i = 0; i < 16; ++i) Store(InkOrderFields::SequenceField(i), 2);
        fields_.Save(c.view, InkOrderFields::ResetSelections(16), fields_.LoadSockets());
        EXPECT_EQ(StoredSequence(), Repeat(c.head)) << c.view;
    }
}

TEST_F(InkOrderFieldsTest, AChannelWithoutASelectionIsNeverWritten) {
    // Boxes without items select nothing (-1): what empty drop-downs hand to OK and Reset.
    const std::vector<int> none(16, -1);
    std::vector<int> oneHeadBlank = InkOrderFields::ResetSelections(16);
    for (int i = 4; i < 8; ++i) oneHeadBlank[size_t(i)] = -1;
    std::vector<int> oneBoxBlank = InkOrderFields::ResetSelections(16);
    oneBoxBlank[0] = -1;
    struct Case {
        const char* what;
        View view;
        std::vector<int> selections;
        std::vector<double> head2;  // what head 2 (channels 4..7) holds afterwards
    };
    const Case cases[] = {
        {"plain, nothing selected", kPlainView, none, {2, 3, 0, 1}},
        {"I3200, nothing selected", kI3200View, none, {2, 3, 0, 1}},
        {"5113, nothing selected", k5113View, none, {2, 3, 0, 1}},
        {"I3200, head 2 blank", kI3200View, oneHeadBlank, {2, 3, 0, 1}},
        {"5113, head 2 blank", k5113View, oneHeadBlank, {2, 3, 0, 1}},
        {"I3200, one box of head 1 blank", kI3200View, oneBoxBlank, {3, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 16; ++i) Store(InkOrderFields::SequenceField(i), (i + 2) % 4);
        fields_.Save(c.view, c.selections, fields_.LoadSockets());
        const std::vector<double> stored = StoredSequence();
        for (double v : stored) EXPECT_TRUE(v >= 0 && v <= 3) << v;
        EXPECT_EQ(std::vector<double>(stored.begin() + 4, stored.begin() + 8), c.head2);
    }
    // One blank box of a cartridge head: the channel that no slot names keeps its colour.
    EXPECT_EQ(Stored(InkOrderFields::SequenceField(0)), 2);
    EXPECT_EQ(Stored(InkOrderFields::SequenceField(3)), 1);
}

TEST_F(InkOrderFieldsTest, StoredYmckShowsKcymInTheI3200View) {
    const std::vector<int> shown = fields_.LoadChannels(kI3200View);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{3, 2, 0, 1}));
    EXPECT_EQ(fields_.LoadChannels(k5113View)[0], 0);
    // Shown and saved unchanged, the stored order stays.
    fields_.Save(kI3200View, shown, fields_.LoadSockets());
    EXPECT_EQ(StoredSequence(), Repeat({0, 1, 2, 3}));
}

TEST_F(InkOrderFieldsTest, BlankColoursAreRepairedInThePlainViewAndReadAsTheirPlaceInTheOthers) {
    Store(InkOrderFields::SequenceField(5), 255);  // a blank signed byte reads -1
    Store(InkOrderFields::SequenceField(6), 4);
    const std::vector<int> cartridge = fields_.LoadChannels(kI3200View);
    EXPECT_EQ(Stored(InkOrderFields::SequenceField(6)), 4) << "the cartridge views never repair";
    EXPECT_EQ(std::vector<int>(cartridge.begin() + 4, cartridge.begin() + 8), (std::vector<int>{3, 2, 0, 1}));
    const std::vector<int> plain = fields_.LoadChannels(kPlainView);
    EXPECT_EQ(plain[5], 1);
    EXPECT_EQ(plain[6], 0);
    EXPECT_EQ(Stored(InkOrderFields::SequenceField(6)), 0);
}

TEST_F(InkOrderFieldsTest, SocketBlankIsRepairedAndOneBeyondTheSocketsShowsNoSelectionUnchanged) {
    Store(InkOrderFields::SocketField(0), 255);
    Store(InkOrderFields::SocketField(1), 5);
    const std::vector<int> sockets = fields_.LoadSockets();
    EXPECT_EQ(sockets, (std::vector<int>{0, -1, 3, 4}));
    EXPECT_EQ(Stored(InkOrderFields::SocketField(0)), 0);
    EXPECT_EQ(Stored(InkOrderFields::SocketField(1)), 5);
    fields_.Save(kPlainView, fields_.LoadChannels(kPlainView), sockets);
    EXPECT_EQ(Stored(InkOrderFields::SocketField(1)), 5) << "no selection is never written";
}

TEST_F(InkOrderFieldsTest, PlainSaveWithoutAnEditChangesNoByteOnTheBoard) {
    SeedBoard();
    fields_.Save(kPlainView, fields_.LoadChannels(kPlainView), fields_.LoadSockets());
    EXPECT_TRUE(WriteRequest(base_).empty());
    EXPECT_TRUE(ChangedBoardBytes().empty());
}

TEST_F(InkOrderFieldsTest, CartridgeSaveRecordsEveryChannelButChangesNoByteWhenUnedited) {
    SeedBoard();
    // Without the shown selections (Reset) every head is written.
    fields_.Save(kI3200View, fields_.LoadChannels(kI3200View), fields_.LoadSockets());
    EXPECT_EQ(WriteRequest(base_).size(), 16u);
    EXPECT_TRUE(ChangedBoardBytes().empty());
}

TEST_F(InkOrderFieldsTest, CartridgeHeadsLeftAsShownKeepAnOrderTheirSlotsCannotShow) {
    // Heads 0 and 1 print one colour on every channel: the slots cannot reproduce that order.
    for (int i = 0; i < 8; ++i) Store(InkOrderFields::SequenceField(i), 0);
    const std::vector<int> shown = fields_.LoadChannels(kI3200View);
    std::vector<int> edited = shown;
    const int ymck[4] = {3, 2, 0, 1};  // head 1 given Y, M, C, K as the I3200 view shows them
    std::copy(ymck, ymck + 4, edited.begin() + 4);
    fields_.Save(kI3200View, edited, fields_.LoadSockets(), shown);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Stored(InkOrderFields::SequenceField(i)), 0) << i;
    for (int i = 4; i < 8; ++i) EXPECT_EQ(Stored(InkOrderFields::SequenceField(i)), i - 4) << i;
}

// The board memory holds the ink order and the socket of 32 heads: on nine boards of eight heads
// (and on eight-channel heads, 16 heads' ink order) nothing past them is read, shown or written.
TEST_F(InkOrderFieldsTest, HeadsBeyondTheBoardMemoryAreNeitherReadNorWritten) {
    struct Case {
        int channelsPerHead;
        View view;
        int storedHeads;
    };
    for (const Case& c : {Case{4, kPlainView, 32}, Case{4, kI3200View, 32}, Case{4, k5113View, 32},
                          Case{8, kPlainView, 16}}) {
        SCOPED_TRACE(std::to_string(c.channelsPerHead) + " channels, view " + std::to_string(c.view));
        for (int i = 0; i < 128; ++i) Store(InkOrderFields::SequenceField(i), 0);
        for (int j = 0; j < 32; ++j) Store(InkOrderFields::SocketField(j), j + 1);
        InkOrderFields nine(base_, 72, 72, c.channelsPerHead);
        EXPECT_EQ(nine.StoredHeads(), c.storedHeads);
        EXPECT_EQ(nine.ChannelCount(), 128);
        EXPECT_EQ(nine.SocketCount(), 32);
        EXPECT_EQ(nine.LoadChannels(c.view).size(), 128u);
        const std::vector<int> sockets = nine.LoadSockets();
        ASSERT_EQ(sockets.size(), 32u);
        EXPECT_EQ(sockets[3], 4) << "a socket is chosen among all 72 heads' sockets";
        base_.GetChangedNames(kEeprom);
        // Every box of the whole machine changed: only the stored fields take it.
        nine.Save(c.view, std::vector<int>(size_t(72 * c.channelsPerHead), 1), std::vector<int>(72, 72));
        const std::vector<std::string> written = base_.GetChangedNames(kEeprom);
        EXPECT_EQ(written.size(), 128u + 32u);
        for (const std::string& name : written) EXPECT_GE(hostCodec_->getIndex(settings_, name), 0) << name;
        EXPECT_EQ(Stored(InkOrderFields::SocketField(31)), 72);
    }
}

}  // namespace
}  // namespace setup_test
