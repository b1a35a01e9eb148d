// The whole main window over veth with the boardsim program as its board: the board's scripted
// panel keys jog the carriage and open and run the speed menu; the display lines the window sends
// arrive in the board's capture, the menu's choice reaches the window, and no control of the
// window changes off the UI thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "PcapFile.h"
#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/LangText.h"
#include "common/TextConvert.h"
#include "mainwindow/CQuenlo.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiThreadCheck.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/BuildPaths.h"

#ifdef BOARDSIM_PROGRAM

namespace {

// The text of a display line frame: four groups of four bytes, each sent reversed, GBK.
std::string DisplayText(const std::vector<uint8_t>& frame)
{
    std::string gbk;
    for (int group = 0; group < 4; ++group)
        for (int i = 3; i >= 0; --i) gbk += char(frame[size_t(32 + group * 4 + i)]);
    return GbkToUtf8(gbk);
}

class WindowPanelVeth : public ProgramFolderTest {};

TEST_F(WindowPanelVeth, PanelKeysJogTheCarriageAndRunAMenu)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    const bool english = g_englishMode.load();
    g_englishMode = true;
    const std::string pcap = Exe("board.pcap");
    const std::string eeprom = Exe("board.eeprom");
    {
        const std::vector<uint8_t> image = startuprig::MakeImage(100, true, 8);
        std::ofstream(eeprom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                       std::streamsize(image.size()));
    }
    std::filesystem::create_directories(Exe("Log"));
    std::filesystem::create_directories(Exe("temp"));

    VethNetwork net(1);  // this thread and the threads it starts from here on are on the PC side
    ASSERT_TRUE(net.ok()) << net.error();
    std::atomic<int> breaches{0};
    platform::ui::ScopedThreadRuleHook hook([&](std::string_view) { ++breaches; });
    platform::ui::UiThread ui;
    platform::ui::ScriptedPrompts script;
    platform::ui::UiPrompts prompts(ui.Loop(), script);
    double startX = 0;
    {
        CQuenlo::Setup setup;
        setup.loop = &ui.Loop();
        setup.prompts = &prompts;
        setup.kitLanguage = "en";
        setup.settleWaits = false;
        const std::string adapter = net.PcAdapter(0);
        setup.setupLinks = [adapter](BoardLinkSet& links) {
            links.SetAdapterSource([adapter] { return std::vector<std::string>{adapter}; });
        };
        CQuenlo window(std::move(setup));
        window.StartWindowThreads();
        std::string error;
        ASSERT_TRUE(window.CreateMainWindow(&error)) << error;

        // The board starts now; its keys follow the script from its start. A menu step sets the
        // confirm key back to 0 while it is held, so a release that comes after such a step is
        // lost: confirm is pressed five times at times that fall differently between the steps
        // (once the menu has closed the rest do nothing).
        const pid_t board = net.SpawnInBoardNamespace(
            {BOARDSIM_PROGRAM, "--adapter", net.BoardAdapter(0), "--status-ms", "20", "--pcap", pcap, "--eeprom",
             eeprom, "--keys",
             "left@5+1.5,quality@9+0.2,right@10+0.2,down@11+0.2,down@12+0.2,"
             "confirm@13+0.2,confirm@13.57+0.2,confirm@14.11+0.23,confirm@14.68+0.21,confirm@15.23+0.2"});
        ASSERT_GT(board, 0);
        Cwinpcap* link = window.Links().Board(0);
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(WaitFor([&] { return link->IsConnected() != 0 && window.Links().GetMissedCycles() == 0; }, 4));
        for (Cwinpcap* l : window.Links().Boards()) l->TakeLinkUpEvent();  // the start, not a reconnection
        window.EnableAllButtonInitOver();
        window.SetUiReady();
        startX = link->GetParamValue("板卡状态", "Pose");

        // Left held: the carriage moves, and stops again once the key is let go.
        ASSERT_TRUE(WaitFor([&] { return window.State().jogRunning.load() != 0; }, 15)) << "left key";
        EXPECT_TRUE(WaitFor([&] { return link->GetParamValue("板卡状态", "Pose") != startX; }, 5));
        EXPECT_TRUE(WaitFor([&] { return window.State().jogRunning.load() == 0; }, 10));

        // Quality, right, down, down, confirm: the speed menu picks "Low" in the window.
        auto speed = [&] {
            int selected = -1;
            ui.Loop().Send([&] { selected = window.Window().Find<platform::ui::UiCombo>(u"m_print_speed")->GetCurSel(); });
            return selected;
        };
        ASSERT_NE(speed(), 2);
        EXPECT_TRUE(WaitFor([&] { return speed() == 2; }, 20)) << "speed menu";
        EXPECT_TRUE(WaitFor([&] { return link->Keys().State(PanelKey::quality) == 0; }, 5));
        net.Kill(board);  // flushes its capture
    }
    g_englishMode = english;
    EXPECT_EQ(breaches.load(), 0);

    // The board's display showed the jog and the menu's lines.
    std::vector<std::string> lines;
    for (const auto& f : ReadPcapFrames(pcap))
        if (f.size() >= 88 && f[15] == 1 && f[27] == 16 && f[24] == 0 && f[25] == 0 && f[26] == 0)
            lines.push_back(DisplayText(f));
    auto shown = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(shown("Move left X"));
    EXPECT_TRUE(shown("Print Speed"));
    EXPECT_TRUE(shown("Low"));
}

}  // namespace

#endif  // BOARDSIM_PROGRAM
