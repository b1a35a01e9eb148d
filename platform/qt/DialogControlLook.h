#pragma once
// A dialog control's own text colour and font (platform/ui DialogControl::SetTextColor /
// SetFont) on its widget. The colour goes to the text roles of the widget's palette, the font
// (its points at the screen's dpi) replaces the dialog's or the skin's; taking either back
// restores what the widget showed before. A skinned static with a look of its own is painted
// as a plain label, so the look shows (the skin's static painting would hide it).
#include <QWidget>

#include "platform/ui/DialogControl.h"

namespace platform::qt {

void ApplyControlLook(QWidget& widget, const platform::ui::DialogControl& control);

// True while the widget shows a colour or a font of its control's own.
bool HasOwnLook(const QWidget& widget);

}  // namespace platform::qt
