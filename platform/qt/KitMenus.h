#pragma once
// Popup menus of a kit window. A menu is a "Menu" control (class "MenuUI") in the window's tree
// with "MenuElement" items (items with items of their own open a submenu; an item with the
// attribute line="true" is a separator); it takes no place in the layout. While the menu control
// is visible its popup shows with its top-left at the control's place (window pixels). A chosen
// item sends "itemclick" from the item; when the popup closes, chosen or not, the menu control is
// made invisible, so the model knows it closed.
#include <QMenu>
#include <QPointer>

#include <map>

#include "platform/qt/KitContext.h"

namespace platform::qt {

class KitMenus {
 public:
  explicit KitMenus(KitContext& context) : context_(context) {}
  ~KitMenus();

  // Opens the popups of the visible menus under root and closes the others.
  void Sync(platform::ui::UiControl* root);

 private:
  QMenu* Build(platform::ui::UiControl& menu);

  KitContext& context_;
  std::map<platform::ui::ControlId, QPointer<QMenu>> open_;
};

}  // namespace platform::qt
