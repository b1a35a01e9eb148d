#include "platform/qt/SkinLook.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "platform/gfx/Text.h"
#include "platform/ui/DpiScale.h"

namespace platform::qt::skin {

QFont SkinFont() {
  QFont font(QString::fromStdString(platform::gfx::ResolveFontFamily("微软雅黑")));
  // A point font of 92 tenths: its pixel height is rounded from the screen's dpi.
  font.setPixelSize(static_cast<int>(std::lround(92.0 * platform::ui::GetScreenDpi().y / 720.0)));
  return font;
}

QFont BannerFont(int maxLineHeight, const QString& text) {
  QFont font(QString::fromStdString(platform::gfx::ResolveFontFamily("Arial")));
  font.setBold(true);
  // The face is given by its line height; take the largest pixel size whose line fits, and whose
  // text's ink fits with a pixel to spare above and below (glyphs from a fallback face, such as
  // Chinese ones, may stand taller than the line).
  const int line = std::clamp(maxLineHeight, 1, kBannerLineHeight);
  int pixels = line;
  for (; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    if (metrics.height() <= line && (text.isEmpty() || metrics.tightBoundingRect(text).height() + 2 <= line)) break;
  }
  font.setPixelSize(pixels);
  return font;
}

QString ButtonCaption(const QString& text) {
  return text == QStringLiteral("确定") ? QStringLiteral("确 定") : text;
}

int Trunc(double value) { return static_cast<int>(value); }

QSize PushButtonSize(QSize client, double s) {
  return {client.width() + Trunc(4 * s + 0.5), Trunc(24 * s + 0.5)};
}

std::optional<QSize> EditSize(QSize client, double s) {
  if (client.height() > 50 * s || client.width() > 400 * s) return std::nullopt;
  return PushButtonSize(client, s);
}

bool CheckButtonResized(QSize window) { return window.height() <= 50 && window.width() < 401; }

int CheckButtonShift(double s) { return Trunc(1 * s + 0.5); }

bool StaticResized(QSize window, double s) { return window.height() <= 50 * s && window.width() <= 400 * s; }

int StaticShift(double s) { return Trunc(2 * s + 0.5); }

int SingleLineHeight(double s) { return Trunc(24 * s); }

int ComboFieldHeight(double s) { return Trunc(24 * s - 6 + 0.5); }

int ComboHeight(double s) { return ComboFieldHeight(s) + 6; }

int ListViewRowHeight(double s) { return Trunc(25 * s); }

}  // namespace platform::qt::skin
