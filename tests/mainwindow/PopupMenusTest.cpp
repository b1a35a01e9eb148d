// The window's menu buttons open their skin's popup under the button; every item in it comes
// back as the menu-click message and reaches its command at the main dialog; the next click
// drops the menu.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "QuenloFixture.h"
#include "mainwindow/PopupMenus.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiControl.h"

namespace quenlotest {
namespace {

constexpr uint32_t kWmCommand = 0x0111;

// The main dialog's place: records the commands the window sends it.
class HostRecorder : public platform::ui::MessageTarget {
public:
    // Keeps the low 32 bits of wParam as the command number; other messages are answered with 0
    // and not recorded. The lock is needed because the test thread empties the list through Take.
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (message == kWmCommand) commands_.push_back(uint32_t(wParam));
        return 0;
    }
    // Hands over the list and leaves it empty under one lock, so each check sees just the commands
    // that arrived since the previous one.
    std::vector<uint32_t> Take()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(commands_, {});
    }

private:
    std::mutex lock_;
    std::vector<uint32_t> commands_;
};

// name is the control name that picks the expected command; text is the label shown in the menu.
struct Item {
    std::u16string name, text;
};

// Sets up its own CQuenlo instead of using MakeWindow, because these tests need a host dialog to
// receive the commands and a chosen language.
class PopupMenusTest : public QuenloTest {
protected:
    // The host is registered first since its handle goes into the setup, and "board.txt" and the
    // board are in place before the window is built. Returns once the window exists and its links
    // are up.
    void StartWindow(const std::string& language)
    {
        host_ = ui_->Loop().RegisterWindow(&recorder_);
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        CQuenlo::Setup setup;
        setup.loop = &ui_->Loop();
        setup.prompts = prompts_.get();
        setup.settleWaits = false;
        setup.hostDialog = host_;
        setup.kitLanguage = language;
        // The adapter list and link speed are fixed answers, so the result doesn't depend on the
        // network hardware of the machine running the test.
        setup.setupLinks = [this](BoardLinkSet& links) {
            links.SetPortFactory(net_.Factory());
            links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
            links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
        };
        window_ = std::make_unique<CQuenlo>(std::move(setup));
        window_->StartWindowThreads();
        std::string error;
        ASSERT_TRUE(window_->CreateMainWindow(&error)) << error;
        ASSERT_TRUE(WaitForLinks(*window_));
    }
    // The window goes first because it was given the host's handle, and the host is unregistered
    // before the base class destroys the loop it was registered with. A host_ of 0 means
    // StartWindow never registered one.
    void TearDown() override
    {
        window_.reset();
        if (host_ != 0) ui_->Loop().UnregisterWindow(host_);
        QuenloTest::TearDown();
    }
    // The click is delivered on the loop, where the window's controls live, and fails the test if
    // NotifyControl reports false.
    void Click(const char16_t* control)
    {
        ui_->Loop().Send([&] { EXPECT_TRUE(window_->Window().NotifyControl(control, "click")) << Utf16(control); });
    }
    static std::string Utf16(const std::u16string& text) { return platform::Utf16ToUtf8(text); }
    // The open popup's items (separators left out); empty when none is open.
    std::vector<Item> OpenItems()
    {
        std::vector<Item> items;
        ui_->Loop().Send([&] {
            platform::ui::UiControl* root = window_->Window().GetRoot();
            for (size_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
                platform::ui::UiControl* menu = root->GetChildAt(i);
                // Open popups are direct children of the root with class "MenuUI"; hidden ones
                // don't count as open.
                if (menu->GetClass() != "MenuUI" || !menu->IsVisible()) continue;
                for (size_t k = 0; k < menu->GetChildCount(); ++k) {
                    platform::ui::UiControl* item = menu->GetChildAt(k);
                    if (item->GetAttribute(u"line") != u"true") items.push_back({item->GetName(), item->GetText()});
                }
            }
        });
        return items;
    }
    // Looks the item up by name in the menus under the root. When no menu holds it nothing is
    // sent, and the failure appears only later, in the caller's check of the commands.
    void ChooseItem(const std::u16string& name)
    {
        ui_->Loop().Send([&] {
            platform::ui::UiControl* root = window_->Window().GetRoot();
            for (size_t i = 0; i < root->GetChildCount(); ++i) {
                platform::ui::UiControl* menu = root->GetChildAt(i);
                if (menu->GetClass() != "MenuUI") continue;
                for (size_t k = 0; k < menu->GetChildCount(); ++k)
                    if (menu->GetChildAt(k)->GetName() == name)
                        window_->Window().SendNotify(menu->GetChildAt(k), "itemclick");
            }
        });
    }

    HostRecorder recorder_;
    platform::ui::WindowHandle host_ = 0;
};

TEST_F(PopupMenusTest, EveryItemOfTheFourMenusReachesItsCommand)
{
    StartWindow("cn");
    // Items the window carries out itself send nothing to the dialog (no job is selected, and
    // the job file dialog is cancelled by the scripted prompts).
    const std::map<std::u16string, std::vector<uint32_t>> expected{
        {u"add_task", {}},           {u"remove_task", {32783}},    {u"remove_all", {32822}},
        {u"print_operation", {}},    {u"cancel_operation", {32820}}, {u"property", {32823}},
        {u"exit", {32787}},          {u"motorcontrol", {32792}},   {u"PeripheralTest", {32794}},
        {u"PaperWidth_Test", {32836}}, {u"Upgrade_Board", {32796}}, {u"PrinterProtect", {32840}},
        {u"fromboard", {32833}},     {u"fromfile", {32805}},       {u"language", {32837}},
        {u"About", {32808}},         {u"Area_Statistics", {32801}}, {u"Print_History", {32802}},
        {u"Clean_History", {32848}}, {u"Error_History", {32852}},  {u"Voltage_History", {32854}},
    };
    // Together with expected this checks both directions: an unlisted item fails at the lookup, a
    // listed one missing from the menus ends with 0, and one found in two menus ends with 2.
    std::map<std::u16string, int> seen;
    for (const char16_t* button : {u"file_menu", u"tool_menu", u"option_menu", u"help_menu"}) {
        SCOPED_TRACE(Utf16(button));
        Click(button);
        const std::vector<Item> items = OpenItems();
        ASSERT_FALSE(items.empty());
        // Under its button, left edges aligned.
        ui_->Loop().Send([&] {
            const platform::ui::UiRect at = window_->Window().FindControl(button)->GetPos();
            const platform::ui::UiControl* menu =
                window_->Window().FindControl(std::u16string(button) + u"_popup");
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->GetPos().left, at.left);
            // The popup starts one unit below the button's bottom edge: a bottom of 30 would put
            // its top at 31.
            EXPECT_EQ(menu->GetPos().top, at.bottom + 1);
        });
        for (const Item& item : items) {
            SCOPED_TRACE(Utf16(item.name));
            EXPECT_FALSE(item.text.empty());
            ++seen[item.name];
            const auto want = expected.find(item.name);
            ASSERT_NE(want, expected.end()) << "an item the window does not know";
            Click(button);  // each choice from a freshly opened menu
            ChooseItem(item.name);
            if (want->second.empty()) {
                // Two empty round trips through the loop give a command that is still queued the
                // chance to arrive before the list is expected to be empty.
                ui_->Loop().Send([] {});
                ui_->Loop().Send([] {});
                EXPECT_TRUE(recorder_.Take().empty());
            } else {
                // Take empties the recorder on every poll, so the commands are gathered here. The
                // whole list is then compared, and an extra command that arrived with the right
                // one fails too.
                std::vector<uint32_t> got;
                ASSERT_TRUE(Eventually([&] {
                    for (uint32_t c : recorder_.Take()) got.push_back(c);
                    return !got.empty();
                }, 5));
                EXPECT_EQ(got, want->second);
            }
        }
    }
    // Each known item is in exactly one menu.
    for (const auto& [name, commands] : expected) EXPECT_EQ(seen[name], 1) << Utf16(name);
}

TEST_F(PopupMenusTest, EnglishMenusAndTheNextClickDropsTheMenu)
{
    StartWindow("en");
    Click(u"file_menu");
    const std::vector<Item> items = OpenItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().text, u"Add jobs");
    // Another menu button replaces it; a click elsewhere drops it.
    Click(u"help_menu");
    ASSERT_FALSE(OpenItems().empty());
    EXPECT_EQ(OpenItems().front().name, u"About");
    // OpenItems skips hidden menus, so it can't tell a hidden popup from a removed one; the lookup
    // by name shows that the old popup is really gone from the window.
    ui_->Loop().Send([&] { EXPECT_EQ(window_->Window().FindControl(u"file_menu_popup"), nullptr); });
    // Not a menu button, so the open menu is dropped and no other takes its place.
    Click(u"status");
    EXPECT_TRUE(OpenItems().empty());
    ui_->Loop().Send([&] { EXPECT_EQ(window_->Window().FindControl(u"help_menu_popup"), nullptr); });
}

}  // namespace
}  // namespace quenlotest
