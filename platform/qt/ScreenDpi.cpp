/*
 * Registers a callback that reads the primary screen's logical dpi on each call, rounded to whole
 * numbers (95.6 gives 96).
 */
#include "platform/qt/ScreenDpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "platform/ui/DpiScale.h"

namespace platform::qt {

void InstallScreenDpiSource() {
  platform::ui::SetScreenDpiSource([] {
    // qGuiApp is null while no application object exists; the default ScreenDpi then answers.
    const QScreen* screen = qGuiApp != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr) return platform::ui::ScreenDpi{};
    return platform::ui::ScreenDpi{static_cast<int>(std::lround(screen->logicalDotsPerInchX())),
                                   static_cast<int>(std::lround(screen->logicalDotsPerInchY()))};
  });
}

}  // namespace platform::qt
