/*
 * Centres a control in the gap between two heights by moving it vertically only.
 */
#include "calibration/CenterControlVertically.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DpiScale.h"

using platform::ui::UiRect;

void CenterControlVertically(platform::ui::Dialog&, int referenceBottom, int frameBottom,
                             platform::ui::DialogControl* control) {
    if (control == nullptr) return;
    UiRect r = control->GetRect();
    const int height = r.Height();
    // With bottoms 100 and 200, height 20 and scale 1.5, the top is 100 + (100 - 30) / 2 = 135 and
    // the bottom 155.
    r.top = referenceBottom + int((frameBottom - referenceBottom - height * platform::ui::GetDpiScale()) / 2);
    r.bottom = r.top + height;
    control->MoveWindow(r);
}
