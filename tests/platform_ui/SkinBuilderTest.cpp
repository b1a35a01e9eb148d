/*
 * Checks how skin XML becomes a tree of controls. The fixture tests look at the tree built from
 * the test skin: names, classes, attributes, combo items and list headers. The others feed small
 * XML strings straight to BuildSkin, which reports failure through a null root and an error text
 * rather than by throwing.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "platform/ui/UiOption.h"

namespace {

using namespace kit_test;

// Lookups by name return null for a missing control, so a renamed or dropped skin element shows up
// here by its name.
TEST_F(KitFixture, TestSkinHasTheControlsTheMainWindowNames) {
  for (const char16_t* name :
       {u"Toolbar_StartPrint", u"Toolbar_Pause", u"Toolbar_CancelJob", u"Toolbar_RemoveJob", u"task_list",
        u"preview", u"m_print_direction", u"m_print_material_type", u"m_print_vsd", u"m_print_pass",
        u"m_prn_channel", u"m_print_feather_option", u"statusled", u"statusled0", u"statusled7", u"trim",
        u"adjusted_two_way", u"closebtn", u"maxbtn", u"restorebtn", u"minbtn", u"continue_width", u"status",
        u"tab_main", u"task_title", u"log_text", u"print_time", u"prn_size", u"Toolbar_MAC"}) {
    // The iterator pair narrows each char16_t to a char for the failure message, which works
    // because the names are plain ASCII.
    EXPECT_NE(Control(name), nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
}

TEST_F(KitFixture, ElementsBecomeControlsWithClassesAndAttributes) {
  UiControl* pause = Control(u"Toolbar_Pause");
  EXPECT_EQ(pause->GetClass(), "ButtonUI");
  EXPECT_EQ(pause->GetText(), u"Pause");
  // The image attribute is kept as its raw text, with the inner quotes, and not split into parts.
  EXPECT_EQ(pause->GetAttribute(u"normalimage"), u"dest='0,0,70,66' res='Image/Toolbar_PauseJob.png'");
  EXPECT_FALSE(Control(u"restorebtn")->IsVisible());
  EXPECT_EQ(Control(u"root")->GetBkColor(), 0xFFF0F0F0u);
  EXPECT_EQ(Control(u"status")->GetFixedHeight(), 30);
  EXPECT_EQ(Control(u"task_title")->GetText(), u"就绪");
  EXPECT_EQ(Control(u"m_print_direction")->GetClass(), "ComboUI");
  EXPECT_EQ(list->GetClass(), "XListUI");
  EXPECT_EQ(Control(u"m_print_speed_high")->GetClass(), "OptionUI");
  EXPECT_EQ(window.GetRoot()->GetAttribute(u"size"), u"1280,800");
}

// Items from the skin do not imply a selection: the combo has two items but its current index
// stays -1. The list's header is counted apart from its rows, so 13 header columns go with a row
// count of 0.
TEST_F(KitFixture, CombosAndListHeadersComeWithTheirItems) {
  auto* mac = window.Find<UiCombo>(u"Toolbar_MAC");
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(mac->GetCount(), 2);
  EXPECT_EQ(mac->GetItemAt(1)->GetText(), u"1");
  EXPECT_EQ(mac->GetCurSel(), -1);
  EXPECT_EQ(list->GetCount(), 0);
  ASSERT_NE(list->GetHeader(), nullptr);
  EXPECT_EQ(list->GetHeader()->GetChildCount(), 13u);
  ASSERT_NE(list->GetHeaderItem(0), nullptr);
  EXPECT_EQ(list->GetHeaderItem(0)->GetAttribute(u"checkbox"), u"true");
  auto* high = window.Find<UiOption>(u"m_print_speed_high");
  EXPECT_TRUE(high->IsSelected());
}

// Both spellings differ from the registered "PreviewUI", and the counter shows that the factory
// ran once for each element rather than sharing one control.
TEST(SkinBuilder, CustomClassesAreFoundInAnyCase) {
  CustomControls custom;
  int made = 0;
  custom.Register("PreviewUI", [&] {
    ++made;
    return std::make_shared<UiControl>("PreviewUI");
  });
  SkinBuild build = BuildSkin("<Window><previewui name='a'/><PREVIEWUI name='b'/></Window>", &custom);
  ASSERT_NE(build.root, nullptr) << build.error;
  EXPECT_EQ(made, 2);
  EXPECT_EQ(build.root->GetChildAt(1)->GetName(), u"b");
  // Create gives null for a class this registry was not told about, although the fixture's own
  // registry has it.
  EXPECT_EQ(custom.Create("BorderContainer"), nullptr);
}

TEST(SkinBuilder, MenuLayoutsBuildTheirItems) {
  SkinBuild build = BuildSkin(
      "<Menu><MenuElement name='remove_all' text='Remove all'/><MenuElement name='remove_task'/></Menu>");
  ASSERT_NE(build.root, nullptr) << build.error;
  EXPECT_EQ(build.root->GetClass(), "MenuUI");
  ASSERT_EQ(build.root->GetChildCount(), 2u);
  EXPECT_EQ(build.root->GetChildAt(0)->GetClass(), "MenuElementUI");
  EXPECT_EQ(build.root->GetChildAt(0)->GetText(), u"Remove all");
}

struct BadSkin {
  const char* xml;
  const char* errorPart;
};

// Each case must give no tree at all, even when the fault is in a nested element. Only part of the
// error text is compared, so the rest of the wording may change.
class SkinBuilderErrors : public ::testing::TestWithParam<BadSkin> {};

TEST_P(SkinBuilderErrors, FailWithAReason) {
  SkinBuild build = BuildSkin(GetParam().xml);
  EXPECT_EQ(build.root, nullptr);
  EXPECT_NE(build.error.find(GetParam().errorPart), std::string::npos) << build.error;
}

// The cases cover a class nobody registered, a tag left open, empty input, and a known control
// inside a parent that does not take it. Empty input is reported as an XML error, not as an empty
// skin.
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinBuilderErrors,
    ::testing::Values(BadSkin{"<Window><Gadget name='x'/></Window>", "unknown control class \"Gadget\""},
                      BadSkin{"<Window><Button></Window>", "skin XML"}, BadSkin{"", "skin XML"},
                      BadSkin{"<List><Button name='x'/></List>", "cannot be placed"}));

}  // namespace
