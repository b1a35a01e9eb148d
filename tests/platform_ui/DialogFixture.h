/*
 * Gives tests a dialog they can drive and a record of what it was told, to be compared as strings
 * in order of arrival. Input and control calls raise notifications, the dialog's message map turns
 * them into log entries, and the hooks onInit, onApply and onSpin let a test act from inside a
 * handler. RecordingHost collects what the display side would hear, and has to exist before the
 * dialog is created. DialogFixture ties loop, dialog and input together and empties the log after
 * creation, so a test sees only what it caused.
 */
#pragma once
// The test dialog 9000 (resources/dialogs/9000_all_controls.xml: one control of every kind) on a
// headless UI loop whose thread is the test's. Its message map writes every notification it gets
// into a log as "<name> <control id>".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"

namespace dialog_test {

using namespace platform::ui;

constexpr int kAllControls = 9000;
// The log entries contain these numbers, and the map's ranges cover 1000 to 1099. The three radio
// buttons need consecutive ids because CheckRadioButton takes the first and last of a range.
enum : int {
  IDC_NAME_LABEL = 1000,
  IDC_NAME = 1001,
  IDC_APPLY = 1002,
  IDC_HEATER = 1003,
  IDC_MIXED = 1004,
  IDC_MODE_GROUP = 1010,
  IDC_FAST = 1011,
  IDC_SLOW = 1012,
  IDC_DRAFT = 1013,
  IDC_ALIGN = 1020,
  IDC_WORD = 1021,
  IDC_COLOURS = 1030,
  IDC_JOBS = 1040,
  IDC_PROGRESS = 1050,
  IDC_SPEED = 1051,
  IDC_COUNT = 1052,
  IDC_COUNT_SPIN = 1053,
  IDC_PAGES = 1060,
  IDC_DATE = 1070,
  IDC_ADDRESS = 1080,
  IDC_HELP = 1090,
};

inline std::string Entry(const char* name, int id) { return std::string(name) + " " + std::to_string(id); }

class AllControlsDialog : public Dialog {
 public:
  explicit AllControlsDialog(UiLoop& loop, Dialog* parent = nullptr) : Dialog(loop, kAllControls, parent) {
    // The returned handlers keep the name as a bare pointer, so it has to be a string literal or
    // something else that outlives the dialog.
    auto record = [this](const char* name) { return [this, name](int id) { log.push_back(Entry(name, id)); }; };
    // These handlers leave the result alone, so logging a notification never refuses it.
    auto notified = [this](const char* name) {
      return [this, name](int id, NotifyHeader*, intptr_t*) { log.push_back(Entry(name, id)); };
    };
    // The order matters, since the first matching entry takes the message: Apply is logged as
    // "OnApply 1002" because its own entry stands before the BN_CLICKED range. The combo and list
    // box entries are limited to their own ids because different control kinds reuse the same code
    // numbers, such as 1 for both CBN_SELCHANGE and LBN_SELCHANGE.
    AddMessageMap({
        ON_BN_CLICKED(IDC_APPLY, &AllControlsDialog::OnApply),
        // STN_CLICKED and BN_CLICKED are both 0: the static's entry comes before the range.
        ON_STN_CLICKED(IDC_HELP, [this] { log.push_back(Entry("STN_CLICKED", IDC_HELP)); }),
        ON_CONTROL_RANGE(BN_CLICKED, 1000, 1099, record("BN_CLICKED")),
        ON_CONTROL_RANGE(EN_CHANGE, 1000, 1099, record("EN_CHANGE")),
        ON_CONTROL_RANGE(EN_SETFOCUS, 1000, 1099, record("EN_SETFOCUS")),
        ON_CONTROL_RANGE(EN_KILLFOCUS, 1000, 1099, record("EN_KILLFOCUS")),
        ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_ALIGN, IDC_WORD, record("CBN_SELCHANGE")),
        ON_CONTROL_RANGE(CBN_EDITCHANGE, IDC_ALIGN, IDC_WORD, record("CBN_EDITCHANGE")),
        ON_CONTROL_RANGE(CBN_SETFOCUS, IDC_ALIGN, IDC_WORD, record("CBN_SETFOCUS")),
        ON_CONTROL_RANGE(CBN_KILLFOCUS, IDC_ALIGN, IDC_WORD, record("CBN_KILLFOCUS")),
        ON_LBN_SELCHANGE(IDC_COLOURS, [this] { log.push_back(Entry("LBN_SELCHANGE", IDC_COLOURS)); }),
        ON_LBN_DBLCLK(IDC_COLOURS, [this] { log.push_back(Entry("LBN_DBLCLK", IDC_COLOURS)); }),
        ON_CONTROL_RANGE(LBN_SETFOCUS, IDC_COLOURS, IDC_COLOURS, record("LBN_SETFOCUS")),
        ON_CONTROL_RANGE(LBN_KILLFOCUS, IDC_COLOURS, IDC_COLOURS, record("LBN_KILLFOCUS")),
        ON_NOTIFY(LVN_ITEMCHANGED, IDC_JOBS, &AllControlsDialog::OnJobChanged),
        ON_NOTIFY_RANGE(NM_CLICK, 1000, 1099, notified("NM_CLICK")),
        ON_NOTIFY_RANGE(NM_DBLCLK, 1000, 1099, notified("NM_DBLCLK")),
        ON_NOTIFY_RANGE(NM_SETFOCUS, 1000, 1099, notified("NM_SETFOCUS")),
        ON_NOTIFY_RANGE(NM_KILLFOCUS, 1000, 1099, notified("NM_KILLFOCUS")),
        ON_NOTIFY_RANGE(TCN_SELCHANGING, 1000, 1099, notified("TCN_SELCHANGING")),
        ON_NOTIFY_RANGE(TCN_SELCHANGE, 1000, 1099, notified("TCN_SELCHANGE")),
        ON_NOTIFY(UDN_DELTAPOS, IDC_COUNT_SPIN, &AllControlsDialog::OnSpinDelta),
        ON_NOTIFY_RANGE(DTN_DATETIMECHANGE, 1000, 1099, notified("DTN_DATETIMECHANGE")),
        ON_NOTIFY_RANGE(IPN_FIELDCHANGED, 1000, 1099, notified("IPN_FIELDCHANGED")),
        ON_WM_HSCROLL(&AllControlsDialog::OnHScroll),
        ON_WM_VSCROLL([this](uint32_t code, int pos, DialogControl* control) {
          log.push_back(Entry("WM_VSCROLL", control != nullptr ? control->GetDlgCtrlID() : 0) + " " +
                        std::to_string(code) + " " + std::to_string(pos));
        }),
        ON_WM_TIMER([this](uintptr_t id) { log.push_back(Entry("WM_TIMER", static_cast<int>(id))); }),
        ON_WM_DESTROY([this] { log.push_back("WM_DESTROY"); }),
    });
  }

  bool OnInitDialog() override {
    log.push_back("OnInitDialog");
    // The hook runs after the log entry and before the base class does its part, so anything it
    // logs follows "OnInitDialog".
    if (onInit) onInit(*this);
    return Dialog::OnInitDialog();
  }
  void OnOK() override {
    // Logged before the base class acts, so entries caused by closing come after this one.
    log.push_back("OnOK");
    Dialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("OnCancel");
    Dialog::OnCancel();
  }

  void OnApply() {
    log.push_back(Entry("OnApply", IDC_APPLY));
    if (onApply) onApply(*this);
  }
  void OnJobChanged(NotifyHeader* header, intptr_t*) {
    // The cast relies on the map sending only LVN_ITEMCHANGED here, whose header is the start of a
    // ListViewNotify.
    auto* change = static_cast<ListViewNotify*>(header);
    log.push_back(Entry("LVN_ITEMCHANGED", header->idFrom) + " row " + std::to_string(change->item) + " " +
                  std::to_string(change->oldState) + "->" + std::to_string(change->newState));
  }
  void OnSpinDelta(NotifyHeader* header, intptr_t* result) {
    auto* step = static_cast<UpDownNotify*>(header);
    // Logged before the hook, which may change the position: a step from 4999 is recorded as 4999
    // even when the hook moves it to 500. Without a hook the result is not written.
    log.push_back(Entry("UDN_DELTAPOS", header->idFrom) + " " + std::to_string(step->pos) + " " +
                  std::to_string(step->delta));
    if (onSpin) *result = onSpin(*step);
  }
  void OnHScroll(uint32_t code, int pos, DialogControl* control) {
    log.push_back(Entry("WM_HSCROLL", control != nullptr ? control->GetDlgCtrlID() : 0) + " " + std::to_string(code) +
                  " " + std::to_string(pos));
  }

  std::vector<std::string> log;
  std::function<void(AllControlsDialog&)> onInit;
  std::function<void(AllControlsDialog&)> onApply;
  std::function<intptr_t(UpDownNotify&)> onSpin;
};

// Records what the display backend would be told.
class RecordingHost : public DialogHost {
 public:
  // There is one host for the whole program, and the destructor sets it to none instead of
  // restoring an earlier one, so recorders cannot be nested. The observer given to each dialog
  // points back here, so declare the recorder before the dialog to have it destroyed later.
  RecordingHost() { SetDialogHost(this); }
  ~RecordingHost() override { SetDialogHost(nullptr); }
  void DialogCreated(Dialog& dialog) override {
    events.push_back("created " + std::to_string(dialog.GetTemplateId()));
    dialog.SetChangeObserver([this](const Dialog& d, const DialogControl* control) {
      // A null control means the dialog itself changed. Only a flip of its visibility becomes an
      // event; other changes to the dialog are passed over.
      if (control == nullptr) {
        if (d.IsWindowVisible() != visible) events.push_back(std::string("dialog ") + (d.IsWindowVisible() ? "shown" : "hidden"));
        visible = d.IsWindowVisible();
      } else {
        changed.push_back(control->GetDlgCtrlID());
      }
    });
  }
  void DialogDestroyed(Dialog& dialog) override { events.push_back("destroyed " + std::to_string(dialog.GetTemplateId())); }

  std::vector<std::string> events;  // made, gone, shown and hidden
  std::vector<int> changed;         // ids of changed controls
  bool visible = false;
};

// A modeless English dialog 9000 on the test thread's loop.
class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is chosen before Create, which builds the controls. A failed assertion here
    // keeps the test body from running.
    dialog.SetLanguage(DialogLanguage::English);
    ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
    dialog.log.clear();
  }

  template <class T>
  T& Item(int id) {
    T* control = dialog.GetDlgItemAs<T>(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return *control;
  }

  // The order of these members is needed: the dialog takes the loop and the input takes the
  // dialog, and they are destroyed in reverse.
  PlainUiLoop loop;
  AllControlsDialog dialog{loop};
  DialogInput input{dialog};
};

}  // namespace dialog_test
