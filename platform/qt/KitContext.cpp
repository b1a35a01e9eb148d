/*
 * Ties widgets to controls by id instead of by pointer: BindWidget stores the id in the widget,
 * BoundControl reads it back, and ControlOf looks it up in the model at each call. A widget that
 * outlives its control therefore gets null rather than a stale pointer. The remaining functions
 * turn attribute texts into numbers, colours and Qt strings.
 */
#include "platform/qt/KitContext.h"

#include <cstdlib>

#include "platform/gfx/Text.h"
#include "platform/os/TextCodec.h"

namespace platform::qt {
namespace {

constexpr char kControlProperty[] = "zorvikControl";
// The kit's default face and its pixel size.
constexpr char kDefaultFace[] = "微软雅黑";
constexpr int kDefaultPixels = 12;

}  // namespace

KitContext::KitContext(platform::ui::UiWindowModel& model, std::u16string skinFolder)
    : model_(model), input_(model), images_(model, std::move(skinFolder)) {
  font_ = QFont(QString::fromStdString(platform::gfx::ResolveFontFamily(kDefaultFace)));
  font_.setPixelSize(kDefaultPixels);
}

platform::ui::UiControl* KitContext::ControlOf(const QObject* widget) const {
  const platform::ui::ControlId id = BoundControl(widget);
  return id == 0 ? nullptr : model_.FindControlById(id);
}

void BindWidget(QWidget& widget, platform::ui::ControlId id) {
  widget.setProperty(kControlProperty, static_cast<qulonglong>(id));
}

// Zero means unbound: a missing property converts to 0 as well, so no control may be bound with id
// 0.
platform::ui::ControlId BoundControl(const QObject* widget) {
  return widget == nullptr ? 0 : widget->property(kControlProperty).toULongLong();
}

// Reads the leading decimal number and ignores what follows: "12px" gives 12, while "px" gives the
// fallback.
int AttributeInt(const platform::ui::UiControl& control, const std::u16string& name, int fallback) {
  const std::string text = platform::Utf16ToUtf8(control.GetAttribute(name));
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? fallback : static_cast<int>(value);
}

// Only an empty text takes the fallback; for other texts the result of ParseColor stands.
uint32_t AttributeColor(const platform::ui::UiControl& control, const std::u16string& name, uint32_t fallback) {
  const std::u16string text = control.GetAttribute(name);
  return text.empty() ? fallback : platform::ui::ParseColor(text);
}

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace platform::qt
