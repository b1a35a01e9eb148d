// The start-up configuration read against boardsim programs on the far ends of veth pairs: three
// boards with seeded EEPROM images and head-board types, a board that fails its block reads, and
// boards that vanish in the middle of the read.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "VethNetwork.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/BuildPaths.h"

#ifdef BOARDSIM_PROGRAM

namespace {

using Clock = std::chrono::steady_clock;

// Runs the start-up read through a startuprig::Rig whose links go over veth adapters to separate
// boardsim processes, then checks what the read left behind. StartBoards builds the network,
// writes one EEPROM file per board, spawns the programs and connects the rig; a test then calls
// Read and compares the rig's images, board information, head layout, progress and day log with
// images_. Board number k is the common index into images_, pids_ and the rig's links. Read comes
// after StartBoards, since the rig does not exist before it.
class StartupVeth : public ProgramFolderTest {
protected:
    void SetUp() override {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
    }
    // The rig goes before the network because its links use the adapters that net_ provides. A
    // skipped test left SetUp before the base SetUp ran, so the base TearDown is left out as well;
    // the two resets then act on null pointers and do nothing.
    void TearDown() override {
        rig_.reset();
        net_.reset();
        if (!IsSkipped()) ProgramFolderTest::TearDown();
    }

    // Boards 0..n-1 with these head-board types, each on its own veth pair; extra options per board.
    void StartBoards(const std::vector<uint16_t>& types, double timeout,
                     const std::vector<std::vector<std::string>>& extra = {}) {
        const int n = int(types.size());
        net_ = std::make_unique<VethNetwork>(n);
        ASSERT_TRUE(net_->ok()) << net_->error();
        std::vector<std::string> pcs;
        for (int i = 0; i < n; ++i) {
            // The seed differs per board (200, 201, 202), so data stored under the wrong board
            // shows up as a mismatch. The image stays in images_ as the expected value for the
            // comparisons after the read.
            images_.push_back(startuprig::MakeImage(200 + uint32_t(i), i == 0, 14));
            const std::string file = Exe("board" + std::to_string(i) + ".bin");
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the file is complete before the board program that reads it is spawned.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(images_.back().data()), std::streamsize(images_.back().size()));
            std::vector<std::string> argv = {BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(i),
                                             "--board-byte", std::to_string(i), "--status-ms", "20",
                                             "--header-type", std::to_string(types[size_t(i)]), "--eeprom", file};
            // The list of extras may be shorter than the list of types. With three boards and two
            // entries, board 2 fails the size check and gets the standard options only.
            if (size_t(i) < extra.size()) argv.insert(argv.end(), extra[size_t(i)].begin(), extra[size_t(i)].end());
            pids_.push_back(net_->SpawnInBoardNamespace(argv));
            ASSERT_GT(pids_.back(), 0);
            pcs.push_back(net_->PcAdapter(i));
        }
        rig_ = std::make_unique<startuprig::Rig>(
            n, [&](BoardLinkSet& links) { links.SetBoardAdapters(pcs); }, timeout);
        ASSERT_TRUE(rig_->Connect(20));
    }

    // Reads the file anew on each call, so a copy taken before the read would lack the lines the
    // read adds.
    std::string DayLog() const { return ReadTextFile(GetDayLogPath()); }
    double Seconds(Clock::time_point since) const {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    std::unique_ptr<VethNetwork> net_;
    std::vector<pid_t> pids_;
    std::vector<std::vector<uint8_t>> images_;
    std::unique_ptr<startuprig::Rig> rig_;
};

TEST_F(StartupVeth, ThreeBoardsAreReadIntoSettingsBoardInformationAndHeadLayout) {
    StartBoards({0x1008, 0x1004, 0x18}, 5.0);
    rig_->Read();
    Decode* codec = rig_->messages->GetCodec();

    // Board images as the boards hold them; board 0 whole, the others in their first 1280 bytes.
    EXPECT_EQ(std::memcmp(rig_->eeprom->ParameterImage(0), images_[0].data(), 9728), 0);
    for (int k = 1; k < 3; ++k)
        EXPECT_EQ(std::memcmp(rig_->eeprom->ParameterImage(k), images_[size_t(k)].data(), 1280), 0) << k;
    for (int k = 0; k < 3; ++k) {
        _Message* info = rig_->config->GetBoardInfo(k);
        ASSERT_NE(info, nullptr);
        for (int i = 0; i < codec->getParmCount(info); ++i) {
            // Parameter start bytes count from 1 while rawbuf and the image count from 0: start
            // byte 1 is index 0.
            const int start = codec->getParmStartByte(info, i) - 1;
            for (int b = 0; b < codec->getParmByteCount(info, i); ++b)
                ASSERT_EQ(info->rawbuf[start + b], images_[size_t(k)][size_t(start + b)]) << k << " " << start + b;
        }
    }
    // First head of each board, as a running sum over the boards before it: board 0 takes 8 heads,
    // board 1 takes 4 and so starts at 8, and board 2 starts at 12 with the last 2 of the 14
    // heads.
    const int firsts[] = {0, 8, 12};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rig_->links->Board(k)->GetHeadOffset(), firsts[k]);
        EXPECT_EQ(rig_->links->Board(k)->GetCommonOffset(), 8);
        EXPECT_EQ(rig_->links->Board(k)->GetWaveHeadsPerBoard(), 14);
    }
    EXPECT_EQ(rig_->config->GetHeadTable().size(), 14u);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_GE(rig_->config->GetLowestProgress(), 0.0);
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
    EXPECT_EQ(rig_->state.ready.load(), 1);
    EXPECT_GE(rig_->writeQueue.GetEepromQueueSize(), 2u);  // at least the suction settings
    const std::string log = DayLog();
    for (const char* text : {"开始读取配置", "读取配置完成", "初始化界面完成", "CheckWaveMB", "SaveTotalWave"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

TEST_F(StartupVeth, ABoardFailingItsFirstBlockSkipsTheNextBoardForThatBlockOnly) {
    // Only board 1 gets the fault, and its count equals the attempts allowed per block, so the
    // retries run out on the first block and later blocks are answered properly.
    StartBoards({0x1008, 0x1004, 0x18}, 5.0, {{}, {"--wrong-start", "4:" + std::to_string(Cwinpcap::kMaxBlockReadAttempts)}});
    const auto start = Clock::now();
    rig_->Read();
    EXPECT_LT(Seconds(start), 60.0);
    const uint8_t* image1 = rig_->eeprom->ParameterImage(1);
    const uint8_t* image2 = rig_->eeprom->ParameterImage(2);
    // Board 2 has no fault of its own, yet its first 128 bytes keep the 0xFF fill too: after board
    // 1 fails, this block is not read from the board behind it.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(image1[i], 0xFF) << i;
        ASSERT_EQ(image2[i], 0xFF) << i;
    }
    // From the second block on both boards are complete again: 128 + 1152 = 1280 bytes, the same
    // range the test without faults compares for these boards.
    EXPECT_EQ(std::memcmp(image1 + 128, images_[1].data() + 128, 1152), 0);
    EXPECT_EQ(std::memcmp(image2 + 128, images_[2].data() + 128, 1152), 0);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
}

TEST_F(StartupVeth, BoardsVanishingDuringTheReadEndItInBoundedTime) {
    StartBoards({0x1008, 0x1004, 0x18}, 1.0);
    // Lets the cutting thread leave its loop if the read ends below 30 percent; without it the
    // join would wait forever.
    std::atomic<bool> done{false};
    std::thread cut([&] {
        while (!done && rig_->config->GetProgress() < 30.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // SIGSTOP freezes the programs without ending them, so their processes and adapters remain
        // and the boards merely fall silent in mid-read.
        for (pid_t pid : pids_) kill(pid, SIGSTOP);
    });
    const auto start = Clock::now();
    rig_->Read();
    done = true;
    cut.join();
    EXPECT_LT(Seconds(start), 60.0);
    EXPECT_EQ(rig_->state.ready.load(), 1);
    EXPECT_FALSE(rig_->config->IsConfigurationReading());
    EXPECT_LT(rig_->config->GetProgress(), 100.0);
    EXPECT_GE(rig_->config->GetLowestProgress(), 0.0);
    EXPECT_TRUE(rig_->config->IsStartupCheckRunning());  // never started
    // A complete read logs this line, as the three-board test expects, so its absence shows that
    // the read ended before that step.
    EXPECT_EQ(DayLog().find("初始化界面完成"), std::string::npos);
    // A stopped process acts on most signals only after it is continued, so the boards are resumed
    // before TearDown drops the network.
    for (pid_t pid : pids_) kill(pid, SIGCONT);
}

TEST_F(StartupVeth, ABoardThatNeverReportsItsHeadBoardVersionDoesNotHoldTheRead) {
    // Only board 0 gets the version 0; board 1 keeps the standard options. The read must still
    // reach 100 percent, with the VSD table left unloaded and the version logged as 0000.
    StartBoards({0x1008, 0x1004}, 5.0, {{"--header-version", "0"}});
    const auto start = Clock::now();
    rig_->Read();
    // The version waits of the VSD table and of the board information log, and the read itself.
    EXPECT_LT(Seconds(start), 2 * CParamStore::kHeadBoardVersionWaitSeconds + 20.0);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
    EXPECT_FALSE(rig_->config->IsVsdLoaded());
    EXPECT_NE(DayLog().find("头板版本:0000"), std::string::npos);
}

}  // namespace

#endif
