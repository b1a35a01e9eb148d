/*
 * Plays back a control's list of draw commands on a QPainter. PaintDrawCommands runs them in
 * order, so later ones cover earlier ones, and moves window coordinates to the painter's; image
 * commands use the control's rectangle instead. Outlined text is drawn as a path, so that it can
 * be stroked and then filled.
 */
#include "platform/qt/OwnerDrawPainting.h"

#include <QPainterPath>

#include "platform/gfx/Text.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/KitContext.h"
#include "platform/qt/KitControlWidget.h"

namespace platform::qt {

using platform::ui::UiDrawCommand;

namespace {

void PaintOutlinedText(QPainter& painter, const UiDrawCommand& c, const QPoint& centre) {
  QFont font(QString::fromStdString(platform::gfx::ResolveFontFamily(platform::Utf16ToUtf8(c.font))));
  font.setPixelSize(c.fontPixels > 0 ? c.fontPixels : 12);
  const QString text = ToQString(c.text);
  QPainterPath path;
  const QFontMetrics metrics(font);
  const QRect bounds = metrics.tightBoundingRect(text);
  // addText wants the left end of the baseline, so the offsets of the tight bounds are taken out.
  // With centre (50, 50) and bounds at (1, -10) sized 20 by 10, the text starts at (39, 55).
  path.addText(QPointF(centre.x() - bounds.width() / 2.0 - bounds.left(), centre.y() - bounds.height() / 2.0 - bounds.top()),
               font, text);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // Strokes are centred on the letter edge, and the fill painted afterwards covers their inner
  // half. An outline of 4 thus shows about 2 pixels around the letters.
  for (int width = 1; width <= c.outline; ++width) {
    painter.setPen(QPen(QColor::fromRgba(c.colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
  }
  painter.fillPath(path, QColor::fromRgba(c.fill));
  painter.restore();
}

}  // namespace

bool PaintDrawCommands(QPainter& painter, KitImages& images, const std::vector<UiDrawCommand>& commands,
                       const QRect& rect, const QPoint& origin) {
  bool foreImage = false;
  // Window pixels to the painter's.
  const QPoint shift = rect.topLeft() - origin;
  for (const UiDrawCommand& c : commands) {
    switch (c.kind) {
      case UiDrawCommand::Kind::ForeImage:
        // The drawing call stands left of the ||, so a second fore image is still painted once the
        // flag is true.
        foreImage = DrawImageAttribute(painter, images, c.text, rect) || foreImage;
        break;
      case UiDrawCommand::Kind::Image:
        DrawImageAttribute(painter, images, c.text, rect);
        break;
      case UiDrawCommand::Kind::Line: {
        painter.save();
        painter.setPen(QPen(QColor::fromRgba(c.colour), c.penWidth, c.dotted ? Qt::DotLine : Qt::SolidLine));
        // With rect at (0, 0) and origin (100, 40) the shift is (-100, -40), and window point
        // (110, 45) lands on (10, 5).
        painter.drawLine(QPoint(c.x1, c.y1) + shift, QPoint(c.x2, c.y2) + shift);
        painter.restore();
        break;
      }
      case UiDrawCommand::Kind::OutlinedText:
        PaintOutlinedText(painter, c, QPoint(c.x1, c.y1) + shift);
        break;
      case UiDrawCommand::Kind::Frame: {
        painter.save();
        painter.setPen(QPen(QColor::fromRgba(c.colour), c.penWidth));
        painter.setBrush(Qt::NoBrush);
        // Here x2 and y2 are the width and height, not a second corner as for a line, so they are
        // not shifted.
        painter.drawRect(QRect(QPoint(c.x1, c.y1) + shift, QSize(c.x2, c.y2)));
        painter.restore();
        break;
      }
    }
  }
  return foreImage;
}

}  // namespace platform::qt
