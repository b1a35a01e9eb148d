/*
 * Creates check boxes at run time in a grid laid over a group box, with ids that count up from
 * firstId in the order of the texts.
 */
#include "calibration/CleanStepBoxes.h"

#include "platform/os/TextCodec.h"

using namespace platform::ui;

namespace calibration {

void CreateStepBoxes(Dialog& dialog, int groupId, int firstId, const std::vector<std::string>& texts, int width,
                     int topInset) {
    DialogControl* group = dialog.GetDlgItem(groupId);
    // Without the group box there is no grid to place them in, so none are made.
    if (group == nullptr) return;
    const UiRect box = group->GetRect();
    const int columnWidth = box.Width() / 5;
    const int rowHeight = box.Height() / 7;
    for (size_t n = 0; n < texts.size(); ++n) {
        ControlTemplate control;
        control.id = firstId + int(n);
        control.kind = ControlKind::CheckBox;
        control.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        control.text = platform::Utf8ToUtf16(texts[n]);
        // In a 500 by 210 group the cells are 100 by 30. Box n = 7 falls in column 2, row 1, so it
        // starts 218 right of the group's left edge and 30 + topInset below its top.
        const int left = box.left + int(n % 5) * columnWidth + 18;
        const int top = box.top + int(n / 5) * rowHeight + topInset;
        dialog.CreateDlgItem(control, UiRect{left, top, left + width, top + 22});
    }
}

}  // namespace calibration
