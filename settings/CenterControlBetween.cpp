/*
 * Places a control so that its middle lies halfway between the bottom edges of two rectangles.
 */
#include "settings/CenterControlBetween.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControl.h"

using platform::ui::UiRect;

UiRect CenteredBetween(const UiRect& upper, const UiRect& lower, const UiRect& control) {
    const int height = control.Height();
    // With bottoms at 100 and 160 and a height of 20, top is 100 + 20 = 120.
    const int top = upper.bottom + (lower.bottom - upper.bottom - height) / 2;
    return {control.left, top, control.right, top + height};
}

void CenterControlBetween(platform::ui::Dialog&, const UiRect& upper, const UiRect& lower,
                          platform::ui::DialogControl* control) {
    if (control == nullptr) return;
    control->MoveWindow(CenteredBetween(upper, lower, control->GetRect()));
}
