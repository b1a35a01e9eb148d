/*
 * Keeps Qt popups in step with the visible MenuUI controls of a window's control tree. Sync
 * gathers the menus, has Build fill a popup for those newly visible and takes down those no longer
 * wanted; open_ holds the popups by control id. Choices and closings travel back to the model
 * through Qt signals, and the controls are looked up by id again at that moment.
 */
#include "platform/qt/KitMenus.h"
#include "platform/ui/UiWatch.h"

#include <functional>
#include <set>

namespace platform::qt {
namespace {

using platform::ui::ControlId;
using platform::ui::UiControl;

// Does not look inside a menu it has found; AddItems walks what lies below. A null control adds
// nothing, so Sync with a null root closes the popups still open.
void FindMenus(UiControl* control, std::vector<UiControl*>& menus) {
  if (control == nullptr) return;
  if (control->GetClass() == "MenuUI") {
    menus.push_back(control);
    return;
  }
  for (size_t i = 0; i < control->GetChildCount(); ++i) FindMenus(control->GetChildAt(i), menus);
}

void AddItems(KitContext& context, QMenu& menu, UiControl& parent) {
  for (size_t i = 0; i < parent.GetChildCount(); ++i) {
    UiControl* item = parent.GetChildAt(i);
    if (item->GetClass() != "MenuElementUI" || !item->IsVisible()) continue;
    if (item->GetAttribute(u"line") == u"true") {
      menu.addSeparator();
      continue;
    }
    const QString text = ToQString(item->GetText());
    if (item->GetChildCount() > 0) {
      QMenu* sub = menu.addMenu(text);
      sub->setEnabled(item->IsEnabled());
      AddItems(context, *sub, *item);
      continue;
    }
    QAction* action = menu.addAction(text);
    action->setEnabled(item->IsEnabled());
    const ControlId id = item->GetId();
    // The action holds the id, not the item's pointer: an item removed while the popup is open is
    // then not found, and nothing is sent.
    QObject::connect(action, &QAction::triggered, &menu, [&context, id] {
      if (UiControl* chosen = context.Model().FindControlById(id)) context.Model().SendNotify(chosen, "itemclick");
    });
  }
}

}  // namespace

KitMenus::~KitMenus() {
  for (auto& [id, menu] : open_) delete menu.data();
}

QMenu* KitMenus::Build(UiControl& control) {
  auto* menu = new QMenu(context_.Window());
  AddItems(context_, *menu, control);
  const ControlId id = control.GetId();
  QObject::connect(menu, &QMenu::aboutToHide, menu, [this, id, menu] {
    // After the chosen item's "itemclick": the menu control turns invisible.
    QMetaObject::invokeMethod(
        menu,
        platform::ui::WatchedCall("menu closed",
                                  [this, id, menu] {
                                    if (UiControl* gone = context_.Model().FindControlById(id)) gone->SetVisible(false);
                                    auto it = open_.find(id);
                                    // Erases the entry only if it still holds this popup, as Sync
                                    // may have put a newer one under the same id before this
                                    // queued call ran.
                                    if (it != open_.end() && it->second == menu) open_.erase(it);
                                    menu->deleteLater();
                                  }),
        Qt::QueuedConnection);
  });
  return menu;
}

void KitMenus::Sync(UiControl* root) {
  std::vector<UiControl*> menus;
  FindMenus(root, menus);
  std::set<ControlId> wanted;
  for (UiControl* control : menus) {
    if (!control->IsVisible()) continue;
    wanted.insert(control->GetId());
    // A QPointer that has become null counts as closed, so the popup is built again.
    if (open_.count(control->GetId()) != 0 && open_[control->GetId()]) continue;
    QMenu* menu = Build(*control);
    open_[control->GetId()] = menu;
    const platform::ui::UiRect at = control->GetPos();
    const QPoint global = context_.Window() != nullptr ? context_.Window()->mapToGlobal(QPoint(at.left, at.top))
                                                       : QPoint(at.left, at.top);
    menu->popup(global);
  }
  for (auto it = open_.begin(); it != open_.end();) {
    if (wanted.count(it->first) == 0 || !it->second) {
      if (it->second) {
        // With signals blocked aboutToHide is not emitted, so the closing step set up in Build
        // does not run and the deletion is done here.
        it->second->blockSignals(true);
        it->second->hide();
        it->second->deleteLater();
      }
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::qt
