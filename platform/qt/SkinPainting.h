#pragma once
// The drawing of the skinned controls, on any QPainter. Rectangles are the control's client
// area; text formats are the DT_* flags of the system's text drawing.
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>

class QHeaderView;
class QComboBox;

namespace platform::qt::skin {

constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_NOPREFIX = 0x800;

void DrawTextFormat(QPainter& painter, const QRect& rect, const QString& text, uint32_t format);

enum class Edge { Raised, Sunken, Etched };
// A 2-pixel edge in the classic 3-D colours along the inside of the rectangle.
void DrawEdge(QPainter& painter, const QRect& rect, Edge edge);

// Arcs of radius rx, ry at the corners, joined by straight lines, clockwise from the top-left.
void AddRoundRectPath(QPainterPath& path, double x, double y, double width, double height, double rx, double ry);

enum class ButtonState { Normal, Pressed, Disabled };
void PaintPushButton(QPainter& painter, const QRect& rect, const QString& text, ButtonState state);
void PaintGroupBox(QPainter& painter, const QRect& client, const QString& text);
// Text of a normal static, or the banner of a static at least 800 pixels wide. A banner's text
// keeps inside textBand when it is given (the rows of the banner that no sibling covers).
void PaintStatic(QPainter& painter, const QRect& client, const QString& text, uint32_t style,
                 const QRect& textBand = QRect());
// The selection field of a drop-down list: the #FFFFB0 ground, the item and the arrow.
void PaintComboField(QPainter& painter, const QComboBox& combo, double s);
// Inside of a header: the grey ground, a line right of every section and the centred labels.
void PaintHeader(QPainter& painter, const QHeaderView& header);

// Items of skinned combo boxes, list boxes and owner-drawn report views.
class ItemDelegate : public QStyledItemDelegate {
 public:
  enum class Kind { Combo, ListBox, ListView };
  ItemDelegate(Kind kind, double scale, bool showSelectionAlways, QObject* parent)
      : QStyledItemDelegate(parent), kind_(kind), scale_(scale), showSelectionAlways_(showSelectionAlways) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Kind kind_;
  double scale_;
  bool showSelectionAlways_;
};

}  // namespace platform::qt::skin
