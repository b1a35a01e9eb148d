#pragma once
// Places the controls of a kit window as the kit's layouts do and stores each place in the model
// (UiControl::SetPos, window pixels). Vertical layouts stack their visible children top-down and
// horizontal ones left to right: a child with a fixed height (width) keeps it, the others share
// what is left equally (the last one takes the remainder); across the layout a child fills the
// layout unless it has a fixed size. "inset" (l,t,r,b) shrinks the layout's own area, "padding"
// (l,t,r,b) keeps space around a child, "childpadding" between children. A child with
// float="true" sits at "pos" (l,t,r,b) inside its parent; without float, "pos" gives a fixed
// size. Tab layouts give every child the whole area and show the one at "selectedid" (0 when
// not given); other containers give every child the whole area.
// Items of combos and lists and popup menus are not placed.
#include <QSize>

#include "platform/ui/UiControl.h"

namespace platform::qt {

// Places the tree under root inside a client area of that size (UI thread).
void ArrangeKit(platform::ui::UiControl& root, QSize client);

// Whether the control is shown: visible itself, in a shown parent and, in a tab layout, the
// selected page. Popup menus and the items of combos and lists are never shown as controls.
bool IsShown(const platform::ui::UiControl& control);

// Controls whose children are controls placed by the layout (not combos, lists or menus).
bool HoldsPlacedChildren(const platform::ui::UiControl& control);

}  // namespace platform::qt
