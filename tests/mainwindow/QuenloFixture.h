#pragma once
// A main window in a temporary program folder and data root, with simulated boards over the
// in-memory adapter "mem0", a UI thread of its own and scripted message boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/qt/QtUiThread.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UiThread.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/InMemoryBoards.h"

namespace quenlotest {

// Threads of this process right now (/proc/self/task).
int CountThreads();
// Polls a condition that another thread makes true; false after a generous bound.
bool Eventually(const std::function<bool()>& condition, double seconds = 30);
// The bound for work that computes for seconds before anything can be seen (a pattern's or a
// voltage file's rows built under the sanitizers while other tests share the cores).
constexpr double kHeavyWorkSeconds = 120;

// The window's UI thread: the plain loop, or Qt's event loop when ZORVIK_UI_DRIVER=qt.
class TestUiThread {
public:
    TestUiThread();
    platform::ui::UiLoop& Loop();

private:
    std::unique_ptr<platform::ui::UiThread> plain_;
    std::unique_ptr<platform::qt::QtUiThread> qt_;
};

class QuenloTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteExeFile(const std::string& name, const std::string& text);
    // Puts a value of "EEPROM设置" into a board image the way the board keeps it.
    void SetSetting(std::vector<uint8_t>& image, const char* key, double value);
    // n simulated boards (board byte i, eight heads each, status every 10 ms, on boardTimeScale_);
    // board 0 keeps a valid waveform set for all heads, and its EEPROM is `image0` when given.
    void StartBoards(int n, std::vector<uint8_t> image0 = {});
    // A board image with the waveform set for `boards` boards of eight heads.
    static std::vector<uint8_t> MainBoardImage(int boards);

    std::unique_ptr<CQuenlo> MakeWindow();
    // Every used link heard its board and the watchdog counts none silent.
    bool WaitForLinks(CQuenlo& window, double seconds = 30);
    // The work printer settings of the printer type, applied on the UI thread once the boards
    // report the heads it works (the start-up read waits for those reports; a job refuses more
    // heads than they count, and they come late on a loaded machine).
    bool ApplyWorkPrinterSettingsOnceHeadsReported(double seconds = 120);

    // The boards' motors and sprays run this much faster than real time, and the window's pass loop
    // rests that much shorter after a pass (MotionClock::PaceMs): feeds, sprays and the pass pace
    // only pace a job here. A suite about the machine's pace (a button held while a motor runs)
    // sets 1 before StartBoards.
    // Runs body on the UI thread and gives back what it returns.
    template <typename F>
    auto OnUi(F body)
    {
        decltype(body()) result{};
        ui_->Loop().Send([&] { result = body(); });
        return result;
    }

    double boardTimeScale_ = 20;
    std::unique_ptr<Decode> defs_;
    InMemoryBoards boards_;
    MemoryNetwork& net_ = boards_.Network();
    std::vector<std::unique_ptr<Decode>>& codecs_ = boards_.Codecs();
    std::vector<std::unique_ptr<MemoryPort>>& ports_ = boards_.Ports();
    std::vector<std::unique_ptr<BoardSim>>& sims_ = boards_.Sims();
    std::unique_ptr<TestUiThread> ui_;
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<CQuenlo> window_;
};

}  // namespace quenlotest
