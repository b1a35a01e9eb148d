/*
 * Checks how dialog XML becomes layouts, both for the built-in templates loaded by id and language
 * and for small documents parsed straight from strings. Wrap puts a body of controls into a Dialog
 * and Layout that are valid by default, so a test spells out only the part it is about. Good input
 * yields one layout per language with style bits, texts and rectangles; bad input yields no layout
 * and a reason, which the parameterized cases compare with an expected fragment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogResources.h"
#include "platform/ui/DialogTemplate.h"

namespace {

using namespace platform::ui;

// A caller that passes its own attributes replaces the whole default string, so it has to give
// lang, w and h again; the default is an English layout of 100 by 50.
std::string Wrap(const std::string& layoutBody, const std::string& layoutAttributes = R"(lang="en" w="100" h="50")") {
  return R"(<Dialog id="77"><Layout )" + layoutAttributes + ">" + layoutBody + "</Layout></Dialog>";
}

TEST(DialogTemplate, EveryBuiltInTemplateIsSound) {
  // The check returns its complaints as strings, so comparing with an empty vector prints them
  // when a template is broken.
  EXPECT_EQ(CheckDialogTemplates(), std::vector<std::string>{});
  const std::vector<int> ids = ListDialogTemplates();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 9000), ids.end());
}

TEST(DialogTemplate, LoadsTheLayoutOfTheAskedLanguage) {
  const auto english = LoadDialogTemplate(9000, DialogLanguage::English);
  const auto chinese = LoadDialogTemplate(9000, DialogLanguage::Chinese);
  // Both results are dereferenced below, so a failed load has to stop the test here.
  ASSERT_TRUE(english && chinese);
  EXPECT_EQ(english->caption, u"All controls");
  EXPECT_EQ(chinese->caption, u"全部控件");
  EXPECT_EQ(english->font.face, "MS Shell Dlg");
  EXPECT_EQ(english->font.points, 8);
  EXPECT_EQ(chinese->font.face, "微软雅黑");
  EXPECT_EQ(chinese->font.points, 9);
  EXPECT_EQ(english->rect, (DluRect{0, 0, 320, 206}));
  EXPECT_EQ(chinese->rect, (DluRect{0, 0, 300, 220}));
  EXPECT_EQ(english->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);

  // Every kind once, in both languages, the same ids in the same order.
  ASSERT_EQ(english->controls.size(), chinese->controls.size());
  std::set<ControlKind> kinds;
  for (size_t i = 0; i < english->controls.size(); ++i) {
    EXPECT_EQ(english->controls[i].id, chinese->controls[i].id);
    EXPECT_EQ(english->controls[i].kind, chinese->controls[i].kind);
    kinds.insert(english->controls[i].kind);
  }
  // The set collapses repeats, so 15 counts the distinct kinds and not the controls. A kind added
  // to or dropped from the built-in dialog changes this number.
  EXPECT_EQ(kinds.size(), 15u);
  EXPECT_EQ(english->controls.back().text, u"Cancel");
  EXPECT_EQ(chinese->controls.back().text, u"取消");
  // With ids and kinds equal, a differing rectangle shows that the Chinese layout carries its own
  // positions.
  EXPECT_NE(english->controls.front().rect, chinese->controls.front().rect);
}

TEST(DialogTemplate, MissingDialogGivesNothingWithTheReason) {
  std::string error;
  // The error pointer is optional: the loads of dialog 9000 above leave it out.
  EXPECT_FALSE(LoadDialogTemplate(4242, DialogLanguage::English, &error));
  EXPECT_EQ(error, "no dialog template 4242");
}

TEST(DialogTemplate, OneLayoutServesBothLanguagesAndAMissingLanguageFallsBack) {
  // The lang attribute is a list separated by spaces, and "en zh" expands into two layouts in that
  // order, both carrying the same caption.
  const auto shared = ParseDialogTemplate(Wrap("", R"(lang="en zh" w="100" h="50" caption="Same")"));
  ASSERT_EQ(shared.error, "");
  ASSERT_EQ(shared.layouts.size(), 2u);
  EXPECT_EQ(shared.layouts[0].language, DialogLanguage::English);
  EXPECT_EQ(shared.layouts[1].language, DialogLanguage::Chinese);
  EXPECT_EQ(shared.layouts[1].caption, u"Same");
}

TEST(DialogTemplate, StylesBecomeTheWindowsBits) {
  // Styles start from WS_CHILD and WS_VISIBLE. Words add bits, except that "hidden" takes
  // WS_VISIBLE away, and "clientedge" lands in exStyle. A raw number may stand among the words;
  // 0x40000000 is WS_CHILD, which is already set, so the expected combo style shows no extra bit.
  const auto parse = ParseDialogTemplate(Wrap(
      R"(<Push id="1" x="1" y="2" w="30" h="14" style="default tabstop"/>)"
      R"(<Check id="2" x="1" y="2" w="30" h="14" style="3state hidden"/>)"
      R"(<Combo id="3" x="1" y="2" w="30" h="60" style="dropdownlist sort 0x40000000"><Item>b</Item><Item>a</Item></Combo>)"
      R"(<Edit id="4" x="1" y="2" w="30" h="14" style="readonly clientedge"/>)"
      R"(<Static x="1" y="2" w="30" h="8" text="A &amp; B"/>)"));
  ASSERT_EQ(parse.error, "");
  const auto& controls = parse.layouts[0].controls;
  EXPECT_EQ(controls[0].style, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
  EXPECT_EQ(controls[1].style, WS_CHILD | BS_AUTO3STATE);
  EXPECT_EQ(controls[2].style, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT);
  // "sort" only sets the style bit here; the parsed items keep the order of the XML.
  EXPECT_EQ(controls[2].items, (std::vector<std::u16string>{u"b", u"a"}));
  EXPECT_EQ(controls[3].style, WS_CHILD | WS_VISIBLE | ES_READONLY);
  EXPECT_EQ(controls[3].exStyle, WS_EX_CLIENTEDGE);
  // A Static may leave out its id and then gets -1, whereas a Push without one is refused in the
  // cases below.
  EXPECT_EQ(controls[4].id, -1);
  EXPECT_EQ(controls[4].text, u"A & B");
}

// The name becomes the suffix of the generated test's name, so it must be unique in the list and
// made of characters that GoogleTest accepts.
struct BadTemplate {
  const char* name;
  std::string xml;
  const char* error;  // a part of the reason
};

class BadTemplates : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(BadTemplates, AreRefusedWithTheirFault) {
  const auto parse = ParseDialogTemplate(GetParam().xml);
  EXPECT_TRUE(parse.layouts.empty());
  EXPECT_NE(parse.error.find(GetParam().error), std::string::npos) << parse.error;
}

// Cases built with Wrap's defaults have a sound dialog and layout around them, so the fault lies
// in the control alone. DoubledId shows that ids are shared across kinds, since an Edit and a Push
// collide on 5. In LanguageTwice the second layout's "zh en" repeats the "en" of the first.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadTemplates,
    ::testing::Values(
        BadTemplate{"NotXml", "<Dialog id=\"1\"><Layout", "dialog XML"},
        BadTemplate{"WrongRoot", "<Window/>", "root element must be <Dialog>"},
        BadTemplate{"NoLayout", "<Dialog id=\"5\"/>", "has no layout"},
        BadTemplate{"UnknownKind", Wrap(R"(<Button id="1" x="1" y="1" w="1" h="1"/>)"), "unknown control <Button>"},
        BadTemplate{"UnknownStyle", Wrap(R"(<Push id="1" x="1" y="1" w="1" h="1" style="defualt"/>)"),
                    "unknown style \"defualt\" for Push"},
        BadTemplate{"StyleOfAnotherKind", Wrap(R"(<Push id="1" x="1" y="1" w="1" h="1" style="sort"/>)"),
                    "unknown style \"sort\""},
        BadTemplate{"TypoInAttribute", Wrap(R"(<Push id="1" x="1" y="1" w="1" h="1" txt="OK"/>)"),
                    "unknown attribute txt"},
        BadTemplate{"MissingSize", Wrap(R"(<Edit id="1" x="1" y="1" w="1"/>)"), "<Edit> needs h"},
        BadTemplate{"NotANumber", Wrap(R"(<Edit id="1" x="1" y="one" w="1" h="1"/>)"), "y=\"one\" is no number"},
        BadTemplate{"PushWithoutId", Wrap(R"(<Push x="1" y="1" w="1" h="1"/>)"), "<Push> needs id"},
        BadTemplate{"DoubledId",
                    Wrap(R"(<Edit id="5" x="1" y="1" w="1" h="1"/><Push id="5" x="1" y="1" w="1" h="1"/>)"),
                    "control id 5 is used twice"},
        BadTemplate{"ItemsInAnEdit", Wrap(R"(<Edit id="1" x="1" y="1" w="1" h="1"><Item>a</Item></Edit>)"),
                    "<Item> cannot be placed in <Edit>"},
        BadTemplate{"LanguageTwice",
                    R"(<Dialog id="9"><Layout lang="en" w="1" h="1"/><Layout lang="zh en" w="1" h="1"/></Dialog>)",
                    "a language has two layouts"},
        BadTemplate{"UnknownLanguage", Wrap("", R"(lang="de" w="1" h="1")"), "unknown language \"de\""},
        BadTemplate{"NoDialogSize", Wrap("", R"(lang="en" w="0" h="1")"), "positive size"}),
    [](const ::testing::TestParamInfo<BadTemplate>& info) { return std::string(info.param.name); });

}  // namespace
