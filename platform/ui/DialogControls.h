#pragma once
// Every control kind of the dialog model, and the factory that makes the control of a template
// entry. Static controls are plain DialogControls; push, check and radio buttons and group boxes
// are ButtonControls.
#include <memory>

#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogDatePicker.h"
#include "platform/ui/DialogEdit.h"
#include "platform/ui/DialogIpAddress.h"
#include "platform/ui/DialogListBox.h"
#include "platform/ui/DialogRange.h"
#include "platform/ui/DialogReportList.h"
#include "platform/ui/DialogSpin.h"
#include "platform/ui/DialogTab.h"

namespace platform::ui {

std::shared_ptr<DialogControl> MakeDialogControl(Dialog& dialog, const ControlTemplate& control, const UiRect& rect);

}  // namespace platform::ui
