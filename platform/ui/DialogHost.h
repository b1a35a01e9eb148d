#pragma once
// The display backend's view of dialogs: it is told when a dialog's window is made (its controls
// exist; WM_INITDIALOG follows, then the dialog shows when it is modal or its template says
// "visible") and when it goes. It renders the dialog and follows it through the dialog's change
// observer (Dialog::SetChangeObserver). Headless, there is no host.
namespace platform::ui {

class Dialog;

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void DialogCreated(Dialog& dialog) = 0;
  // Before the window goes; the dialog and its controls are still there.
  virtual void DialogDestroyed(Dialog& dialog) = 0;
};

// Installs the host (UI thread; null removes it). It must outlive the dialogs it is told about.
void SetDialogHost(DialogHost* host);
DialogHost* GetDialogHost();

}  // namespace platform::ui
