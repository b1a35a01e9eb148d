/*
 * ArrangeKit walks the control tree downwards: Place stores a rectangle, and PlaceChildren divides
 * it and calls Place for the children, until a control holds no placed children. Sizes and edges
 * are read from the attributes on each pass, so a changed attribute takes effect with the next
 * ArrangeKit. IsShown goes the other way, from a control up through its parents.
 */
#include "platform/qt/KitLayout.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/TextCodec.h"

namespace platform::qt {
namespace {

using platform::ui::UiControl;
using platform::ui::UiRect;

struct Edges {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// All or nothing: "5,5" yields four zeros, not the two numbers that were read.
Edges ParseEdges(const std::u16string& text) {
  Edges e;
  if (std::sscanf(platform::Utf16ToUtf8(text).c_str(), "%d,%d,%d,%d", &e.left, &e.top, &e.right, &e.bottom) != 4) return {};
  return e;
}

// Reads a leading number, so "12px" gives 12; text without one gives 0.
int ParseInt(const std::u16string& text) {
  int value = 0;
  return std::sscanf(platform::Utf16ToUtf8(text).c_str(), "%d", &value) == 1 ? value : 0;
}

bool IsFloat(const UiControl& c) { return c.GetAttribute(u"float") == u"true"; }

// An explicit width wins over "pos"; a "pos" of "10,0,90,24" gives 80. Zero means not fixed, and
// in a horizontal layout such a child gets a share of the space.
int FixedWidth(const UiControl& c) {
  if (c.GetFixedWidth() > 0) return c.GetFixedWidth();
  if (!IsFloat(c) && !c.GetAttribute(u"pos").empty()) {
    const Edges pos = ParseEdges(c.GetAttribute(u"pos"));
    return std::max(0, pos.right - pos.left);
  }
  return 0;
}

int FixedHeight(const UiControl& c) {
  if (c.GetFixedHeight() > 0) return c.GetFixedHeight();
  if (!IsFloat(c) && !c.GetAttribute(u"pos").empty()) {
    const Edges pos = ParseEdges(c.GetAttribute(u"pos"));
    return std::max(0, pos.bottom - pos.top);
  }
  return 0;
}

enum class Kind { Vertical, Horizontal, Tab, Stack };

// A class not named here becomes a Stack, whose children lie on top of each other.
Kind KindOf(const UiControl& c) {
  const std::string& cls = c.GetClass();
  if (cls == "VerticalLayoutUI") return Kind::Vertical;
  if (cls == "HorizontalLayoutUI" || cls == "CircleProgress") return Kind::Horizontal;
  if (cls == "TabLayoutUI") return Kind::Tab;
  return Kind::Stack;
}

bool IsPopup(const UiControl& c) { return c.GetClass() == "MenuUI"; }

void Place(UiControl& control, const UiRect& rect);

void PlaceChildren(UiControl& parent, const UiRect& area) {
  const Edges inset = ParseEdges(parent.GetAttribute(u"inset"));
  // The far edges are held at or beyond the near ones, so an inset larger than the area leaves an
  // empty rectangle, not an inverted one.
  const UiRect rc{area.left + inset.left, area.top + inset.top, std::max(area.left + inset.left, area.right - inset.right),
                  std::max(area.top + inset.top, area.bottom - inset.bottom)};
  const int childPadding = ParseInt(parent.GetAttribute(u"childpadding"));
  const Kind kind = KindOf(parent);

  std::vector<UiControl*> flow;
  for (size_t i = 0; i < parent.GetChildCount(); ++i) {
    UiControl* child = parent.GetChildAt(i);
    if (IsPopup(*child)) continue;
    // Floating children are measured from area, not rc, so the parent's inset does not move them.
    if (IsFloat(*child)) {
      const Edges pos = ParseEdges(child->GetAttribute(u"pos"));
      Place(*child, {area.left + pos.left, area.top + pos.top, area.left + pos.right, area.top + pos.bottom});
    } else if (kind == Kind::Tab || kind == Kind::Stack) {
      const Edges pad = ParseEdges(child->GetAttribute(u"padding"));
      // Hidden children are placed here as well, so a tab page has its place before it is
      // selected. A fixed size can shrink the child but not push it past the padded area.
      UiRect r{rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
      if (FixedWidth(*child) > 0) r.right = std::min(r.right, r.left + FixedWidth(*child));
      if (FixedHeight(*child) > 0) r.bottom = std::min(r.bottom, r.top + FixedHeight(*child));
      Place(*child, r);
    } else if (child->IsVisible()) {
      // Hidden children of vertical and horizontal layouts take no space and keep the place they
      // had.
      flow.push_back(child);
    }
  }
  // The gap count below is flow.size() - 1, which would wrap around for an empty flow.
  if (flow.empty()) return;

  const bool vertical = kind == Kind::Vertical;
  const int available = vertical ? rc.Height() : rc.Width();
  int fixed = 0;
  int adjustable = 0;
  for (UiControl* child : flow) {
    const Edges pad = ParseEdges(child->GetAttribute(u"padding"));
    const int size = vertical ? FixedHeight(*child) : FixedWidth(*child);
    if (size == 0) ++adjustable;
    fixed += size + (vertical ? pad.top + pad.bottom : pad.left + pad.right);
  }
  fixed += static_cast<int>(flow.size() - 1) * childPadding;
  // With 300 pixels, a childpadding of 5 and four children of which one is fixed at 50, fixed is
  // 65; the other three share 235, so share is 78 and remainder 1, giving 78, 78 and 79. When the
  // fixed parts already exceed the space, both are 0.
  const int share = adjustable > 0 ? std::max(0, (available - fixed) / adjustable) : 0;
  int remainder = adjustable > 0 ? std::max(0, available - fixed - share * adjustable) : 0;

  int at = vertical ? rc.top : rc.left;
  int adjusted = 0;
  for (UiControl* child : flow) {
    const Edges pad = ParseEdges(child->GetAttribute(u"padding"));
    int size = vertical ? FixedHeight(*child) : FixedWidth(*child);
    if (size == 0) {
      size = share;
      if (++adjusted == adjustable) size += remainder;
    }
    UiRect r;
    if (vertical) {
      r.top = at + pad.top;
      r.bottom = r.top + size;
      r.left = rc.left + pad.left;
      const int width = FixedWidth(*child);
      r.right = width > 0 ? std::min(r.left + width, rc.right - pad.right) : rc.right - pad.right;
      at = r.bottom + pad.bottom + childPadding;
    } else {
      r.left = at + pad.left;
      r.right = r.left + size;
      r.top = rc.top + pad.top;
      const int height = FixedHeight(*child);
      r.bottom = height > 0 ? std::min(r.top + height, rc.bottom - pad.bottom) : rc.bottom - pad.bottom;
      at = r.right + pad.right + childPadding;
    }
    // Padding larger than the space would invert the rectangle; it is made empty at its near edge
    // instead.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    Place(*child, r);
  }
}

void Place(UiControl& control, const UiRect& rect) {
  // Children are placed even when this rectangle is unchanged, because their own attributes or
  // visibility may have changed.
  if (control.GetPos() != rect) control.SetPos(rect);
  if (HoldsPlacedChildren(control)) PlaceChildren(control, rect);
}

}  // namespace

bool HoldsPlacedChildren(const UiControl& control) {
  const std::string& cls = control.GetClass();
  return cls != "ComboUI" && cls != "XListUI" && cls != "MenuUI" && cls != "MenuElementUI" &&
         control.GetChildCount() > 0;
}

void ArrangeKit(UiControl& root, QSize client) { Place(root, {0, 0, client.width(), client.height()}); }

bool IsShown(const UiControl& control) {
  if (!control.IsVisible() || IsPopup(control)) return false;
  const UiControl* parent = control.GetParent();
  // A control without a parent is the root, and its own visibility decides.
  if (parent == nullptr) return true;
  if (!HoldsPlacedChildren(*parent)) return false;
  if (KindOf(*parent) == Kind::Tab) {
    const int selected = ParseInt(parent->GetAttribute(u"selectedid"));
    if (parent->GetChildIndex(&control) != selected) return false;
  }
  return IsShown(*parent);
}

}  // namespace platform::qt
