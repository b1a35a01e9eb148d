// Firmware packages written into a simulated board's flash areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "common/FileIO.h"
#include "platform/os/Files.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/common/LangModeGuard.h"
#include "tests/updater/FakeUpgradeView.h"
#include "updater/FirmwarePackage.h"
#include "updater/FirmwareUpgrade.h"

namespace {

using simlink::Eventually;

// Builds a 64-byte header, zero but for the type in byte 0, followed by a patterned image. Each
// byte is 7 more than the last and wraps at 256: seed 1 gives 1, 8, 15 and so on, so swapped or
// shifted bytes show up in a comparison.
std::string Package(uint8_t type, size_t imageBytes, uint8_t seed = 1)
{
    std::string bytes(64, '\0');
    bytes[0] = char(type);
    for (size_t i = 0; i < imageBytes; ++i) bytes += char(uint8_t(seed + i * 7));
    return bytes;
}

// The defaults suit tests that care about the header type alone. The short status interval lets
// the link learn the board's values quickly.
BoardSimConfig Board(uint16_t headerType, uint8_t byte7 = 0x34, uint16_t motionVersion = 0x0102)
{
    BoardSimConfig c;
    c.statusInterval = 0.01;
    c.headerType = headerType;
    c.sourceByte7 = byte7;
    c.motionVersion = motionVersion;
    return c;
}

class FirmwareTest : public simlink::BoardSimLinkTest {
protected:
    // The upgrade takes a head-count tag ("4H") from anywhere in a package's path, so a random
    // program folder name holding one would refuse the packages here: such a folder is made anew.
    void SetUp() override
    {
        BoardSimLinkTest::SetUp();
        for (int made = 1; !HasFatalFailure() && CarriesHeadTag(Exe()); ++made) {
            ASSERT_LT(made, 100);
            // Just the program folder is made anew; the rest of the base fixture's set-up stays as
            // it is.
            ProgramFolderTest::TearDown();
            ProgramFolderTest::SetUp();
        }
    }
    static bool CarriesHeadTag(const std::string& path)
    {
        const FirmwareTarget area2 = MapFirmwareType(2, {});
        // A tag that fits one head count is refused for another, so several counts are tried: "4H"
        // in a path could pass for four heads but not for two.
        for (int heads : {2, 4, 8})
            if (!HeadTagsMatch(2, area2, path, heads)) return true;
        return false;
    }
    // An upgrade picks the flash area from values the board reports, so the wait holds until
    // header type, motion version and source byte have all arrived. The frames sent up to then are
    // dropped, and later frame counts hold the upgrade's own traffic.
    void Start(BoardSimConfig config)
    {
        StartBoard(config);
        link_.SendStartPrintMessage();
        ASSERT_TRUE(Eventually([&] {
            return link_.GetParamValue("头板信息", "HeaderType") == config.headerType &&
                   link_.GetParamValue("打印返回", "MotionVer") == config.motionVersion &&
                   (link_.GetReceivedSourceByte7() >> 24) == config.sourceByte7;
        }));
        TakeSent();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = Exe(name);
        // A function that returns a value cannot use ASSERT, so a failed write is noted and the
        // test goes on.
        EXPECT_TRUE(WriteBinaryFile(path, bytes.data(), int32_t(bytes.size())));
        return path;
    }
    // The file name defaults to the last part of the path: ".../4H/fw.dat" is selected as "fw.dat"
    // while job.path keeps the folder. The user id 42 is the one the companion file names and the
    // VSD folder in the tests rely on.
    void Run(const std::string& path, uint16_t headBoardVersion = 0x9100, const std::string& fileName = "")
    {
        FirmwareUpgradeJob job;
        job.board = &link_;
        job.path = path;
        job.selectedFileName = fileName.empty() ? path.substr(path.rfind('/') + 1) : fileName;
        job.headBoardVersion = headBoardVersion;
        job.userId = 42;
        UpgradeFirmware(view_, job, false);
    }
    // Command words of the firmware frames the PC sent (top byte not 0).
    std::vector<std::vector<uint8_t>> FlashFrames(const simlink::HeardFrames& heard) const
    {
        std::vector<std::vector<uint8_t>> out;
        // A flash command word has the opcode in its top byte and the address in the lower 24
        // bits, for example 11 << 24 | 256 = 0x0B000100. Other frames have 0 there and are passed
        // over.
        for (const auto& f : heard.frames)
            if ((NetPacketHeader::GetCommandWord(f.data()) >> 24) != 0) out.push_back(f);
        return out;
    }
    std::vector<int> LockCodes(const simlink::HeardFrames& heard) const
    {
        std::vector<int> codes;
        for (const auto& f : heard.LockFrames()) codes.push_back(LockFrame::GetCode(f.data()));
        return codes;
    }

    // The boxes a run showed, for a failure message when it set no status.
    std::string Boxes() const
    {
        std::string texts;
        for (const auto& box : view_.boxes) texts += box.second + "\n";
        return texts;
    }

    // The tests compare English texts, so the language is held for as long as the fixture lives.
    LangModeGuard english_{true};
    FakeUpgradeView view_;
};

// The type decides the area: opcodes and base address as the board sees them.
struct AreaCase {
    const char* label;
    uint16_t headerType;
    uint8_t byte7;
    uint8_t type;
    // Opcodes and base address expected on the wire. A start of 0 marks a package that must be
    // refused; write, read and base are then not looked at.
    uint32_t start, write, read, base;
    const char* status;  // "" when a box refuses
};

class FirmwareAreaTest : public FirmwareTest, public testing::WithParamInterface<AreaCase> {};

// Runs one package per board and type, and compares the frames sent with what ends up in the
// simulated flash. Refused packages must send neither flash nor lock frames, and the start button
// must come back in both cases.
TEST_P(FirmwareAreaTest, OpcodesBaseAndImage)
{
    const AreaCase& c = GetParam();
    Start(Board(c.headerType, c.byte7));
    // 600 image bytes make three blocks of 256, the last one holding 88 bytes and 168 of padding.
    const std::string image = Package(c.type, 600);
    Run(Write("fw.dat", image));
    const auto heard = TakeSent();
    const auto frames = FlashFrames(heard);
    ASSERT_FALSE(view_.events.empty());
    EXPECT_EQ(view_.events.back(), "enable");
    if (c.start == 0) {
        EXPECT_TRUE(frames.empty());
        EXPECT_TRUE(LockCodes(heard).empty());
        if (*c.status) {
            ASSERT_FALSE(view_.statuses.empty());
            EXPECT_EQ(view_.statuses.back(), c.status);
        } else {
            ASSERT_EQ(view_.boxes.size(), 1u);
            EXPECT_EQ(view_.boxes[0].second, "Upgrade package version does not match, upgrade failed!");
        }
        return;
    }
    ASSERT_FALSE(view_.statuses.empty());
    EXPECT_EQ(view_.statuses.back(), c.status);
    ASSERT_EQ(frames.size(), 7u);  // the start, then a write and a read for each of 3 blocks
    EXPECT_EQ(NetPacketHeader::GetCommandWord(frames[0].data()), c.start << 24 | c.base);
    // After the start frame, odd positions are writes and even ones the reads that verify them.
    // Frames 1 and 2 belong to block 0, 3 and 4 to block 1; frame 6 is the read of block 2 at base
    // + 512.
    for (size_t i = 1; i < frames.size(); ++i) {
        const uint32_t word = NetPacketHeader::GetCommandWord(frames[i].data());
        const uint32_t block = uint32_t((i - 1) / 2);
        EXPECT_EQ(word, ((i % 2 ? c.write : c.read) << 24) | (c.base + 256 * block)) << i;
    }
    std::vector<uint8_t> padded(image.begin() + 64, image.end());
    // The header is not flashed, and the image is filled with 0xFF up to the block border: 600
    // becomes 768.
    padded.resize(768, 0xFF);
    EXPECT_EQ(board_->Firmware().Area(c.start, c.base, 768), padded);
    EXPECT_EQ(LockCodes(heard), (std::vector<int>{85, 85, 85, 0, 0, 0}));
    EXPECT_EQ(view_.progress, 1.0);
}

// The same type can be accepted or refused depending on the board: raw 8 goes to 0x400000 with
// header type 0x1112 but is refused with 0x1008. The values after the type are start, write, read
// and base, in that order.
INSTANTIATE_TEST_SUITE_P(Types, FirmwareAreaTest,
                         testing::Values(AreaCase{"raw10", 0x1008, 0x34, 10, 12, 11, 13, 0, "upgrade success"},
                                         AreaCase{"raw8UpperBank", 0x1112, 0x34, 8, 8, 7, 9, 0x400000, "upgrade success"},
                                         AreaCase{"raw8LowerBank", 0x1008, 0x34, 8, 0, 0, 0, 0, ""},
                                         AreaCase{"raw0AddressKind1", 0x1008, 1, 0, 0, 0, 0, 0, "Upgrade package error"},
                                         AreaCase{"raw1AddressKind1", 0x1008, 1, 1, 5, 4, 6, 0, "upgrade success"}),
                         [](const testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.label); });

TEST_F(FirmwareTest, LastShortBlockIsPaddedAndEveryWordGoesOutReversed)
{
    Start(Board(0x1008));
    const std::string image = Package(10, 256 + 10, 3);
    Run(Write("fw.dat", image));
    ASSERT_FALSE(view_.statuses.empty()) << Boxes();
    ASSERT_EQ(view_.statuses.back(), "upgrade success");
    const auto frames = FlashFrames(TakeSent());
    std::vector<std::vector<uint8_t>> writes;
    // Write frames are told from reads by size: the data begins at byte 28 and takes 256, and the
    // frame has at least 4 bytes after it, so 288 or more.
    for (const auto& f : frames)
        if (f.size() >= 288) writes.push_back(f);
    ASSERT_EQ(writes.size(), 2u);
    std::vector<uint8_t> padded(image.begin() + 64, image.end());
    padded.resize(512, 0xFF);
    // Within each group of four the order is turned round: image byte 0 is sent at frame byte 31
    // and image byte 3 at 28. The check on the flash area below expects the file's own order
    // again.
    for (size_t b = 0; b < 2; ++b)
        for (size_t g = 0; g < 64; ++g)
            for (size_t k = 0; k < 4; ++k)
                ASSERT_EQ(writes[b][28 + 4 * g + 3 - k], padded[256 * b + 4 * g + k]) << b << " " << g << " " << k;
    // The second block has 10 image bytes, 3, 10, 17 up to 66, none of them 0xFF. That leaves 256
    // - 10 = 246 padding bytes.
    EXPECT_EQ(std::count(writes[1].begin() + 28, writes[1].begin() + 284, uint8_t(0xFF)), 246);
    EXPECT_EQ(board_->Firmware().Area(12, 0, 512), padded);
}

TEST_F(FirmwareTest, HeadCountTagsInThePath)
{
    Start(Board(8));  // two heads
    // The tag is in the folder and not in the file name, which shows that the whole path is
    // searched.
    ASSERT_TRUE(platform::MakeDirs(Exe("4H")));
    Run(Write("4H/fw.dat", Package(2, 300)));
    ASSERT_EQ(view_.boxes.size(), 1u);
    EXPECT_EQ(view_.boxes[0].second, "Upgrade package version does not match, upgrade failed!");
    EXPECT_TRUE(FlashFrames(TakeSent()).empty());
    EXPECT_NE(DayLog().find("Upgrade package version does not match, upgrade failed!"), std::string::npos);

    view_.Reset();
    // A "1H" tag does not refuse the package on this two-head board. The 300 bytes make two
    // blocks, hence 1 + 2 * 2 = 5 frames.
    Run(Write("fw_1H.dat", Package(2, 300)));
    ASSERT_FALSE(view_.statuses.empty()) << Boxes();
    EXPECT_EQ(view_.statuses.back(), "upgrade success");
    EXPECT_EQ(FlashFrames(TakeSent()).size(), 5u);
}

TEST_F(FirmwareTest, FirstBlockThatWillNotVerifyRestartsOnceInSlowMode)
{
    Start(Board(0x1112));  // upper flash bank
    // Enough failed reads to make the first run give up on its first block, yet few enough for the
    // slow run to succeed.
    board_->Firmware().FailNextReads(15);
    Run(Write("fw.dat", Package(8, 300)));
    ASSERT_FALSE(view_.statuses.empty()) << Boxes();
    EXPECT_EQ(view_.statuses.back(), "upgrade success");
    const auto heard = TakeSent();
    // Two runs, each with its own lock: the slow one relocks before the first.
    EXPECT_EQ(LockCodes(heard), (std::vector<int>{85, 85, 85, 85, 85, 85, 0, 0, 0, 0, 0, 0}));
    // Both starts name the same address: the slow run begins again at the first block and does not
    // carry on from where the other stopped.
    EXPECT_EQ(board_->Firmware().Starts(), (std::vector<uint32_t>{8u << 24 | 0x400000, 8u << 24 | 0x400000}));
    EXPECT_NE(DayLog().find("UpGrade  Slow"), std::string::npos);
    const std::string image = Package(8, 300);
    EXPECT_EQ(board_->Firmware().Area(8, 0x400000, 300)[0], uint8_t(image[64]));
}

TEST_F(FirmwareTest, BlockThatNeverVerifiesFailsWithTheValidationTexts)
{
    Start(Board(0x1008));  // no slow mode for this board
    // Far more failures than the upgrade has tries, so no read can verify.
    board_->Firmware().FailNextReads(1000);
    Run(Write("fw.dat", Package(10, 100)));
    ASSERT_FALSE(view_.statuses.empty()) << Boxes();
    EXPECT_EQ(view_.statuses.back(), "Data validation failure");
    ASSERT_EQ(view_.boxes.size(), 1u);
    EXPECT_EQ(view_.boxes[0].second, "Data validation fails, Don`t turn printer off! Upgrade again!");
    EXPECT_EQ(board_->Firmware().Starts().size(), 1u);
    EXPECT_EQ(LockCodes(TakeSent()), (std::vector<int>{85, 85, 85, 0, 0, 0}));
    // Each try writes the block again before reading it back, so the writes seen equal the number
    // of tries.
    EXPECT_EQ(board_->Firmware().WritesSeen(), kFirmwareTries);
}

// The "9100" in the package name is compared with the head board version 0x9100. When they match,
// copying the companion table is the whole job; when they differ, the table is still copied and
// the package is flashed too.
TEST_F(FirmwareTest, VsdCompanionOfTheBoardsVersionIsCopiedWithoutFlashing)
{
    struct Case {
        uint16_t headBoardVersion;
        bool flashed;
    };
    Start(Board(0x1008));
    for (const Case c : {Case{0x9100, false}, Case{0x9101, true}}) {
        SCOPED_TRACE(c.headBoardVersion);
        view_.Reset();
        // Removes the first case's copy, so the second case has to make its own.
        platform::RemoveTree(Exe("VSD"));
        const std::string path = Write("a_b_c_9100.dat", Package(2, 300));
        // The companion's name is the package's name with the user id added, and it lands in
        // VSD/42 under the version: 9100.txt.
        Write("a_b_c_9100_42.txt", "vsd table");
        Run(path, c.headBoardVersion);
        EXPECT_EQ(ReadTextFile(Exe("VSD/42/9100.txt")), "vsd table");
        ASSERT_FALSE(view_.statuses.empty());
        EXPECT_EQ(view_.statuses.back(), "upgrade success");
        EXPECT_EQ(FlashFrames(TakeSent()).empty(), !c.flashed);
    }
}

// Mended: these packages were flashed, reported as done or ran into the opcode byte; now they are
// refused before any frame, lock or VSD copy.
TEST_F(FirmwareTest, BrokenPackagesAreRefusedBeforeAnySideEffect)
{
    Start(Board(0x1118));  // head type 0x1118: raw 12 goes to 0x600000
    std::string nonZero = Package(2, 300);
    // Header bytes after the type must be zero; a single other value makes the package invalid.
    nonZero[17] = 1;
    // 0x600000 + 0xA00000 = 0x1000000, exactly the end of the 24-bit address range. The one byte
    // more would need an address that carries into the opcode byte.
    std::string tooFar = Package(12, 0xA00000 + 1);
    const std::pair<const char*, std::string> cases[] = {
        {"nonzero header", nonZero},
        {"header only", Package(2, 0)},
        {"shorter than a header", std::string(30, '\0')},
        {"past 24 bits", tooFar},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        view_.Reset();
        // The name carries the version that Run passes by default, and a companion lies beside it.
        // The VSD copy would therefore be due if the package were accepted, which gives the check
        // for its absence a meaning.
        const std::string path = Write("a_b_c_9100.dat", bytes);
        Write("a_b_c_9100_42.txt", "vsd table");
        Run(path);
        ASSERT_FALSE(view_.statuses.empty()) << Boxes();
        EXPECT_EQ(view_.statuses.back(), "Upgrade package error");
        EXPECT_FALSE(platform::IsFile(Exe("VSD/42/9100.txt")));
        const auto heard = TakeSent();
        EXPECT_TRUE(FlashFrames(heard).empty());
        EXPECT_TRUE(LockCodes(heard).empty());
        EXPECT_TRUE(board_->Firmware().Starts().empty());
    }
}

TEST_F(FirmwareTest, BoardFallingSilentMidwayEndsWithTheSendFailureTexts)
{
    Start(Board(0x1008));
    // A short send deadline lets the upgrade notice the silence soon and keeps the test quick.
    link_.SetSendDeadline(0.5);
    FaultPlan silentAtSecond;
    silentAtSecond.silentAtFirmwareWrite = 2;
    board_->SetFaults(silentAtSecond);
    // Six blocks, so the board stops answering with most of the image still to be sent.
    Run(Write("fw.dat", Package(10, 256 * 6)));
    // A repeated send can reach the board as a further write, so the count is a lower bound.
    EXPECT_GE(board_->Firmware().WritesSeen(), 2);
    ASSERT_FALSE(view_.statuses.empty());
    const std::string status = view_.statuses.back();
    // The silence may be noticed while sending the block or while reading it back, and each has
    // its own text. Either one is right.
    EXPECT_TRUE(status == "data sent failure" || status == "data read failure") << status;
    EXPECT_NE(status, "upgrade success");
    ASSERT_EQ(view_.boxes.size(), 1u);
    EXPECT_EQ(view_.boxes[0].first, "upgrade failure");
    ASSERT_FALSE(view_.events.empty());
    // The button must be usable again after a failure, or the user could not repeat the upgrade.
    EXPECT_EQ(view_.events.back(), "enable");
    EXPECT_NE(DayLog().find("Upgrade Data Sent Failure"), std::string::npos);
}

}  // namespace
