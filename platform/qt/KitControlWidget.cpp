/*
 * Paints one control of a kit window from the model's state at the time of painting. The widget
 * itself keeps just the hover, pressed and refit flags; control, images and font come through the
 * shared context. Layers go from back to front: background, then either the control's own draw
 * commands or a state image, fore image, text and border. When no state image can be drawn for a
 * clickable control, the Qt style supplies the button or indicator.
 */
#include "platform/qt/KitControlWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <cstdio>

#include "platform/os/TextCodec.h"
#include "platform/qt/CAScanDisplay.h"
#include "platform/qt/OwnerDrawPainting.h"
#include "platform/ui/UiOption.h"
#include "platform/ui/UiWatch.h"

namespace platform::qt {
namespace {

using platform::ui::UiControl;

constexpr uint32_t kDefaultText = 0xFF000000u;
constexpr uint32_t kDefaultDisabledText = 0xFFA7A6AAu;

// Searches both alignment attributes as one string, where right wins over center and center over
// left. A ButtonUI that names no side is centred both ways; other classes start at the left.
int TextFlags(const UiControl& control) {
  const std::string& cls = control.GetClass();
  const std::u16string align = control.GetAttribute(u"align") + u" " + control.GetAttribute(u"valign");
  int flags = 0;
  if (align.find(u"right") != std::u16string::npos) {
    flags |= Qt::AlignRight;
  } else if (align.find(u"center") != std::u16string::npos || (cls == "ButtonUI" && align.find(u"left") == std::u16string::npos)) {
    flags |= Qt::AlignHCenter;
  } else {
    flags |= Qt::AlignLeft;
  }
  // Wrapped text runs from the top, whatever the vertical alignment says.
  if (cls == "TextUI") {
    return flags | Qt::AlignTop | Qt::TextWordWrap;
  }
  if (align.find(u"top") != std::u16string::npos) {
    flags |= Qt::AlignTop;
  } else if (align.find(u"bottom") != std::u16string::npos) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignVCenter;
  }
  return flags | Qt::TextSingleLine;
}

// The edges are left, top, right, bottom: "4,2,4,2" turns a 100x20 rectangle into 92x16, moved by
// (4,2). Unless all four numbers can be read, the rectangle stays whole.
QRect Inset(const QRect& rect, const std::u16string& edges) {
  int l = 0, t = 0, r = 0, b = 0;
  if (std::sscanf(platform::Utf16ToUtf8(edges).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return rect;
  return rect.adjusted(l, t, -r, -b);
}

// The state image of a button or option, first readable one of the list.
bool DrawStateImage(QPainter& painter, KitImages& images, const UiControl& control, bool hover, bool pressed,
                    const QRect& rect) {
  // Names are listed from the most specific state to the plainest, and a missing or unreadable
  // image falls through to the next. A selected, hovered and pressed option tries
  // selectedhotimage, selectedimage, pushedimage, hotimage, normalimage. False tells paintEvent to
  // let the style draw instead.
  std::vector<std::u16string> names;
  const auto* option = dynamic_cast<const platform::ui::UiOption*>(&control);
  if (!control.IsEnabled()) names.push_back(u"disabledimage");
  if (option != nullptr && option->IsSelected()) {
    if (hover) names.push_back(u"selectedhotimage");
    names.push_back(u"selectedimage");
  }
  if (pressed) names.push_back(u"pushedimage");
  if (hover) names.push_back(u"hotimage");
  names.push_back(u"normalimage");
  for (const auto& name : names) {
    const std::u16string attribute = control.GetAttribute(name);
    if (!attribute.empty() && DrawImageAttribute(painter, images, attribute, rect)) return true;
  }
  return false;
}

}  // namespace

bool IsOption(const UiControl& control) { return dynamic_cast<const platform::ui::UiOption*>(&control) != nullptr; }

// Compares exact class names, unlike IsOption, which goes by C++ type. A control with another
// class name gets neither state images nor the style's button.
bool IsClickable(const UiControl& control) {
  return control.GetClass() == "ButtonUI" || control.GetClass() == "OptionUI" || control.GetClass() == "CheckBoxUI";
}

// A dest in the attribute is relative to the rectangle's corner: one at (5,5) in a rectangle at
// (20,0) lands at (25,5). Without it the image is stretched over the whole rectangle; without a
// source the whole image is used.
bool DrawImageAttribute(QPainter& painter, KitImages& images, const std::u16string& attribute, const QRect& rect) {
  const ImageSpec imageRef = ParseImageSpec(attribute);
  const auto image = images.Find(imageRef.path);
  if (!image) return false;
  const QRect dest = imageRef.dest ? imageRef.dest->translated(rect.topLeft()) : rect;
  const QRect source = imageRef.source ? *imageRef.source : image->rect();
  painter.drawImage(dest, *image, source);
  return true;
}

KitControlWidget::KitControlWidget(KitContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setAttribute(Qt::WA_Hover, true);
}

void KitControlWidget::SetPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  update();
}

void KitControlWidget::enterEvent(QEnterEvent*) {
  hover_ = true;
  update();
}

void KitControlWidget::leaveEvent(QEvent*) {
  hover_ = false;
  update();
}

// Accepting the mouse events keeps Qt from passing them on to the parent widget; the pressed look
// changes only through SetPressed.
void KitControlWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void KitControlWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void KitControlWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void KitControlWidget::paintEvent(QPaintEvent*) {
  UiControl* control = context_.ControlOf(this);
  // The control may have left the model while its widget still exists.
  if (control == nullptr) return;
  QPainter painter(this);
  const QRect r = rect();
  KitImages& images = context_.Images();

  if (control->GetClass() == "CircleProgress") {
    const CAScanDisplay display(*control, images);
    display.PaintBkColor(painter, r);
    DrawImageAttribute(painter, images, control->GetAttribute(u"bkimage"), r);
    display.PaintBorder(painter, r);
    return;
  }

  if (control->GetBkColor() != 0) painter.fillRect(r, QColor::fromRgba(control->GetBkColor()));
  DrawImageAttribute(painter, images, control->GetAttribute(u"bkimage"), r);

  if (auto* owner = dynamic_cast<platform::ui::UiOwnerDraw*>(control)) {
    // The commands get the widget's place in window coordinates; mapTo requires the context's
    // window to be an ancestor of this widget.
    const QPoint origin = context_.Window() != nullptr ? mapTo(context_.Window(), QPoint(0, 0)) : QPoint(0, 0);
    const bool plainForeImage = PaintDrawCommands(painter, images, owner->DrawCommands(), r, origin);
    // A fore image painted plainly is cached now: one more paint lets the control fit it.
    if (plainForeImage && !refitAsked_)
      QMetaObject::invokeMethod(this, platform::ui::WatchedCall("fore image refit", [this] { update(); }),
                                Qt::QueuedConnection);
    // Limits the refit to one extra paint: the first plain paint queues an update and sets the
    // flag, and a second plain one queues nothing. Without the flag, a fore image that stays plain
    // would repaint forever. A paint without a plain fore image arms it again.
    refitAsked_ = plainForeImage;
    return;
  }

  QRect textRect = Inset(r, control->GetAttribute(u"textpadding"));
  if (IsClickable(*control) && !DrawStateImage(painter, images, *control, hover_, pressed_, r)) {
    if (IsOption(*control)) {
      QStyleOptionButton option;
      option.initFrom(this);
      const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
      // Centres the indicator vertically: with a height of 20 and a box of 14 it starts 3 pixels
      // down.
      option.rect = QRect(r.left() + 2, r.top() + (r.height() - box) / 2, box, box);
      option.state |= static_cast<const platform::ui::UiOption*>(control)->IsSelected() ? QStyle::State_On : QStyle::State_Off;
      // Only an OptionUI with a group looks like a radio button; other options get a check box.
      const bool radio = control->GetClass() == "OptionUI" && !control->GetAttribute(u"group").empty();
      style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option, &painter, this);
      // Replaces the left text padding: a 14 pixel box at 2 ends at pixel 15, so the text starts
      // at 20.
      textRect.setLeft(option.rect.right() + 5);
    } else {
      QStyleOptionButton option;
      option.initFrom(this);
      option.rect = r;
      if (pressed_) option.state |= QStyle::State_Sunken;
      // Draws the bevel alone, since the label follows below in the kit's font and colour.
      style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    }
  }
  DrawImageAttribute(painter, images, control->GetAttribute(u"foreimage"), r);

  const std::u16string text = control->GetText();
  if (!text.empty()) {
    const uint32_t colour = control->IsEnabled() ? AttributeColor(*control, u"textcolor", kDefaultText)
                                                 : AttributeColor(*control, u"disabledtextcolor", kDefaultDisabledText);
    // A colour with zero alpha is made opaque, so 0x00FF0000 paints as solid red; any other alpha
    // is kept.
    painter.setPen(QColor::fromRgba(colour | (colour >> 24 == 0 ? 0xFF000000u : 0u)));
    painter.setFont(context_.Font());
    painter.drawText(textRect, TextFlags(*control), ToQString(text));
  }

  const int border = AttributeInt(*control, u"bordersize");
  const uint32_t borderColour = AttributeColor(*control, u"bordercolor", 0);
  if (border > 0 && borderColour != 0) {
    painter.setPen(QPen(QColor::fromRgba(borderColour), border));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the rectangle shrinks by half the width to keep the
    // border inside the widget. Odd widths lose one more pixel at right and bottom, where Qt draws
    // the edge one pixel further out: width 1 adjusts by (0,0,-1,-1), width 2 by (1,1,-1,-1).
    const int half = border / 2;
    painter.drawRect(r.adjusted(half, half, -half - (border % 2 == 0 ? 0 : 1), -half - (border % 2 == 0 ? 0 : 1)));
  }
}

}  // namespace platform::qt
