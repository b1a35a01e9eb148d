/*
 * Paints skinned controls and item rows straight onto a QPainter, with colours, fonts and
 * dpi-scaled sizes taken from SkinLook. Grounds are filled before edges, lines and text, since a
 * later fill would cover them. Text mostly goes through DrawTextFormat, which turns DT_* bits into
 * Qt flags; one-line banners place their baseline themselves. The control painters leave their
 * font and pen set on the painter, so a caller that needs its own must save them, while
 * ItemDelegate::paint restores everything. Nothing is remembered between calls except the
 * delegate's constructor settings.
 */
#include "platform/qt/SkinPainting.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QPolygon>

#include "platform/qt/SkinLook.h"

namespace platform::qt::skin {
namespace {

// The classic 3-D colours of the system.
const QColor kHilight{0xFF, 0xFF, 0xFF};
const QColor kLight{0xE3, 0xE3, 0xE3};
const QColor kShadow{0xA0, 0xA0, 0xA0};
const QColor kDarkShadow{0x69, 0x69, 0x69};

void Ring(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  // DrawEdge's inner rectangle is empty when the control is 2 pixels wide or high or less; nothing
  // is drawn for it.
  if (r.width() <= 0 || r.height() <= 0) return;
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
  // These two fills come last, so the top-right and bottom-left corner pixels take the bottomRight
  // colour.
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

}  // namespace

// Centre wins over right when both bits are set, and the vertical bits count only together with
// DT_SINGLELINE; other text starts at the top. A push button's 0x25 becomes centred both ways on a
// single line.
void DrawTextFormat(QPainter& painter, const QRect& rect, const QString& text, uint32_t format) {
  int flags = 0;
  if (format & DT_CENTER) {
    flags |= Qt::AlignHCenter;
  } else if (format & DT_RIGHT) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  // With this flag "&Open" is drawn as "Open" with the O underlined. Callers that show data pass
  // DT_NOPREFIX so that its ampersands stay visible.
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  painter.save();
  // Intersecting narrows a clip the caller has already set instead of replacing it; the restore
  // below brings that clip back.
  if (!(format & DT_NOCLIP)) painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawText(rect, flags, text);
  painter.restore();
}

void DrawEdge(QPainter& painter, const QRect& rect, Edge edge) {
  // The second ring lies one pixel further in on each side. Light at the top left and dark at the
  // bottom right looks raised, the reverse sunken; the etched edge reverses the colours between
  // its two rings, which gives a groove.
  const QRect inner = rect.adjusted(1, 1, -1, -1);
  switch (edge) {
    case Edge::Raised:
      Ring(painter, rect, kLight, kDarkShadow);
      Ring(painter, inner, kHilight, kShadow);
      break;
    case Edge::Sunken:
      Ring(painter, rect, kShadow, kHilight);
      Ring(painter, inner, kDarkShadow, kLight);
      break;
    case Edge::Etched:
      Ring(painter, rect, kShadow, kHilight);
      Ring(painter, inner, kHilight, kShadow);
      break;
  }
}

// For a 100 by 50 box at the origin with radius 5, the path starts at (0,5), arcs to (5,0), runs
// to (95,0) and so on round. Radii are not clamped, so the width and height must be at least twice
// rx and ry.
void AddRoundRectPath(QPainterPath& path, double x, double y, double width, double height, double rx, double ry) {
  // Angles as the system gives them (clockwise on screen) are negated for Qt.
  path.arcMoveTo(QRectF(x, y, 2 * rx, 2 * ry), -180);
  path.arcTo(QRectF(x, y, 2 * rx, 2 * ry), -180, -90);
  path.lineTo(x + width - rx, y);
  path.arcTo(QRectF(x + width - 2 * rx, y, 2 * rx, 2 * ry), -270, -90);
  path.lineTo(x + width, y + height - ry);
  path.arcTo(QRectF(x + width - 2 * rx, y + height - 2 * ry, 2 * rx, 2 * ry), 0, -90);
  path.lineTo(x + rx, y + height);
  path.arcTo(QRectF(x, y + height - 2 * ry, 2 * rx, 2 * ry), -90, -90);
  // Ends on the starting point, so the outline meets without closing the subpath.
  path.lineTo(x, y + ry);
}

void PaintPushButton(QPainter& painter, const QRect& rect, const QString& text, ButtonState state) {
  QColor face = kButtonFace;
  QColor ink = kText;
  Edge edge = Edge::Raised;
  if (state == ButtonState::Pressed) {
    edge = Edge::Sunken;
  } else if (state == ButtonState::Disabled) {
    face = kButtonDisabledFace;
    edge = Edge::Etched;
    ink = kDisabledText;
  }
  // The face covers the whole rectangle, so the edge has to follow it.
  painter.fillRect(rect, face);
  DrawEdge(painter, rect, edge);
  painter.setFont(SkinFont());
  painter.setPen(ink);
  DrawTextFormat(painter, rect, ButtonCaption(text), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintGroupBox(QPainter& painter, const QRect& client, const QString& text) {
  // The pen's stroke is centred on the path; this margin keeps it inside the client area.
  const QRect r = client.adjusted(1, 1, -1, -1);
  const QFont font = SkinFont();
  const QSize extent = text.isEmpty() ? QSize(0, 0) : QFontMetrics(font).size(Qt::TextSingleLine, text);
  // Rectangles here run from left/top to right/bottom exclusive, as the frame's path takes them.
  const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
  const QRect label(left + 10, top, extent.width(), extent.height());
  // The frame's top line runs through the middle of the caption: with top 1 and a caption 16 high
  // it lies at 9. Without a caption the extent is 0 and the frame starts at top.
  const int frameTop = top + extent.height() / 2;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath path;
  AddRoundRectPath(path, left, frameTop, right - left, bottom - frameTop, 5, 5);
  painter.setPen(QPen(kGroupFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();

  // Painted after the frame to cut the gap for the caption. The gap blends in only where the
  // ground behind the box is kDialogBack too.
  painter.fillRect(label, kDialogBack);
  painter.setFont(font);
  painter.setPen(kText);
  DrawTextFormat(painter, label, text, DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void PaintStatic(QPainter& painter, const QRect& client, const QString& text, uint32_t style, const QRect& textBand) {
  if (client.width() < kBannerWidth) {
    painter.setFont(SkinFont());
    painter.setPen(kText);
    // A centred static is drawn left-aligned; only the right alignment is kept.
    DrawTextFormat(painter, client, text, DT_WORDBREAK | ((style & 0x2) ? DT_RIGHT : 0u));
    return;
  }
  painter.fillRect(client, kBanner);
  // The banner's 26-pixel line would be cut in a title lower than that: the font shrinks to the
  // band, and a one-line title's ink is centred in it (glyphs from a fallback face, such as
  // Chinese ones, stand higher than the face's own line).
  const QRect band = textBand.isValid() ? textBand.intersected(client) : client;
  // A band that misses the client has height 0, which BannerFont raises to a 1-pixel line.
  const QFont font = BannerFont(band.height(), text);
  painter.setFont(font);
  painter.setPen(kBannerText);
  // The style value itself, with DT_CENTER added, is the drawing format.
  const uint32_t format = (style & 0xFFFF) | DT_CENTER;
  // Wrapped text needs a rectangle to break its lines in, so it skips the baseline placement
  // below.
  if (format & DT_WORDBREAK) {
    DrawTextFormat(painter, band, text, format);
    return;
  }
  const QFontMetrics metrics(font);
  const QRect ink = metrics.tightBoundingRect(text);
  const int advance = metrics.horizontalAdvance(text);
  const int x = (format & DT_RIGHT) && !(format & DT_CENTER) ? band.right() + 1 - advance
                                                            : band.left() + (band.width() - advance) / 2;
  // ink.top() is relative to the baseline and usually negative. In a band at 0 of height 26, ink
  // 16 high with top -14 gives 5 + 14 = 19, so the ink covers rows 5 to 20 with 5 free on either
  // side.
  const int baseline = band.top() + (band.height() - ink.height()) / 2 - ink.top();
  painter.save();
  // Clips to the client, not the band, so wide text cannot leave the control.
  painter.setClipRect(client, Qt::IntersectClip);
  painter.drawText(QPoint(x, baseline), text);
  painter.restore();
}

void PaintComboField(QPainter& painter, const QComboBox& combo, double s) {
  const QRect client = combo.rect();
  painter.fillRect(client, kListBack);
  // At scale 1 a 120-pixel combo has an arrow 17 wide: the field covers x 3 to 99 and the arrow
  // 100 to 116, leaving the 3-pixel frame on the right.
  const int arrow = Trunc(17 * s);
  const QRect field(3, 3, client.width() - 6 - arrow, client.height() - 6);
  // While the list is open the field is drawn as a plain item, even with the focus.
  const bool selected = combo.hasFocus() && !combo.view()->isVisible();
  painter.fillRect(field, selected ? kItemSelected : kItem);
  const QString text = combo.currentText();
  painter.setFont(SkinFont());
  painter.setPen(kText);
  const uint32_t align = text.size() < kLongComboItem ? DT_CENTER : 0u;
  DrawTextFormat(painter, field, text, align | DT_VCENTER | DT_SINGLELINE);

  const QRect button(client.width() - 3 - arrow, 3, arrow, client.height() - 6);
  const QPoint c = button.center();
  // An arrow area 17 wide gives 4, a triangle from 4 left to 4 right of the centre; the minimum of
  // 2 keeps it visible at small scales.
  const int half = std::max(2, arrow / 4);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(combo.isEnabled() ? kText : kDisabledText);
  painter.drawPolygon(QPolygon({QPoint(c.x() - half, c.y() - half / 2), QPoint(c.x() + half, c.y() - half / 2),
                                QPoint(c.x(), c.y() + half / 2 + 1)}));
  painter.restore();
}

void PaintHeader(QPainter& painter, const QHeaderView& header) {
  // Coordinates are the viewport's, so the painter must draw there, and the sections are laid out
  // along x.
  const QRect client = header.viewport()->rect();
  painter.fillRect(client, kHeaderBack);
  painter.setPen(QPen(kGridLine, 1));
  painter.setFont(SkinFont());
  for (int visual = 0; visual < header.count(); ++visual) {
    // Users may reorder sections; the model and the section queries below need the logical index,
    // not the place on screen.
    const int logical = header.logicalIndex(visual);
    if (header.isSectionHidden(logical)) continue;
    // Includes the scroll offset, so it is negative for sections scrolled off to the left.
    const int x = header.sectionViewportPosition(logical);
    const QRect r(x, 0, header.sectionSize(logical), client.height());
    // Set again for each section because the label below changes the pen.
    painter.setPen(QPen(kGridLine, 1));
    painter.drawLine(r.left() + r.width() - 1, client.top(), r.left() + r.width() - 1, r.top() + r.height() + 2);
    painter.setPen(kText);
    const QString text = header.model() ? header.model()->headerData(logical, header.orientation()).toString() : QString();
    DrawTextFormat(painter, r, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const QString text = index.data(Qt::DisplayRole).toString();
  const bool selected = option.state & QStyle::State_Selected;
  // A view paints its cells with one shared painter, so font and pen must not carry over to the
  // next cell.
  painter->save();
  painter->setFont(SkinFont());
  switch (kind_) {
    case Kind::Combo:
    case Kind::ListBox: {
      painter->fillRect(r, selected ? kItemSelected : kItem);
      painter->setPen(kind_ == Kind::Combo ? kText : kListText);
      // A combo item of 90 characters is centred and one of 91 is left-aligned; list box items are
      // centred at any length.
      const bool centred = kind_ == Kind::ListBox || text.size() < kLongComboItem;
      DrawTextFormat(*painter, r, text, (centred ? DT_CENTER : 0u) | DT_VCENTER | DT_SINGLELINE);
      break;
    }
    case Kind::ListView: {
      const bool focused = option.widget != nullptr && option.widget->hasFocus();
      // A selected row loses its highlight when the view loses the focus, unless the delegate was
      // built to show it always. Without a widget in the option the view counts as unfocused.
      const bool highlighted = selected && (focused || showSelectionAlways_);
      painter->fillRect(r, highlighted ? kHighlight : kItem);
      painter->setPen(QPen(kGridLine, 1));
      painter->drawLine(r.left() + r.width() - 1, r.top(), r.left() + r.width() - 1, r.top() + r.height());
      // In a row 25 high starting at 0 this line is at y 23, the last row but one.
      painter->drawLine(r.left(), r.top() + r.height() - 2, r.left() + r.width(), r.top() + r.height() - 2);
      painter->setPen(highlighted ? kHighlightText : kText);
      // Starts 5 pixels in and stops short of the grid line on the right.
      DrawTextFormat(*painter, r.adjusted(5, 0, -1, 0), text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      break;
    }
  }
  painter->restore();
}

// The width stays Qt's, and so does a list box's height. At scale 1.25 a combo item is 30 high and
// a report row trunc(31.25) = 31. The scale is fixed at construction, so another scale needs a new
// delegate.
QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (kind_ == Kind::Combo) size.setHeight(SingleLineHeight(scale_));
  if (kind_ == Kind::ListView) size.setHeight(ListViewRowHeight(scale_));
  return size;
}

}  // namespace platform::qt::skin
