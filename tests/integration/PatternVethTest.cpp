// A test pattern requested through the main dialog's request table prints over veth: the window's
// board link runs on raw sockets to a simulated board in another network namespace, the pattern's
// rows go through the RIP queue into a calibration job, the board fires its passes with the feeds
// of the pattern's pass table, and the drops sent and the media the board printed are the pattern's
// dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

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

// One ink rectangle of the test pattern and the dots it must print.
struct InkRect {
    int x, y, w, h;
    uint32_t colour;  // alpha is the drop size
    int plane;        // Y, M, C, K
    int value;        // 3 big, 2 middle, 1 small
};

// Neighbouring columns' dot counts as runs, lowest column first.
using Runs = std::vector<std::vector<uint64_t>>;
Runs RunsOf(const std::map<uint32_t, uint64_t>& columns)
{
    Runs runs;
    uint32_t previous = 0;
    for (const auto& [column, n] : columns) {
        if (runs.empty() || column != previous + 1) runs.emplace_back();
        runs.back().push_back(n);
        previous = column;
    }
    return runs;
}

// The dots of a fired pass by value and by column as it lies on the media: a pass fired right to
// left sends its columns in reverse.
std::map<int, std::map<uint32_t, uint64_t>> MediaColumns(const FiredPass& pass)
{
    std::map<int, std::map<uint32_t, uint64_t>> dots;
    ForEachDot(pass, [&](uint32_t column, int value) {
        ++dots[value][pass.direction != 0 ? column : pass.columns - 1 - column];
    });
    return dots;
}

// What a band of rows [from, to) must print, value by value: each of a channel's two nozzle rows
// (an inch apart) prints one parity of the rows, so a rectangle gives two runs of its width holding
// its even and its odd rows per column, the runs in either order.
using Profile = std::map<int, Runs>;
Profile BandProfile(const std::vector<InkRect>& rects, int from, int to)
{
    Profile profile;
    for (const InkRect& r : rects) {
        const int top = std::max(r.y, from), bottom = std::min(r.y + r.h, to);
        uint64_t parity[2] = {0, 0};
        for (int row = top; row < bottom; ++row) ++parity[row % 2];
        Runs& runs = profile[r.value];
        for (const uint64_t n : parity)
            if (n != 0) runs.push_back(std::vector<uint64_t>(size_t(r.w), n));
    }
    for (auto it = profile.begin(); it != profile.end();) {
        std::sort(it->second.begin(), it->second.end());
        it = it->second.empty() ? profile.erase(it) : std::next(it);
    }
    return profile;
}
Profile PassProfile(const FiredPass& pass)
{
    Profile profile;
    for (const auto& [value, columns] : MediaColumns(pass)) {
        Runs runs = RunsOf(columns);
        std::sort(runs.begin(), runs.end());
        profile[value] = runs;
    }
    return profile;
}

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
    // Black big dots across both bands, magenta middle dots across the band border (an odd row
    // count on its first side), cyan small dots at the end of the second band.
    const std::vector<InkRect> rects = {{0, 0, 10, 900, 0xFF000000u, 3, 3},
                                        {20, 781, 8, 49, 0xEEFF00FFu, 1, 2},
                                        {40, 1500, 20, 100, 0xDD00FFFFu, 2, 1}};
    requests_->RegisterPattern(request::U(117), [&](uintptr_t, intptr_t) {
        auto b = std::make_unique<Bitmap>(64, 1600, 0xFFFFFFFFu);
        for (const InkRect& r : rects) b->FillRect(r.x, r.y, r.w, r.h, r.colour);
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
    patterns_->Gate().WaitDrawn();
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
    uint64_t expected[4][3] = {};
    for (const InkRect& r : rects) expected[r.plane][3 - r.value] += uint64_t(r.w) * uint64_t(r.h);
    for (int c = 0; c < 4; ++c)
        for (int z = 0; z < 3; ++z)
            EXPECT_EQ(window_->GetInkDayCounter().GetCount(c, z) - before[c][z], expected[c][z]) << c << " " << z;

    // The printed media: each pass prints one of the pattern's 800-row bands (in whichever order
    // the job takes them), every dot in its column with its size.
    ASSERT_EQ(board.media.fired.size(), 2u);
    std::vector<Profile> printed, drawn;
    for (const FiredPass& pass : board.media.fired) printed.push_back(PassProfile(pass));
    for (int band = 0; band < 2; ++band) drawn.push_back(BandProfile(rects, band * 800, band * 800 + 800));
    std::sort(printed.begin(), printed.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(printed, drawn);
    // A rectangle across both bands lands in the same media columns from both passes, though they
    // fire in opposite directions.
    const auto first = MediaColumns(board.media.fired[0]), second = MediaColumns(board.media.fired[1]);
    for (const int value : {3, 2}) {
        ASSERT_TRUE(first.count(value) && second.count(value)) << value;
        std::vector<uint32_t> a, b;
        for (const auto& [column, n] : first.at(value)) a.push_back(column);
        for (const auto& [column, n] : second.at(value)) b.push_back(column);
        EXPECT_EQ(a, b) << "value " << value;
    }
}

}  // namespace
#endif
