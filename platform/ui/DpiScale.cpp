/*
 * Holds the replaceable dpi source behind a mutex and derives the scale from it on each call, with
 * no caching.
 */
#include "platform/ui/DpiScale.h"

#include <mutex>

namespace platform::ui {
namespace {

std::mutex g_sourceLock;
std::function<ScreenDpi()> g_source;

}  // namespace

double DpiScaleAt(int dpiX, int dpiY) {
  const int average = static_cast<int>((static_cast<float>(dpiX) + static_cast<float>(dpiY)) / 2.0f);
  // Steps of 24 dpi: 120 and 143 both give 1.25, 144 gives 1.5.
  const double scale = 1.0 + ((average - 96) / 24) * 0.25;
  return scale < 1.0 ? 1.0 : scale;
}

void SetScreenDpiSource(std::function<ScreenDpi()> source) {
  std::lock_guard<std::mutex> guard(g_sourceLock);
  g_source = std::move(source);
}

ScreenDpi GetScreenDpi() {
  std::function<ScreenDpi()> source;
  {
    // Copied under the lock and called outside it, so a source may itself call SetScreenDpiSource
    // without deadlock.
    std::lock_guard<std::mutex> guard(g_sourceLock);
    source = g_source;
  }
  return source ? source() : ScreenDpi{};
}

double GetDpiScale() {
  const ScreenDpi dpi = GetScreenDpi();
  return DpiScaleAt(dpi.x, dpi.y);
}

}  // namespace platform::ui
