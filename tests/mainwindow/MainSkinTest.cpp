// The main window's built-in skin: layouts by language, the control names the window drives,
// the custom control classes.
#include <gtest/gtest.h>

#include "mainwindow/SkinControls.h"
#include "mainwindow/SkinLoader.h"
#include "platform/os/TextCodec.h"
#include "platform/res/Resources.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/UiWindowModel.h"

namespace {

// Every control the main window finds by name (set-up, toolbar states, dispatcher, field events,
// settings echo, job list and details).
const char* const kControlNames[] = {
    "task_title", "tab_main", "Toolbar_Pause", "Toolbar_StartPrint", "Toolbar_MoveUp_Y", "Toolbar_MoveDown_Y",
    "Toolbar_MoveLeft", "Toolbar_MoveRight", "m_print_vsd", "m_print_pass", "m_print_material_type",
    "m_print_direction", "statusledmodbus", "statusled", "statusledcamera", "task_list", "preview", "closebtn",
    "maxbtn", "restorebtn", "minbtn", "continue_width", "Toolbar_CancelJob", "status", "Toolbar_MAC",
    "network_config", "y_move_layout", "m_print_pass_layout", "trim", "adjusted_two_way", "m_print_vsd_btn",
    "m_print_vsd_config_btn", "spary_btn", "vsd_path_config", "vsd_path_config_line", "m_dry_mode_btn",
    "m_dry_level_btn", "m_dry_air_volume_btn", "Toolbar_Clean2Layout", "front_sucking", "after_sucking",
    "continue_width_btn", "loading", "m_prn_channel", "m_print_feather_option", "m_material", "log_text",
    "Toolbar_Option", "Toolbar_CheckNozzle", "Toolbar_AutoMediaPosition", "AutoMediaPosition", "y_move_btn", "y_move_stop_btn",
    "Toolbar_GotoOrigin_X", "Toolbar_GotoOrigin_Y", "Toolbar_GotoEnd_Y", "Toolbar_MoveUp_Z", "Toolbar_MoveDown_Z",
    "Toolbar_SetAsOrigin_X", "Toolbar_Clean", "Toolbar_Clean2", "printer_config", "x_orgin", "m_print_speed",
    "m_print_vsd_config", "custorm_persent", "trim_btn", "adjusted_two_way_btn", "Toolbar_AddJob",
    "Toolbar_RemoveJob", "tool_menu", "option_menu", "file_menu", "help_menu", "history_menu", "wendu_config",
    "persent_btn", "persent_up", "persent_down", "trim_up", "trim_down", "adjusted_two_way_up",
    "adjusted_two_way_down", "print_time", "y_move", "v_total", "v_preview", "h_total", "h_preview", "h_task_list",
    "root", "config_btn", "calibration_btn", "printerstatus_btn", "statusled0", "statusled1", "statusled2",
    "statusled3", "statusled4", "statusled5", "statusled6", "statusled7", "print_count", "print_length",
    "print_area", "prn_gamma", "color_count", "pass_num", "prn_path", "prn_size"};

// The parameter is the XML id of a layout, so each test of this suite runs once per layout listed
// in the instantiation.
class MainSkinTest : public testing::TestWithParam<const char*> {};

TEST(MainSkin, LayoutFollowsTheKitLanguage)
{
    // The match is exact: "en" selects the English layout, while "EN" and the empty string fall
    // back to the same layout as "cn".
    EXPECT_EQ(MainSkinFile("en"), "XML_MAIN_EN_OLD");
    EXPECT_EQ(MainSkinFile("cn"), "XML_MAIN_OLD");
    EXPECT_EQ(MainSkinFile("EN"), "XML_MAIN_OLD");
    EXPECT_EQ(MainSkinFile(""), "XML_MAIN_OLD");
}

// Builds the layout with the custom classes supplied, sets it as a window's root and looks the
// names up through that window, the same way the fixtures find their controls.
TEST_P(MainSkinTest, EveryControlTheWindowLooksUpExists)
{
    const SkinResources& skin = LoadSkinResources();
    ASSERT_TRUE(skin.IsLoaded());
    SkinControls controls(std::make_shared<CPreviewUI>());
    // Kept in a named variable because Build takes the custom classes by pointer.
    platform::ui::CustomControls custom = controls.Custom();
    platform::ui::SkinBuild build = skin.Build(GetParam(), &custom);
    // Stops the test here, since every lookup below needs a root; the build's own error text goes
    // into the failure message.
    ASSERT_NE(build.root, nullptr) << build.error;

    platform::ui::PlainUiLoop loop;
    platform::ui::UiWindowModel window(loop);
    window.SetRoot(build.root);
    // EXPECT rather than ASSERT, so one run reports all the missing names together with the layout
    // they are missing from.
    for (const char* name : kControlNames)
        EXPECT_NE(window.FindControl(platform::Utf8ToUtf16(name)), nullptr) << GetParam() << ": " << name;
    // Compares addresses: the control in the tree must be the very object that SkinControls lists
    // as its first preview, otherwise code drawing through that list would reach a control the
    // window does not show.
    EXPECT_EQ(window.FindControl(u"preview"), controls.Previews().at(0).get());
    // This is the class name a CAScanDisplay reports, as CustomClassesIgnoreCase checks on one
    // made directly.
    EXPECT_EQ(window.FindControl(u"progress_ring")->GetClass(), "CircleProgress");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MainSkinTest, testing::Values("XML_MAIN_OLD", "XML_MAIN_EN_OLD"));

TEST(MainSkin, EachLanguageHasItsTexts)
{
    const SkinResources& skin = LoadSkinResources();
    const platform::ui::SkinBuild zh = skin.Build("XML_MAIN_OLD", nullptr);
    EXPECT_EQ(zh.root, nullptr);  // the preview class needs the window's factory
    // One SkinControls per layout, so the previews created for one window do not end up in the
    // other's list.
    SkinControls a(nullptr), b(nullptr);
    auto ca = a.Custom(), cb = b.Custom();
    const auto cn = skin.Build("XML_MAIN_OLD", &ca);
    const auto en = skin.Build("XML_MAIN_EN_OLD", &cb);
    platform::ui::PlainUiLoop loop;
    platform::ui::UiWindowModel wcn(loop), wen(loop);
    wcn.SetRoot(cn.root);
    wen.SetRoot(en.root);
    // Both layouts use the same control name and differ only in the text, so window code can look
    // the button up without knowing the language.
    EXPECT_EQ(wcn.FindControl(u"Toolbar_StartPrint")->GetText(), u"打印");
    EXPECT_EQ(wen.FindControl(u"Toolbar_StartPrint")->GetText(), u"Print");
}

TEST(MainSkin, MenusAndPauseImagesAreBuiltIn)
{
    const SkinResources& skin = LoadSkinResources();
    // These layouts have to build without any custom classes, unlike XML_MAIN_OLD, which gives no
    // root when none are passed.
    for (const char* menu :
         {"menu.xml", "menu_en.xml", "tool_menu.xml", "option_menu.xml", "file_menu.xml", "help_menu.xml"}) {
        const platform::ui::SkinBuild build = skin.Build(menu, nullptr);
        EXPECT_NE(build.root, nullptr) << menu << ": " << build.error;
    }
    for (const char* image : {"Toolbar_PauseJob.png", "Toolbar_PauseJob.png.bmp", "Toolbar_ResumeJob.png",
                              "Toolbar_ResumeJob.png.bmp"}) {
        const auto bytes = platform::res::LoadResource(std::string("skin/quenlo/Image/") + image);
        // ASSERT because the next line dereferences the result; the first missing image therefore
        // ends the test.
        ASSERT_TRUE(bytes.has_value()) << image;
        // A PNG file starts with byte 0x89 followed by 'P', 'N', 'G'. The names ending in .bmp
        // must hold PNG data too, as a BMP file would have 'M' at this position.
        EXPECT_EQ((*bytes)[1], 'P');
    }
}

// A failed build shows itself by a null root, with the requested id appended to the fixed message.
TEST(MainSkin, MissingLayoutGivesTheKitsMessage)
{
    const platform::ui::SkinBuild build = LoadSkinResources().Build("XML_PRINT_AREA", nullptr);
    EXPECT_EQ(build.root, nullptr);
    EXPECT_EQ(build.error, std::string("加载资源文件失败：") + "XML_PRINT_AREA");

    // An object whose Load failed can still be asked to build: even an id that the real skin has
    // then gives the same message instead of a crash.
    SkinResources none;
    EXPECT_FALSE(none.Load("skin/none/"));
    EXPECT_EQ(none.Build("XML_MAIN_OLD", nullptr).error, std::string("加载资源文件失败：") + "XML_MAIN_OLD");
}

TEST(MainSkin, CustomClassesIgnoreCase)
{
    auto main = std::make_shared<CPreviewUI>();
    SkinControls controls(main);
    // The first request for the preview class hands out the object given to the constructor; the
    // next one, in another letter case, creates a new control.
    EXPECT_EQ(controls.CreateControl("previewui"), main);
    auto second = controls.CreateControl("PREVIEWUI");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, main);
    // The second preview counts as a main preview as well, although it is a different object.
    EXPECT_TRUE(std::dynamic_pointer_cast<CPreviewUI>(second)->IsMainPreview());
    EXPECT_EQ(controls.Previews().size(), 2u);
    EXPECT_EQ(controls.GetLogoPath(), LogoPath());

    auto border = controls.CreateControl("bordercontainer");
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetClass(), "CircleProgress");
    EXPECT_EQ(std::dynamic_pointer_cast<CAScanDisplay>(border)->colour, 0xFF000000u);
    // Only letter case is ignored, the whole name must still match: "Preview" is just the
    // beginning of "previewui" and gives null, as does an empty name.
    EXPECT_EQ(controls.CreateControl("Preview"), nullptr);
    EXPECT_EQ(controls.CreateControl(""), nullptr);
    // Still the two previews from above: neither the border control nor the two refused names
    // added an entry.
    EXPECT_EQ(controls.Previews().size(), 2u);
}

}  // namespace
