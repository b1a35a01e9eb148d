/*
 * Puts a control's own text colour and font on its widget and takes them off again. The state
 * lives in dynamic properties of the widget: what it showed before is saved when the first own
 * value arrives and put back when the model has none, after which the properties are removed.
 * ApplyControlLook can be called repeatedly, as an unchanged look returns early.
 */
#include "platform/qt/DialogControlLook.h"

#include <QFont>
#include <QPalette>

#include <algorithm>
#include <optional>

#include "platform/gfx/Text.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DpiScale.h"

namespace platform::qt {
namespace {

using namespace platform::ui;

constexpr char kOwnColour[] = "zorvikOwnTextColour";
constexpr char kPlainPalette[] = "zorvikPlainPalette";
constexpr char kPlainFont[] = "zorvikPlainFont";
constexpr char kOwnFont[] = "zorvikOwnFont";  // the font shown, as face, points and weight

constexpr QPalette::ColorRole kTextRoles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text};
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive};  // disabled text stays grey

// A COLORREF holds red in its low byte: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor FromColorRef(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

void ApplyColour(QWidget& widget, const std::optional<uint32_t>& colorRef) {
  QPalette palette = widget.palette();
  if (colorRef) {
    const QColor colour = FromColorRef(*colorRef);
    bool same = true;
    for (auto group : kGroups)
      for (auto role : kTextRoles) same = same && palette.color(group, role) == colour;
    if (same) return;
    // Saved only the first time, so going from one own colour to another still leads back to the
    // palette before both.
    if (!widget.property(kPlainPalette).isValid()) widget.setProperty(kPlainPalette, QVariant::fromValue(palette));
    for (auto group : kGroups)
      for (auto role : kTextRoles) palette.setColor(group, role, colour);
    widget.setPalette(palette);
    widget.setProperty(kOwnColour, true);
    return;
  }
  const QVariant plain = widget.property(kPlainPalette);
  if (!plain.isValid()) return;
  // Only the text roles go back: the skin may have changed other roles meanwhile.
  const QPalette before = plain.value<QPalette>();
  for (auto group : kGroups)
    for (auto role : kTextRoles) palette.setColor(group, role, before.color(group, role));
  widget.setPalette(palette);
  // Setting an invalid QVariant removes the dynamic property; the isValid tests on these
  // properties depend on that.
  widget.setProperty(kPlainPalette, QVariant());
  widget.setProperty(kOwnColour, QVariant());
}

QFont ToQFont(const DialogFont& font) {
  QFont made(QString::fromStdString(platform::gfx::ResolveFontFamily(font.face)));
  // QFont refuses a pixel size of 0 or less, hence the lower bound of 1.
  made.setPixelSize(std::max(1, FontPointsToPixels(font.points, GetScreenDpi().y)));
  // 0 is "don't care": the normal weight.
  const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000);
  made.setWeight(static_cast<QFont::Weight>(weight));
  return made;
}

void ApplyFont(QWidget& widget, const std::optional<DialogFont>& font) {
  if (font) {
    // Compared by what the model asked for: the widget's font carries what it inherits.
    const QString key = QStringLiteral("%1/%2/%3").arg(QString::fromStdString(font->face)).arg(font->points).arg(font->weight);
    if (widget.property(kOwnFont).toString() == key) return;
    if (!widget.property(kPlainFont).isValid()) widget.setProperty(kPlainFont, QVariant::fromValue(widget.font()));
    widget.setFont(ToQFont(*font));
    widget.setProperty(kOwnFont, key);
    return;
  }
  const QVariant plain = widget.property(kPlainFont);
  if (!plain.isValid()) return;
  // The saved font comes back whole, so a skin font set before the control's own one is shown
  // again.
  widget.setFont(plain.value<QFont>());
  widget.setProperty(kPlainFont, QVariant());
  widget.setProperty(kOwnFont, QVariant());
}

}  // namespace

void ApplyControlLook(QWidget& widget, const DialogControl& control) {
  ApplyColour(widget, control.GetTextColor());
  ApplyFont(widget, control.GetFont());
}

bool HasOwnLook(const QWidget& widget) {
  return widget.property(kOwnColour).isValid() || widget.property(kPlainFont).isValid();
}

}  // namespace platform::qt
