// A test pattern requested through the main dialog's request table prints over veth: the window's
// board link runs on raw sockets to a simulated board in another network namespace, the pattern's
// rows go through the RIP queue into a calibration job, the board fires its passes with the feeds
// of the pattern's pass table, and the drops sent are the pattern's dots.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "platform/net/PcapPort.h"
#include "tests/common/ProgramFolderFixture.h"

#if defined(ZORVIK_HAVE_BOARDSIM) && defined(ZORVIK_HAVE_PATTERNS)
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "mainwindow/CQuenlo.h"
#include "patterns/PatternPrinting.h"
#include "platform/os/Folders.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UiThread.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

using platform::gfx::Bitmap;

class PatternVeth : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
        ui_ = std::make_unique<platform::ui::UiThread>();
        prompts_ = std::make_unique<platform::ui::UiPrompts>(ui_->Loop(), script_);
    }
    void TearDown() override
    {
        patterns_.reset();
        requests_.reset();
        window_.reset();
        if (sim_) sim_->Stop();
        sim_.reset();
        port_.reset();
        net_.reset();
        prompts_.reset();
        ui_.reset();
        ProgramFolderTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), int32_t(text.size())));
    }
    void SetSetting(std::vector<uint8_t>& image, const std::string& key, double value)
    {
        _Message* m = simCodec_->create_msg_by_Name("EEPROM设置");
        const int index = simCodec_->getIndex(m, key);
        ASSERT_GE(index, 0) << key;
        simCodec_->setValue(m, key, value);
        std::vector<uint8_t> raw(size_t(simCodec_->getMsgRawLength(m)));
        simCodec_->recode_msg(m, raw.data());
        const int at = simCodec_->getParmStartByte(m, index) - 1;
        for (int n = 0; n < simCodec_->getParmByteCount(m, index); ++n) image[size_t(at + n)] = raw[size_t(at + n)];
        simCodec_->ReleaseMessage(m);
    }

    std::unique_ptr<platform::ui::UiThread> ui_;
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<VethNetwork> net_;
    std::unique_ptr<Decode> simCodec_;
    std::unique_ptr<PcapPort> port_;
    std::unique_ptr<BoardSim> sim_;
    std::unique_ptr<CQuenlo> window_;
    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<PatternPrinting> patterns_;
};

TEST_F(PatternVeth, TestPatternPrintsThroughTheJobPath)
{
    net_ = std::make_unique<VethNetwork>(1);
    ASSERT_TRUE(net_->ok()) << net_->error();
    Write("board.txt", "1");
    Write("printerdef.txt", "A_B_1H_1G");
    simCodec_ = LoadBoardDefinitions();
    std::vector<uint8_t> image = startuprig::MakeImage(100, true, 8);
    for (int i = 0; i < 16; ++i) SetSetting(image, "m_ink_sequence" + std::to_string(i), i % 4);
    port_ = std::make_unique<PcapPort>();
    int opened = -1;
    net_->InBoardNamespace([&] { opened = port_->Open(net_->BoardAdapter(0)); });
    ASSERT_EQ(opened, 0) << "board adapter";
    BoardSimConfig config;
    config.statusInterval = 0.02;
    sim_ = std::make_unique<BoardSim>(*port_, *simCodec_, config);
    sim_->SeedEeprom(image);
    sim_->SeedFlash(startuprig::FlashWaveSet(image), startuprig::kFlashWaveSetAt);
    sim_->Start();

    CQuenlo::Setup setup;
    setup.loop = &ui_->Loop();
    setup.prompts = prompts_.get();
    setup.settleWaits = false;
    const std::string adapter = net_->PcAdapter(0);
    setup.setupLinks = [adapter](BoardLinkSet& links) {
        links.SetAdapterSource([adapter] { return std::vector<std::string>{adapter}; });
        links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
    };
    window_ = std::make_unique<CQuenlo>(std::move(setup));
    window_->StartWindowThreads();
    window_->StartSupervisionThreads();
    ASSERT_TRUE(WaitFor([&] {
        for (Cwinpcap* link : window_->Links().Boards())
            if (!link->IsConnected()) return false;
        return window_->Links().GetMissedCycles() == 0;
    }, 30));
    window_->Config().SetRipCacheJob(false);
    requests_ = std::make_unique<MainDialogRequests>(*window_, MainDialogRequests::DialogSide{});
    patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
    requests_->RegisterPattern(request::U(117), [&](uintptr_t, intptr_t) {
        auto b = std::make_unique<Bitmap>(64, 1600, 0xFFFFFFFFu);
        b->FillRect(0, 0, 10, 900, 0xFF000000u);
        b->FillRect(40, 1500, 20, 100, 0xDD00FFFFu);
        window_->Canvas().m_bitmap = std::move(b);
        PatternStartPlan plan;
        plan.steps = {{0, 0, 800, 0x80000001u}, {0, 0, 800, 0}};
        patterns_->Printer().StartPattern(std::move(plan), PatternPrintJob());
    });

    uint64_t before[4][3];
    for (int c = 0; c < 4; ++c)
        for (int z = 0; z < 3; ++z) before[c][z] = window_->GetInkDayCounter().GetCount(c, z);

    // The test client: a dialog's request, as the main dialog's message map receives it.
    intptr_t result = -1;
    ASSERT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(request::U(117), 0, 0); }));
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(WaitFor([&] { return window_->RipQueue().GetPendingCount() > 0; }, 30));
    ASSERT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
    ASSERT_TRUE(WaitFor([&] {
        return window_->PrintThreadStartCount() == 1 && window_->State().printJobRunning.load() == 0;
    }, 120));
    const BandBufferState board = sim_->PrintData();
    ASSERT_GE(board.media.fired.size(), 2u);
    EXPECT_GT(board.media.fired[0].ystep, 0) << "the first pass feeds what entry 0 says";
    for (const FiredPass& pass : board.media.fired)
        for (const auto& frame : pass.frames) EXPECT_FALSE(frame.empty());
    EXPECT_FALSE(window_->IsPatternPending());
    // The drops sent to the board, by plane (Y, M, C, K) and size (big, middle, small), are the
    // pattern's dots.
    const uint64_t expected[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 20 * 100}, {10 * 900, 0, 0}};
    for (int c = 0; c < 4; ++c)
        for (int z = 0; z < 3; ++z)
            EXPECT_EQ(window_->GetInkDayCounter().GetCount(c, z) - before[c][z], expected[c][z]) << c << " " << z;
}

}  // namespace
#endif
