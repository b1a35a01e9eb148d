#pragma once
// A kit window built from the test skin on a headless UI loop whose thread is the test's.
#include <gtest/gtest.h>

#include <memory>

#include "platform/os/TextCodec.h"
#include "platform/res/Resources.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/SkinBuilder.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiWindowModel.h"

namespace kit_test {

using namespace platform::ui;

inline CustomControls TestCustomControls() {
  CustomControls custom;
  custom.Register("PreviewUI", [] { return std::make_shared<UiControl>("PreviewUI"); });
  custom.Register("BorderContainer", [] { return std::make_shared<UiControl>("CircleProgress"); });
  return custom;
}

inline std::shared_ptr<UiControl> BuildTestSkin() {
  auto xml = platform::res::LoadResourceText("skin/test_main.xml");
  if (!xml) return nullptr;
  const CustomControls custom = TestCustomControls();
  SkinBuild build = BuildSkin(*xml, &custom);
  EXPECT_EQ(build.error, "");
  return build.root;
}

// Rows for the task list, named by their job (column 1).
inline std::shared_ptr<UiListRow> MakeRow() { return std::make_shared<UiListRow>(); }

class KitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto root = BuildTestSkin();
    ASSERT_NE(root, nullptr);
    window.SetRoot(root);
    list = window.Find<UiList>(u"task_list");
    ASSERT_NE(list, nullptr);
  }

  UiControl* Control(const std::u16string& name) { return window.FindControl(name); }

  PlainUiLoop loop;
  UiWindowModel window{loop};
  UiList* list = nullptr;
};

}  // namespace kit_test
