// The mouse and keys over an owner-drawn button (a view that draws itself) reach its input handler
// as records, after the focus has moved to it; input that would go nowhere for any control goes
// nowhere here too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"

namespace dialog_test {
namespace {

constexpr int kSurface = 1097;

class OwnerInput : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    ControlTemplate surface;
    surface.id = kSurface;
    surface.kind = ControlKind::PushButton;
    surface.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    ASSERT_NE(dialog.CreateDlgItem(surface, UiRect{10, 10, 210, 110}), nullptr);
    Surface().SetOwnerInput([this](const OwnerInputEvent& event) {
      seen.push_back(event);
      focusWhenSeen.push_back(dialog.GetFocus() != nullptr ? dialog.GetFocus()->GetDlgCtrlID() : 0);
    });
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_NAME));
    dialog.log.clear();
  }
  ButtonControl& Surface() { return Item<ButtonControl>(kSurface); }

  std::vector<OwnerInputEvent> seen;
  std::vector<int> focusWhenSeen;
};

TEST_F(OwnerInput, EachRecordReachesTheHandlerAndPressesAndKeysTakeTheFocusFirst) {
  struct Case {
    OwnerInputEvent event;
    bool takesFocus;
  };
  const Case cases[] = {
      {{OwnerInputKind::MouseMove, 5, 6, 0, 0, 0}, false},
      {{OwnerInputKind::MouseWheel, 7, 8, MK_SHIFT, -WHEEL_DELTA, 0}, false},
      {{OwnerInputKind::LButtonUp, 1, 2, MK_CONTROL, 0, 0}, false},
      {{OwnerInputKind::RButtonUp, 1, 2, 0, 0, 0}, false},
      {{OwnerInputKind::LButtonDown, 150, 99, MK_LBUTTON | MK_SHIFT, 0, 0}, true},
      {{OwnerInputKind::LButtonDblClk, 3, 4, MK_LBUTTON, 0, 0}, true},
      {{OwnerInputKind::RButtonDown, 0, 0, MK_RBUTTON, 0, 0}, true},
      {{OwnerInputKind::RButtonDblClk, 9, 9, MK_RBUTTON, 0, 0}, true},
      {{OwnerInputKind::KeyDown, 0, 0, 0, 0, 0x27}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event.kind));
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_NAME));
    dialog.log.clear();
    seen.clear();
    focusWhenSeen.clear();
    ASSERT_TRUE(input.OwnerInput(kSurface, c.event));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, c.event.kind);
    EXPECT_EQ(seen[0].x, c.event.x);
    EXPECT_EQ(seen[0].y, c.event.y);
    EXPECT_EQ(seen[0].buttons, c.event.buttons);
    EXPECT_EQ(seen[0].wheelDelta, c.event.wheelDelta);
    EXPECT_EQ(seen[0].key, c.event.key);
    EXPECT_EQ(focusWhenSeen[0], c.takesFocus ? kSurface : IDC_NAME);
    // The edit that had the focus is told it lost it, before the handler runs.
    const std::vector<std::string> lost{Entry("EN_KILLFOCUS", IDC_NAME)};
    EXPECT_EQ(dialog.log, c.takesFocus ? lost : std::vector<std::string>{});
  }
}

TEST_F(OwnerInput, InputGoesNowhereWhereNoControlWouldTakeIt) {
  const OwnerInputEvent press{OwnerInputKind::LButtonDown, 1, 1, MK_LBUTTON, 0, 0};
  const OwnerInputEvent key{OwnerInputKind::KeyDown, 0, 0, 0, 0, 0x25};
  // A button without a handler, a control that is no button, a missing one.
  EXPECT_FALSE(input.OwnerInput(IDC_APPLY, press));
  EXPECT_FALSE(input.OwnerInput(IDC_NAME, press));
  EXPECT_FALSE(input.OwnerInput(4711, press));

  Surface().EnableWindow(false);
  EXPECT_FALSE(input.OwnerInput(kSurface, press));
  EXPECT_FALSE(input.OwnerInput(kSurface, key));
  Surface().EnableWindow(true);
  Surface().ShowWindow(SW_HIDE);
  EXPECT_FALSE(input.OwnerInput(kSurface, key));
  Surface().ShowWindow(SW_SHOW);
  {
    // The input block stops the mouse, not the keys.
    ScopedMouseBlock block(loop);
    EXPECT_FALSE(input.OwnerInput(kSurface, press));
    EXPECT_FALSE(input.OwnerInput(kSurface, OwnerInputEvent{OwnerInputKind::MouseWheel, 0, 0, 0, WHEEL_DELTA, 0}));
    EXPECT_TRUE(input.OwnerInput(kSurface, key));
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, OwnerInputKind::KeyDown);
  EXPECT_EQ(dialog.GetFocus(), &Surface());
  EXPECT_TRUE(input.OwnerInput(kSurface, press));

  // A cleared handler takes nothing; after the window is gone nothing goes anywhere.
  Surface().SetOwnerInput(nullptr);
  EXPECT_FALSE(input.OwnerInput(kSurface, press));
  dialog.DestroyWindow();
  EXPECT_FALSE(input.OwnerInput(kSurface, key));
}

TEST_F(OwnerInput, AHandlerThatEndsTheWindowOrReplacesItselfIsSafe) {
  int calls = 0;
  Surface().SetOwnerInput([this, &calls](const OwnerInputEvent&) {
    ++calls;
    Surface().SetOwnerInput(nullptr);  // the running handler's captures must stay alive
    dialog.DestroyWindow();
  });
  EXPECT_TRUE(input.OwnerInput(kSurface, OwnerInputEvent{OwnerInputKind::LButtonDblClk, 1, 1, MK_LBUTTON, 0, 0}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
  EXPECT_FALSE(input.OwnerInput(kSurface, OwnerInputEvent{}));
}

}  // namespace
}  // namespace dialog_test
