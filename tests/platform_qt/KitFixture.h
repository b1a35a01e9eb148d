/*
 * Builds a window model from the test skin, attaches a QtKitWindow to it and collects what the
 * model notifies in a list that tests compare with. SetUp puts the model's root and the notifier
 * in place before the window is made, then waits until it is active. Tests act on the widgets or
 * the model, call Settle() when the window has to catch up, and read seen.
 */
#pragma once
// The test skin's window on the Qt UI loop, rendered offscreen, with every notification recorded.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/res/Resources.h"
#include "platform/ui/SkinBuilder.h"
#include "platform/ui/UiWindowModel.h"

namespace kit_test {

using namespace platform::ui;

// wParam defaults to 0, so an expected entry that names just type and sender also demands a wParam
// of 0.
struct Seen {
  std::string type;
  std::u16string sender;
  uintptr_t wParam = 0;
  bool operator==(const Seen&) const = default;
};

// Google Test finds this by argument lookup and uses it to print readable entries when a
// comparison fails.
inline void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.type << " from " << platform::Utf16ToUtf8(seen.sender) << " (" << seen.wParam << ")";
}

// A custom control that keeps the raw mouse events its handler gets.
class RecordingControl : public UiControl {
 public:
  RecordingControl() : UiControl("PreviewUI") {}
  void DoEvent(const UiEvent& event) override { events.push_back(event); }
  std::vector<UiEvent> events;
};

inline CustomControls TestControls() {
  CustomControls custom;
  custom.Register("PreviewUI", [] { return std::make_shared<RecordingControl>(); });
  // The control made for a BorderContainer element reports the class name CircleProgress.
  custom.Register("BorderContainer", [] { return std::make_shared<UiControl>("CircleProgress"); });
  return custom;
}

class KitWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto xml = platform::res::LoadResourceText("skin/test_main.xml");
    ASSERT_TRUE(xml.has_value());
    const CustomControls custom = TestControls();
    SkinBuild build = BuildSkin(*xml, &custom);
    ASSERT_EQ(build.error, "");
    model.SetRoot(build.root);
    model.AddNotifier([this](const UiNotify& notify) {
      // Timer notifications depend on how long a test runs and would make exact comparisons fail
      // at random.
      if (notify.type == "timer") return;
      seen.push_back({notify.type, notify.sender->GetName(), notify.wParam});
    });
    kit = std::make_unique<platform::qt::QtKitWindow>(model);
    kit->Show();
    kit->Window().activateWindow();  // focus events need the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&kit->Window()));
    qt_test::Pump(20);
    // Drops what showing and activating the window sent, so tests start from an empty list.
    seen.clear();
  }
  // The window refers to the model, so it goes first, while the model is alive.
  void TearDown() override { kit.reset(); }

  UiControl* Control(const std::u16string& name) { return model.FindControl(name); }
  QWidget* Widget(const std::u16string& name) { return kit->WidgetOf(Control(name)); }
  // Lets the window follow the model's changes.
  void Settle() { qt_test::Pump(20); }
  std::vector<std::string> Types() const {
    std::vector<std::string> types;
    for (const Seen& s : seen) types.push_back(s.type);
    return types;
  }

  platform::qt::QtUiLoop loop;
  // Built from loop, which therefore has to be declared before it.
  UiWindowModel model{loop};
  std::unique_ptr<platform::qt::QtKitWindow> kit;
  std::vector<Seen> seen;
};

}  // namespace kit_test
