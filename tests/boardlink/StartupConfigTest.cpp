// The start-up configuration read against simulated boards in process: images, board information,
// head layout, progress, flags and the failure paths.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "boardlink/Cwinpcap.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

using Clock = std::chrono::steady_clock;
using startuprig::MakeImage;
using startuprig::Rig;

// Checks the start-up read end to end: StartBoards seeds and starts a row of simulators on one
// in-memory segment and connects the rig, a read fills the parameter images, and the tests compare
// these, the flags and the day log with what was seeded. Failure paths come from faults or stops
// applied after connecting. A board's codec, port and simulator are kept together because the
// simulator is built on the other two; declared last, it is destroyed first.
struct SimBoard {
    std::unique_ptr<Decode> codec;
    std::unique_ptr<RawPort> port;
    std::unique_ptr<BoardSim> sim;
};

class StartupRead : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
    }
    void TearDown() override {
        // The rig goes first, while the boards still run, so its links are gone before the
        // simulators and their ports.
        rig_.reset();
        // A test may have stopped its boards already, so Stop has to bear a second call.
        for (auto& b : boards_) b.sim->Stop();
        boards_.clear();
        ProgramFolderTest::TearDown();
    }

    // Boards 0..n-1 with the head-board types given, on one in-memory segment.
    void StartBoards(const std::vector<uint16_t>& headerTypes, double timeout = 5.0,
                     uint16_t headerVersion = 0x9100) {
        const int n = int(headerTypes.size());
        for (int i = 0; i < n; ++i) {
            SimBoard b;
            b.codec = LoadBoardDefinitions();
            b.port = net_.Attach("mem0");
            BoardSimConfig config;
            config.boardByte = uint8_t(i);
            config.statusInterval = 0.01;
            config.headerType = headerTypes[size_t(i)];
            config.headerVersion = headerVersion;
            config.pulseWidth = i == 0 ? 30 : 60;  // later boards keep their waveforms in flash
            b.sim = std::make_unique<BoardSim>(*b.port, *b.codec, config);
            // The first argument differs by board (100, 101 and 102 for three boards), and images_
            // keeps every image under its board's index for the later comparisons.
            images_.push_back(MakeImage(100 + uint32_t(i), i == 0, 14));
            b.sim->SeedEeprom(images_.back());
            if (i == 0) b.sim->SeedFlash(startuprig::FlashWaveSet(images_.back()), startuprig::kFlashWaveSetAt);
            b.sim->Start();
            // Moving the pointers into the vector leaves the objects where they are, so the
            // running simulator still finds its port and codec.
            boards_.push_back(std::move(b));
        }
        rig_ = std::make_unique<Rig>(
            n,
            [this](BoardLinkSet& links) {
                // Factory and adapter name must lead to the segment the boards are attached to,
                // hence "mem0" here and in Attach.
                links.SetPortFactory(net_.Factory());
                links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
                links.SetLinkSpeedSource([](const std::string&) { return 10e9; });  // room for every link
            },
            timeout);
        ASSERT_TRUE(rig_->Connect(10));
    }

    // Raw bytes of a message at its parameters' positions equal the image there.
    static int CountMismatches(Decode* codec, _Message* msg, const std::vector<uint8_t>& image) {
        int bad = 0;
        for (int i = 0; i < codec->getParmCount(msg); ++i) {
            // Start bytes count from 1 and the buffer from 0: a two-byte parameter starting at
            // byte 5 is compared at indexes 4 and 5. Bytes that belong to no parameter are not
            // looked at.
            const int start = codec->getParmStartByte(msg, i) - 1;
            for (int n = 0; n < codec->getParmByteCount(msg, i); ++n)
                if (msg->rawbuf[start + n] != image[size_t(start + n)]) ++bad;
        }
        return bad;
    }

    std::string DayLog() const { return ReadTextFile(GetDayLogPath()); }

    // Declared first and so destroyed last, after any port or link still using it.
    MemoryNetwork net_;
    std::vector<SimBoard> boards_;
    std::vector<std::vector<uint8_t>> images_;
    std::unique_ptr<Rig> rig_;
};

TEST_F(StartupRead, ThreeBoardsFillSettingsBoardInformationAndHeadLayout) {
    StartBoards({0x1008, 0x1004, 0x18});
    rig_->Read();
    Decode* codec = rig_->messages->GetCodec();

    _Message* settings = rig_->messages->GetMessage("EEPROM设置");
    // The settings are held against board 0's image alone, while each board's information below is
    // held against its own.
    EXPECT_EQ(CountMismatches(codec, settings, images_[0]), 0);
    for (int k = 0; k < 3; ++k) {
        _Message* info = rig_->config->GetBoardInfo(k);
        ASSERT_NE(info, nullptr) << k;
        // The same pointer is expected, not just equal content: the configuration hands out the
        // link's own message.
        EXPECT_EQ(info, rig_->links->Board(k)->GetMessage("板卡信息"));
        EXPECT_EQ(CountMismatches(codec, info, images_[size_t(k)]), 0) << k;
    }

    // Heads 8 + 4 + 2: each board starts at the heads of the boards before it.
    const std::vector<int> firsts = {0, 8, 12};
    // The offsets are running sums: 0, then 0 + 8 = 8, then 8 + 4 = 12.
    double* table = rig_->links->Board(0)->GetVoltageTable();
    for (int k = 0; k < 3; ++k) {
        Cwinpcap* link = rig_->links->Board(k);
        EXPECT_EQ(link->GetHeadOffset(), firsts[size_t(k)]) << k;
        EXPECT_EQ(link->GetCommonOffset(), 8) << k;
        EXPECT_EQ(link->GetWaveHeadsPerBoard(), 14) << k;
    }
    ASSERT_NE(table, nullptr);
    const auto heads = rig_->config->GetHeadTable();
    ASSERT_EQ(heads.size(), 14u);
    // Entry 9 falls among heads 8 to 11 of board 1, whose first head is 8; entry 13 is the last of
    // board 2's two heads, 12 and 13.
    EXPECT_EQ(heads[9].boardIndex, 1);
    EXPECT_EQ(heads[9].firstHead, 8);
    EXPECT_EQ(heads[13].boardHeadCount, 2);

    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_GE(rig_->config->GetLowestProgress(), 0.0);
    // Read returns only when the checks are through as well, so each flag must be down without
    // further waiting.
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
    EXPECT_FALSE(rig_->config->IsConfigurationReading());
    EXPECT_FALSE(rig_->eeprom->GetImageCache());
    EXPECT_EQ(rig_->state.ready.load(), 1);
    EXPECT_EQ(rig_->Clears(), 1);
    EXPECT_FALSE(rig_->QueuedWrites().empty());

    const std::string log = DayLog();
    // Set STARTUP_DUMP to see the whole day log on stderr when one of the texts is not found.
    if (std::getenv("STARTUP_DUMP")) std::fputs(log.c_str(), stderr);
    for (const char* text : {"开始读取配置", "GetEEPROMConfig_Start", "GetEEPROMConfig_End", "读取配置完成",
                             "初始化界面完成", "CheckWaveMB", "WaveOK", "头板版本:9100"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

TEST_F(StartupRead, OnlyTheFirstBoardIsReadWholeAndAFailedBlockSkipsTheLaterBoards) {
    StartBoards({0x1008, 0x1004, 0x18});
    // Board 1 answers every read of its first block with a wrong start address.
    FaultPlan faults;
    faults.wrongStartAddress = 4;
    // As many wrong answers as the link makes attempts, so no retry is left that could succeed.
    faults.wrongStartCount = Cwinpcap::kMaxBlockReadAttempts;
    boards_[1].sim->SetFaults(faults);
    const auto start = Clock::now();
    rig_->Read();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);

    const uint8_t* image1 = rig_->eeprom->ParameterImage(1);
    const uint8_t* image2 = rig_->eeprom->ParameterImage(2);
    // 0xFF is what an image holds where nothing was read, so these 128 bytes show that neither
    // board's first block was stored.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(image1[i], 0xFF) << i;  // kept
        ASSERT_EQ(image2[i], 0xFF) << i;  // skipped after board 1 failed
    }
    // The failure costs only that one block: the next 1280 - 128 = 1152 bytes of both later boards
    // must still arrive.
    EXPECT_EQ(std::memcmp(image2 + 128, images_[2].data() + 128, 1280 - 128), 0);
    EXPECT_EQ(std::memcmp(image1 + 128, images_[1].data() + 128, 1280 - 128), 0);
    // Boards after the first are read in their first 1280 bytes only.
    for (int i = 1280; i < 9728; i += 97) EXPECT_EQ(image2[i], 0xFF) << i;
    EXPECT_EQ(std::memcmp(rig_->eeprom->ParameterImage(0), images_[0].data(), 9728), 0);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
}

TEST_F(StartupRead, LinkLostDuringTheReadEndsItWithoutThePanelOrTheChecks) {
    // The shorter timeout, 1.0 instead of 5.0, lets the unanswered requests be given up sooner.
    StartBoards({0x1008, 0x1004, 0x18}, 1.0);
    std::atomic<bool> done{false};
    // The boards are cut off once progress reaches 30. The done flag also ends the wait if the
    // read returns earlier, so the join below cannot hang.
    std::thread cut([&] {
        while (!done && rig_->config->GetProgress() < 30.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (auto& b : boards_) b.sim->Stop();
    });
    const auto start = Clock::now();
    rig_->Read();
    done = true;
    cut.join();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
    // Ready is set even though the read broke off; only the progress below 100 and the check flag
    // tell the two endings apart.
    EXPECT_EQ(rig_->state.ready.load(), 1);
    EXPECT_FALSE(rig_->config->IsConfigurationReading());
    EXPECT_LT(rig_->config->GetProgress(), 100.0);
    EXPECT_GE(rig_->config->GetLowestProgress(), 0.0);
    // The checks were not started, so their flag stays set until the next complete read.
    EXPECT_TRUE(rig_->config->IsStartupCheckRunning());
    EXPECT_EQ(DayLog().find("初始化界面完成"), std::string::npos);
}

TEST_F(StartupRead, ABoardWithoutHeadBoardVersionDoesNotHoldTheChecks) {
    // Version 0 leaves the head-board version unknown, so the wait for it must run out by itself
    // and the log then shows 0000.
    StartBoards({0x1008}, 5.0, 0);
    const auto start = Clock::now();
    rig_->Read();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, CParamStore::kHeadBoardVersionWaitSeconds + 20.0);
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
    EXPECT_NE(DayLog().find("头板版本:0000"), std::string::npos);
}

TEST_F(StartupRead, ASecondReadWhileOneRunsReturnsAtOnce) {
    StartBoards({0x1008});
    std::thread first([&] { rig_->config->LoadConfiguration(); });
    ASSERT_TRUE([&] {
        // The second call must meet a read in progress, so wait until blocks are being read, for
        // ten seconds at most.
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end && !rig_->config->IsBlockReading()) std::this_thread::yield();
        return rig_->config->IsBlockReading();
    }());
    const auto start = Clock::now();
    rig_->config->LoadConfiguration();
    // Under a second means the call neither read the boards itself nor waited for the first one.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    EXPECT_EQ(rig_->state.ready.load(), 1);
    first.join();
    // LoadConfiguration is called here without the rig's Read, so the checks have to be joined
    // before the final progress is looked at.
    rig_->config->JoinStartupChecks();
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
}

}  // namespace
