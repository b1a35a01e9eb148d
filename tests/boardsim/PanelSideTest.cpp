// The panel display on the wire and the simulated panel: display frames sent by the program's
// link and captured by the board byte for byte, the 16-byte cut of GBK texts, and timed key
// scripts that reach the link's key states through the status frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/PanelText.h"
#include "codec/Decode.h"
#include "common/TextConvert.h"
#include "platform/net/MemoryNetwork.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/PanelSide.h"

namespace {

using simlink::Eventually;

// Drives the panel in both directions between a Cwinpcap link and a BoardSim joined by a
// MemoryNetwork. Display text goes from SendPanelText into a frame that the PanelDisplayRecorder
// on the board keeps, both as raw bytes and as a readable line. Key presses go the other way: a
// KeyScript gives the key word for a moment, a KeyScriptPlayer plays it on the board, and status
// frames carry it to the link. Text padding, script parsing and option handling are tested without
// a network.
std::vector<uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(uint8_t(b));
    return out;
}

TEST(PadPanelText16, CutsBeforeACharacterThatDoesNotFitWhole)
{
    const std::string gbk = Utf8ToGbk("缺");
    // The rows below count on two bytes per character: eight copies fill the 16 bytes exactly, and
    // a ninth is dropped whole.
    ASSERT_EQ(gbk.size(), 2u);
    struct Case {
        std::string text;  // GBK
        std::string want;  // 16 bytes
    } cases[] = {
        {"Ready", "Ready           "},
        {"", std::string(16, ' ')},
        {"0123456789ABCDEF", "0123456789ABCDEF"},
        {"0123456789ABCDEFGH", "0123456789ABCDEF"},
        // The character would take bytes 16 and 17: left out, a blank in its place.
        {"0123456789ABCDE" + gbk, "0123456789ABCDE "},
        {"0123456789ABCD" + gbk + "x", "0123456789ABCD" + gbk},
        {gbk + gbk + gbk + gbk + gbk + gbk + gbk + gbk + gbk, gbk + gbk + gbk + gbk + gbk + gbk + gbk + gbk},
    };
    for (const auto& c : cases) {
        const auto out = PadPanelText16(c.text);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.want) << GbkToUtf8(c.text);
    }
}

class PanelOnTheWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Link and board each get a codec of their own, so neither side works on the other's
        // decoder.
        hostCodec_ = LoadBoardDefinitions();
        simCodec_ = LoadBoardDefinitions();
        ASSERT_TRUE(hostCodec_ && simCodec_);
        boardPort_ = net_.Attach("mem0");
        BoardSimConfig config;
        // Key states reach the link only with status frames, so the interval has to be short
        // against the scripted press, or the press could pass unseen between two frames.
        config.statusInterval = 0.01;
        board_ = std::make_unique<BoardSim>(*boardPort_, *simCodec_, config);
        // The recorder is attached before the board starts, so it is in place for the first
        // display frame.
        recorder_ = std::make_unique<PanelDisplayRecorder>(*board_, [this](const std::string& l) { log_.push_back(l); });
        board_->Start();
        simlink::ConnectLink(link_, net_, hostCodec_.get());
        ASSERT_TRUE(Eventually([this] { return link_.IsConnected() != 0; }));
    }
    void TearDown() override
    {
        // The order matters: first the link stops receiving, then the board stops, and only then
        // does the recorder go, since a running board could still hand it a frame.
        link_.StopReceiveThread();
        board_->Stop();
        recorder_.reset();
    }

    std::vector<uint8_t> SendAndCapture(uint16_t address, const std::string& text)
    {
        // The count is taken before sending, so the wait below ends on a new frame and not on one
        // left from an earlier call.
        const size_t before = recorder_->FrameCount();
        link_.SendPanelText(0, address, text);
        EXPECT_TRUE(Eventually([&] { return recorder_->FrameCount() > before; }));
        return recorder_->Frames().back().bytes;
    }

    // Members are destroyed in reverse order, so the network, the codecs and the port outlive the
    // board, which was built on references to the port and its codec.
    MemoryNetwork net_;
    std::unique_ptr<Decode> hostCodec_;
    std::unique_ptr<Decode> simCodec_;
    std::unique_ptr<RawPort> boardPort_;
    std::unique_ptr<BoardSim> board_;
    std::unique_ptr<PanelDisplayRecorder> recorder_;
    std::vector<std::string> log_;  // under the board's lock while it runs
    Cwinpcap link_;
};

TEST_F(PanelOnTheWire, ReadyGoesOutWithEachGroupOfFourReversed)
{
    const auto frame = SendAndCapture(0x90, "Ready");
    ASSERT_EQ(frame.size(), 88u);
    EXPECT_EQ(frame[12] & 0x0F, 0);  // length 88, big-endian (flag nibble aside)
    EXPECT_EQ(frame[13], 88);
    EXPECT_EQ(frame[14], 0);
    EXPECT_EQ(frame[15], 1);
    // Three big-endian 32-bit words: 0, 16 and the address 0x90 that was passed to SendPanelText.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 20, frame.begin() + 32),
              Bytes({0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x90}));
    // The padded text is cut into groups of four and each is reversed: "Read" goes out as "daeR",
    // and "y" with three blanks goes out with the "y" last.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 32, frame.begin() + 48),
              Bytes({'d', 'a', 'e', 'R', ' ', ' ', ' ', 'y', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 48, frame.begin() + 84), std::vector<uint8_t>(36, 0));
    EXPECT_EQ(recorder_->LineText(0x90), "Ready");
}

TEST_F(PanelOnTheWire, ChineseTextGoesOutAsGbk)
{
    const std::string gbk = Utf8ToGbk("缺纸!");
    ASSERT_EQ(gbk.size(), 5u);
    const auto frame = SendAndCapture(0x80, "缺纸!");
    const auto g = [&](int i) { return int(uint8_t(gbk[size_t(i)])); };
    // Five GBK bytes span two groups: bytes 0 to 3 are reversed in the first, and byte 4 moves to
    // the end of the second. The grouping ignores character boundaries.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 32, frame.begin() + 48),
              Bytes({g(3), g(2), g(1), g(0), ' ', ' ', ' ', g(4), ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(recorder_->LineText(0x80), "缺纸!");
}

TEST_F(PanelOnTheWire, ACharacterSplitAtByteSixteenIsLeftOut)
{
    // Fifteen ASCII bytes leave one free, too little for a two-byte character. The text ends
    // there: nothing after the cut moves up to fill the blank. The last group starts at 32 + 12 =
    // 44.
    const auto frame = SendAndCapture(0xA0, "0123456789ABCDE缺纸");
    EXPECT_EQ(frame[44], ' ');  // text byte 15 leads the last (reversed) group
    EXPECT_EQ(recorder_->LineText(0xA0), "0123456789ABCDE");
}

TEST_F(PanelOnTheWire, TheRecorderLogsALineOnlyWhenItChanges)
{
    SendAndCapture(0x80, "Ready");
    SendAndCapture(0x80, "Ready");
    SendAndCapture(0x80, "Print:37%");
    // The log is filled by the board's callback, so the board is stopped before the test reads it
    // without a lock.
    board_->Stop();
    EXPECT_EQ(log_, (std::vector<std::string>{"0x80: Ready", "0x80: Print:37%"}));
    // All three frames are counted, although the repeated "Ready" added no log line.
    EXPECT_EQ(recorder_->FrameCount(0x80), 3u);
}

TEST_F(PanelOnTheWire, AScriptedQualityPressAndReleaseReachesTheKeyStates)
{
    auto script = KeyScript::Parse("quality@0.05+0.2");
    ASSERT_TRUE(script);
    KeyScriptPlayer player(*board_, *script, SteadySimClock());
    player.Begin();
    bool pressedSeen = false;
    while (player.Step()) {
        // The pressed state is passing, so it is sampled on every round and remembered. State 1 is
        // seen while the key is held, and 2 after its release.
        pressedSeen = pressedSeen || link_.Keys().State(PanelKey::quality) == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(pressedSeen);
    // The player may finish before the status frame with the release has reached the link, hence
    // the wait.
    EXPECT_TRUE(Eventually([this] { return link_.Keys().State(PanelKey::quality) == 2; }));
}

TEST(KeyScript, ParsesTimesAndRefusesUnknownKeys)
{
    auto script = KeyScript::Parse("quality@0.5+0.2,down@1+0.3");
    ASSERT_TRUE(script);
    // The end is the latest release: "down" is pressed at 1 and held for 0.3, which gives 1.3.
    EXPECT_DOUBLE_EQ(script->End(), 1.3);
    EXPECT_EQ(script->WordAt(0.4), 0xFFFFFFFFu);
    // The word is active low: idle is all ones, and a held key clears its own bit. At 0.6
    // "quality", held from 0.5 to 0.7, clears bit 15.
    EXPECT_EQ(script->WordAt(0.6), ~(1u << 15));
    EXPECT_EQ(script->WordAt(1.1), ~(1u << 17));
    // The release moment no longer counts as pressed.
    EXPECT_EQ(script->WordAt(1.3), 0xFFFFFFFFu);
    EXPECT_FALSE(KeyScript::Parse("shift@0+1"));
    EXPECT_FALSE(KeyScript::Parse("menu@x+1"));
    // A press needs both a start and a hold time; there is no default hold.
    EXPECT_FALSE(KeyScript::Parse("menu@1"));
    EXPECT_FALSE(KeyScript::Parse("menu@-1+1"));
    ASSERT_TRUE(KeyScript::Parse(""));
    EXPECT_EQ(KeyScript::Parse("")->WordAt(0), 0xFFFFFFFFu);
}

}  // namespace

#include "tools/boardsim/BoardSimOptions.h"

namespace {

TEST(BoardSimPanelOptions, KeysTakeAScriptAndRefuseABadOne)
{
    BoardSimOptions options;
    std::string error;
    ASSERT_TRUE(ParseBoardSimOptions({"--adapter", "veth-b0", "--keys", "menu@1+0.2,down@2+0.1"}, options, error));
    EXPECT_EQ(options.keyScript, "menu@1+0.2,down@2+0.1");
    BoardSimOptions bad;
    EXPECT_FALSE(ParseBoardSimOptions({"--adapter", "veth-b0", "--keys", "menu@1"}, bad, error));
    EXPECT_NE(error.find("key script"), std::string::npos);
    BoardSimOptions file;
    ASSERT_TRUE(ParseBoardSimOptions({"--adapter", "veth-b0", "--keys-file", "/tmp/keys"}, file, error));
    EXPECT_EQ(file.keysFile, "/tmp/keys");
}

// A script handed over in a file is taken once (the file goes), a malformed one is refused and
// removed too, and no file is no script.
TEST(BoardSimPanelOptions, KeysFileIsTakenOnceAndRemoved)
{
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // string literal.
    char folder[] = "/tmp/boardsim-keys-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/keys";
    std::string error;
    EXPECT_FALSE(TakeKeyScriptFile(path, error));
    // An empty error sets a missing file apart from a malformed one, as both return no script.
    EXPECT_TRUE(error.empty());
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before it is read. The trailing newline must not spoil the script.
    std::ofstream(path) << "left@0+1.5\n";
    std::optional<KeyScript> script = TakeKeyScriptFile(path, error);
    ASSERT_TRUE(script) << error;
    EXPECT_NE(script->WordAt(1), 0xFFFFFFFFu);
    EXPECT_EQ(script->WordAt(1.5), 0xFFFFFFFFu);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(TakeKeyScriptFile(path, error));
    std::ofstream(path) << "left@1";
    EXPECT_FALSE(TakeKeyScriptFile(path, error));
    EXPECT_NE(error.find("key script"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(folder);
}

}  // namespace
