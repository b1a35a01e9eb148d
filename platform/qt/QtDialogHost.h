#pragma once
// The display of the dialog model (platform/ui/Dialog.h): every dialog whose window is made gets
// a Qt window - a QDialog, or for a child page a widget inside its parent's window - with a
// widget per control (DialogWidgets.h) at the control's rectangle, the template font, the
// caption and the close box of its style. It follows the dialog through its change observer
// (once control is back in the event loop, or at once with Sync) and turns the operator's input
// into DialogInput: clicks, typing, picks, focus changes, Enter and Esc, the close box.
// The window takes the control skin unless g_skinSuppressed is set when it is made. The skin
// sizes its controls when the window is made, before WM_INITDIALOG, and the dialog model is
// told the new rectangles, as the dialog's own code reads them afterwards.
// Constructed on the GUI thread, it installs itself as the dialog host (platform/ui/DialogHost.h)
// and as the pointer source (platform/ui/PointerPosition.h) until it is destroyed.
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/PointerPosition.h"

class QWidget;

namespace platform::qt {

class DialogWindow;

class QtDialogHost : public platform::ui::DialogHost {
 public:
  QtDialogHost();
  ~QtDialogHost() override;
  QtDialogHost(const QtDialogHost&) = delete;
  QtDialogHost& operator=(const QtDialogHost&) = delete;

  void DialogCreated(platform::ui::Dialog& dialog) override;
  void DialogDestroyed(platform::ui::Dialog& dialog) override;

  // The window of a dialog whose window exists, else null.
  QWidget* WindowOf(const platform::ui::Dialog& dialog) const;
  // The widget of a control of such a dialog, else null.
  QWidget* WidgetOf(const platform::ui::DialogControl* control) const;
  // Brings the dialog's window in step with the model now.
  void Sync(const platform::ui::Dialog& dialog);
  // The display's pointer in the dialog's client pixels while it is over the dialog's window.
  std::optional<platform::ui::PointerPoint> PointerIn(const platform::ui::Dialog& dialog) const;

 private:
  // Owned until the dialog's window goes; then each deletes itself (DialogWindow::Detach).
  std::map<const platform::ui::Dialog*, std::unique_ptr<DialogWindow>> windows_;
};

}  // namespace platform::qt
