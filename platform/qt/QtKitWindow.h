#pragma once
// A kit window (UiWindowModel) as a Qt top-level window. The model's root ("Window": "size",
// "mininfo", its text as the title) is the window itself; every control below it gets a widget
// (KitWidgets.h) at the place the kit's layout gives it (KitLayout.h, stored in the model), so
// each shown control lies at its model rectangle. The window follows the model through its
// change observer (the widgets are brought in step once control returns to the event loop, or
// at once with Sync) and turns input into the model's notifications (KitInput.h, KitLists.h,
// KitMenus.h). Resizing lays the window out again and sends "windowsize" from the root control
// (the first control inside "Window"); the first Show sends "windowinit".
// GUI thread only; the model's UI loop must run on it (QtUiLoop). The window has the plain look:
// the control skin of the dialogs does not apply to it.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qt/KitContext.h"
#include "platform/qt/KitInput.h"
#include "platform/qt/KitMenus.h"

namespace platform::qt {

class KitControlWidget;

class QtKitWindow {
 public:
  // skinFolder: where the skin's image files are, when not built in (KitImages.h).
  explicit QtKitWindow(platform::ui::UiWindowModel& model, std::u16string skinFolder = {});
  ~QtKitWindow();
  QtKitWindow(const QtKitWindow&) = delete;
  QtKitWindow& operator=(const QtKitWindow&) = delete;

  QWidget& Window();
  void Show();
  // Brings every widget in step with the model now.
  void Sync();
  // The widget of a control of the window; null for controls without one (items, rows, menus).
  QWidget* WidgetOf(const platform::ui::UiControl* control) const;

 private:
  class Watcher;
  void ScheduleSync();
  void SyncControl(platform::ui::UiControl& control, QWidget& parent, const platform::ui::UiRect& parentRect,
                   std::vector<QWidget*>& tabOrder);
  void Resized();

  platform::ui::UiWindowModel& model_;
  KitContext context_;
  KitControlWidget* window_ = nullptr;
  KitInput* input_ = nullptr;  // owned by the window widget
  KitMenus menus_;
  std::unordered_map<platform::ui::ControlId, QPointer<QWidget>> widgets_;
  std::set<platform::ui::ControlId> seen_;  // controls met by the sync running
  std::vector<QPointer<QWidget>> tabOrder_;
  bool syncQueued_ = false;
  bool inSync_ = false;
  bool initSent_ = false;
};

}  // namespace platform::qt
