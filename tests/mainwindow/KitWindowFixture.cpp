/*
 * Builds the main window from its skin for tests, with the board definitions loaded beforehand.
 * BuildWindow can be called again to switch layout, replacing window, controls and queue together.
 * Text, Enabled and Visible run the queue before reading, so they see changes still waiting in it.
 */
#include "KitWindowFixture.h"

#include "mainwindow/SkinLoader.h"
#include "platform/os/TextCodec.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace kittest {

void KitWindowTest::SetUp()
{
    ProgramFolderTest::SetUp();
    defs = LoadBoardDefinitions();
    ASSERT_NE(defs, nullptr);
    settings = defs->create_msg_by_Name("EEPROM设置");
    ASSERT_NE(settings, nullptr);
    BuildWindow();
}

void KitWindowTest::TearDown()
{
    queue.reset();
    window.reset();
    ProgramFolderTest::TearDown();
}

void KitWindowTest::BuildWindow(const std::string& xmlId)
{
    // The queue was built on the old window, so it goes before that window is replaced.
    queue.reset();
    window = std::make_unique<platform::ui::UiWindowModel>(loop);
    skinControls = std::make_unique<SkinControls>(std::make_shared<CPreviewUI>());
    const platform::ui::CustomControls custom = skinControls->Custom();
    platform::ui::SkinBuild build = LoadSkinResources().Build(xmlId, &custom);
    // A failed build returns from here with queue still null, and the three reading helpers need a
    // queue.
    ASSERT_NE(build.root, nullptr) << build.error;
    window->SetRoot(build.root);
    queue = std::make_unique<UiCommandQueue>(*window);
}

platform::ui::UiControl* KitWindowTest::Control(const std::string& name) const
{
    return window->FindControl(platform::Utf8ToUtf16(name));
}

std::u16string KitWindowTest::Text(const std::string& name)
{
    queue->RunQueuedUiCommands();
    platform::ui::UiControl* c = Control(name);
    return c ? c->GetText() : u"<missing>";
}

bool KitWindowTest::Enabled(const std::string& name)
{
    queue->RunQueuedUiCommands();
    platform::ui::UiControl* c = Control(name);
    // A missing control fails the test here, then reads as false instead of being dereferenced.
    EXPECT_NE(c, nullptr) << name;
    return c && c->IsEnabled();
}

bool KitWindowTest::Visible(const std::string& name)
{
    queue->RunQueuedUiCommands();
    platform::ui::UiControl* c = Control(name);
    EXPECT_NE(c, nullptr) << name;
    return c && c->IsVisible();
}

}  // namespace kittest
