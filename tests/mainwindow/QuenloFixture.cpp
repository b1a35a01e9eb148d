/*
 * Gives the window tests a UI loop, scripted prompts, simulated boards and the waits that tie them
 * together. SetUp makes the folders, definitions, loop and prompts; a test then calls StartBoards,
 * builds a window with MakeWindow, starts its threads and waits in WaitForLinks. Boards and window
 * run on their own threads, so results are polled against a deadline rather than read once. When
 * the boards run on fast time, a clock shared by the whole process shortens the window's pass
 * pauses by the same factor. TearDown takes everything down from the window outwards.
 */
#include "QuenloFixture.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MotionClock.h"
#include "common/FileIO.h"
#include "platform/os/Clock.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace quenlotest {

// Linux lists each thread of the process as an entry in this folder; "." and ".." are skipped. The
// result is 0 if the folder can't be opened.
int CountThreads()
{
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++n;
        ::closedir(dir);
    }
    return n;
}

// The condition runs again and again, so it must bear repetition. The check after the deadline
// catches one that came true during the last sleep, and ensures at least one check even with 0
// seconds.
bool Eventually(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TestUiThread::TestUiThread()
{
    // Only the value "qt" selects the Qt thread; with the variable unset or holding something else
    // the plain one is used.
    const char* driver = std::getenv("ZORVIK_UI_DRIVER");
    if (driver != nullptr && std::string(driver) == "qt") {
        qt_ = std::make_unique<platform::qt::QtUiThread>();
        EXPECT_TRUE(qt_->IsValid());
    } else {
        plain_ = std::make_unique<platform::ui::UiThread>();
    }
}

platform::ui::UiLoop& TestUiThread::Loop()
{
    if (qt_) return qt_->Loop();
    return plain_->Loop();
}

namespace {

// Real seconds and sleeps; the pass loop's rest after a pass lasts 1/scale of its time, as the
// boards on fast time feed that much faster.
class FastPaceClock : public MotionClock {
public:
    double Seconds() override { return double(platform::TickCount64()) / 1000.0; }
    void SleepMs(int ms) override
    {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // With scale 8 a rest of 100 ms becomes 12, the fraction being cut off; 5 ms would become 0
    // and is raised to 1, so the pass loop still yields.
    int PaceMs(int ms) override { return std::max(1, int(ms / scale.load())); }
    std::atomic<double> scale{1};
};

// Never destroyed: a window's pass loop holds it until the window is gone.
FastPaceClock& PaceClock()
{
    static FastPaceClock* clock = new FastPaceClock;
    return *clock;
}

}  // namespace

void QuenloTest::SetUp()
{
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    ASSERT_TRUE(platform::MakeDir(Exe("temp")));
    defs_ = LoadBoardDefinitions();
    ASSERT_NE(defs_, nullptr);
    ui_ = std::make_unique<TestUiThread>();
    prompts_ = std::make_unique<platform::ui::UiPrompts>(ui_->Loop(), script_);
}

// The order matters: the window's pass loop uses the installed clock and its links use the boards,
// so the window goes first. The prompts were built on the loop and go before it.
void QuenloTest::TearDown()
{
    window_.reset();
    MotionClock::Install(nullptr);
    boards_.Stop();
    prompts_.reset();
    ui_.reset();
    ProgramFolderTest::TearDown();
}

void QuenloTest::WriteExeFile(const std::string& name, const std::string& text)
{
    ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), int32_t(text.size())));
}

// Encodes a fresh settings message with just this value set, then copies only that field's bytes
// into image, leaving the rest as it was. Start bytes count from 1: a two-byte field starting at
// byte 5 fills image[4] and image[5]. The image must already reach past the field.
void QuenloTest::SetSetting(std::vector<uint8_t>& image, const char* key, double value)
{
    _Message* m = defs_->create_msg_by_Name("EEPROM设置");
    const int index = defs_->getIndex(m, key);
    ASSERT_GE(index, 0) << key;
    defs_->setValue(m, key, value);
    std::vector<uint8_t> raw(size_t(defs_->getMsgRawLength(m)));
    defs_->recode_msg(m, raw.data());
    const int at = defs_->getParmStartByte(m, index) - 1;
    for (int n = 0; n < defs_->getParmByteCount(m, index); ++n) image[size_t(at + n)] = raw[size_t(at + n)];
    defs_->ReleaseMessage(m);
}

std::vector<uint8_t> QuenloTest::MainBoardImage(int boards) { return startuprig::MakeImage(100, true, 8 * boards); }

void QuenloTest::StartBoards(int n, std::vector<uint8_t> image0)
{
    if (image0.empty()) image0 = MainBoardImage(n);
    const auto configure = [this](int, BoardSimConfig& config) { config.timeScale = boardTimeScale_; };
    // The clock is installed before the boards start, and only for fast time; otherwise the pass
    // loop keeps its usual clock.
    if (boardTimeScale_ > 1) {
        PaceClock().scale = boardTimeScale_;
        MotionClock::Install(&PaceClock());
    }
    // Board 0 gets image0 and the flash wave set made from it; the others get images numbered 100
    // + i and no wave set.
    ASSERT_TRUE(boards_.Start(n, {}, configure, [&](int i, BoardSim& sim) {
        if (i == 0) {
            sim.SeedEeprom(image0);
            sim.SeedFlash(startuprig::FlashWaveSet(image0), startuprig::kFlashWaveSetAt);
        } else {
            sim.SeedEeprom(startuprig::MakeImage(uint32_t(100 + i), false, 8 * n));
        }
    }));
}

std::unique_ptr<CQuenlo> QuenloTest::MakeWindow()
{
    CQuenlo::Setup setup;
    setup.loop = &ui_->Loop();
    setup.prompts = prompts_.get();
    setup.settleWaits = false;
    setup.setupLinks = [this](BoardLinkSet& links) { boards_.ApplyTo(links); };
    return std::make_unique<CQuenlo>(std::move(setup));
}

bool QuenloTest::WaitForLinks(CQuenlo& window, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        bool all = true;
        for (Cwinpcap* link : window.Links().Boards()) all = all && link->IsConnected();
        // Connected links alone aren't enough: the missed cycles must also be back at 0 at the
        // same check.
        if (all && window.Links().GetMissedCycles() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Applies the settings twice. The first call sets which heads are wanted, then the wait lasts
// until enough are reported: with first index 0 and 2 work heads, a total of 1 keeps waiting and 2
// ends it. The second call works with the full count. Returns false if the loop refuses a call or
// the time runs out.
bool QuenloTest::ApplyWorkPrinterSettingsOnceHeadsReported(double seconds)
{
    if (!ui_->Loop().Send([&] { window_->ApplyWorkPrinterSettings(); }))
        return false;
    const bool reported = Eventually([&] {
        CParamStore& store = window_->Store();
        // Counted again here: the settings above counted whatever had been reported by then.
        store.CountHeads();
        return store.GetFirstHeadIndex() + store.GetWorkHeadCount() <= store.GetTotalHeadCount();
    }, seconds);
    return reported && ui_->Loop().Send([&] { window_->ApplyWorkPrinterSettings(); });
}

}  // namespace quenlotest
