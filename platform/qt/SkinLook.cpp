#include "platform/qt/SkinLook.h"

#include <QFontMetrics>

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

QFont BannerFont() {
  QFont font(QString::fromStdString(platform::gfx::ResolveFontFamily("Arial")));
  font.setBold(true);
  // The face is given by its line height; take the largest pixel size whose line fits.
  int pixels = 26;
  for (; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() <= 26) break;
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
