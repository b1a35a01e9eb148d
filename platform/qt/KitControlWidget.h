#pragma once
// The widget of the kit's painted controls (layouts, labels, texts, buttons, options, check
// boxes, border containers and custom controls): it paints the control as the kit does, from
// the model at paint time: background colour, "bkimage", the state image of buttons and options
// ("normalimage", "hotimage", "pushedimage", "disabledimage", "selectedimage"), "foreimage",
// the text ("textcolor", "disabledtextcolor", "align", "textpadding") and the border
// ("bordercolor", "bordersize"). Border containers ("CircleProgress") paint through
// CAScanDisplay, controls that draw themselves (UiOwnerDraw) through their draw commands.
// Buttons and options without images get a plain face so they can be seen.
#include <QWidget>

#include "platform/qt/KitContext.h"

namespace platform::qt {

class KitControlWidget : public QWidget {
 public:
  KitControlWidget(KitContext& context, QWidget* parent);

  // Pressed look while the left button is held on a button or an option.
  void SetPressed(bool pressed);
  bool IsPressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // Mouse input stays with the control under the mouse; it never reaches the layouts around it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  KitContext& context_;
  bool hover_ = false;
  bool pressed_ = false;
  bool refitAsked_ = false;
};

// Whether the class is a button or an option as far as clicks go.
bool IsClickable(const platform::ui::UiControl& control);
bool IsOption(const platform::ui::UiControl& control);

// Draws an image attribute inside rect: its "source" part stretched over its "dest" part (both
// optional). False when the attribute names no readable image.
bool DrawImageAttribute(QPainter& painter, KitImages& images, const std::u16string& attribute, const QRect& rect);

}  // namespace platform::qt
