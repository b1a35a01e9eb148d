// The kit menus' WM_USER+3 message reaches the menu commands as a menu message (the items that
// only the message may start do start), and the Y step move drives the media motor by the
// "y_move.txt" distance in step units, with the continuous-move flag down again afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "QuenloFixture.h"
#include "mainwindow/QuenloStartJobs.h"
#include "platform/ui/DialogConstants.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiControl.h"

namespace quenlotest {
namespace {

constexpr uint32_t kWmCommand = 0x0111;

// The main dialog's place: records the commands the window sends it.
class HostRecorder : public platform::ui::MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (message == kWmCommand) commands_.push_back(uint32_t(wParam));
        return 0;
    }
    std::vector<uint32_t> Take()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(commands_, {});
    }

private:
    std::mutex lock_;
    std::vector<uint32_t> commands_;
};

class StartMenuHook : public QuenloTest {
protected:
    void StartWindow(platform::ui::WindowHandle host)
    {
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        CQuenlo::Setup setup;
        setup.loop = &ui_->Loop();
        setup.prompts = prompts_.get();
        setup.settleWaits = false;
        setup.hostDialog = host;
        setup.setupLinks = [this](BoardLinkSet& links) {
            links.SetPortFactory(net_.Factory());
            links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
            links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
        };
        window_ = std::make_unique<CQuenlo>(std::move(setup));
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
};

TEST_F(StartMenuHook, MenuMessageReachesTheMenuCommands)
{
    HostRecorder host;
    const platform::ui::WindowHandle handle = ui_->Loop().RegisterWindow(&host);
    StartWindow(handle);

    struct Case {
        const char* item;
        bool menuMessage;  // WM_USER+3 rather than the kit's item click
        std::vector<uint32_t> commands;
    };
    const Case cases[] = {
        {"Clean_History", true, {32848}},     // only the menu message may open it
        {"Clean_History", false, {}},
        {"Voltage_History", true, {32854}},
        {"cancel_operation", true, {32820}},
        {"Print_History", false, {32802}},
        {"clean_history", true, {}},          // names are compared exactly
        {"no_such_item", true, {}},
    };
    for (const Case& c : cases) {
        if (c.menuMessage) {
            platform::ui::UiControl item("MenuElementUI");
            item.SetName(platform::Utf8ToUtf16(c.item));
            platform::ui::UiNotify notify;
            notify.type = "itemclick";
            notify.sender = &item;
            bool handled = false;
            EXPECT_EQ(window_->HandleCustomMessage(platform::ui::WM_USER + 3, 0, reinterpret_cast<intptr_t>(&notify),
                                                   handled),
                      0);
            EXPECT_FALSE(handled) << c.item;  // the kit sees the message too
        } else {
            window_->OnMenuItem(c.item, false);
        }
        EXPECT_EQ(host.Take(), c.commands) << c.item << (c.menuMessage ? " (menu message)" : " (item click)");
    }
    // Without a sender or a notification nothing is run.
    bool handled = false;
    platform::ui::UiNotify empty;
    window_->HandleCustomMessage(platform::ui::WM_USER + 3, 0, reinterpret_cast<intptr_t>(&empty), handled);
    window_->HandleCustomMessage(platform::ui::WM_USER + 3, 0, 0, handled);
    EXPECT_TRUE(host.Take().empty());
    window_.reset();
    ui_->Loop().UnregisterWindow(handle);
}

TEST_F(StartMenuHook, YStepMoveDrivesTheMediaMotorByTheStepDistance)
{
    StartWindow(0);
    window_->LoadConfiguration();
    window_->Config().JoinStartupChecks();
    WriteExeFile("y_move.txt", "2.9");  // truncated to 2
    window_->JobWindow().stepFactor = 0.004;
    const double before = sims_[0]->MotorPosition(2);
    ::QuenloStartJobs services(*window_);
    services.RunYStepMove();
    EXPECT_FALSE(sims_[0]->MotorMoving(2));  // the move waits for the motor
    EXPECT_EQ(std::fabs(sims_[0]->MotorPosition(2) - before), 500.0);
    EXPECT_EQ(window_->State().continuousYMove.load(), 0);

    // No distance: no move.
    WriteExeFile("y_move.txt", "0");
    const double after = sims_[0]->MotorPosition(2);
    services.RunYStepMove();
    EXPECT_EQ(sims_[0]->MotorPosition(2), after);
    EXPECT_EQ(window_->State().continuousYMove.load(), 0);
}

}  // namespace
}  // namespace quenlotest
