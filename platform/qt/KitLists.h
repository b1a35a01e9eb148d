#pragma once
// Combos and report lists of a kit window.
// Combo: the items' texts and the selection follow the model; an item the operator picks is
// UiInput::PickComboItem ("itemselect").
// Report list: one column per header item (their fixed widths; the first one, with
// checkbox="true", is the check-all box drawn in the header), one row per list row with its
// column texts, its check box (when the header has the check-all box) and its selection.
// Input: a new current row is UiInput::ClickRow ("itemselect"), a ticked box CheckRow
// ("itemcheck"), a double or right click on a row DoubleClick / RightClick of the row
// ("dbclick", "rclick"), a click on the check-all box Click of that header item, and a column
// dragged to a new width sets the header item's fixed width and, when the drag ends, sends
// "headerdraged" from it.
#include <QComboBox>
#include <QTreeWidget>

#include "platform/qt/KitContext.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"

namespace platform::qt {

QComboBox* MakeKitCombo(KitContext& context, QWidget* parent);
void UpdateKitCombo(KitContext& context, QComboBox& combo, const platform::ui::UiCombo& model);

QTreeWidget* MakeKitList(KitContext& context, QWidget* parent);
void UpdateKitList(KitContext& context, QTreeWidget& list, const platform::ui::UiList& model);

}  // namespace platform::qt
