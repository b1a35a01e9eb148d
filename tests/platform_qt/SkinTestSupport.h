#pragma once
// A dialog of the control skin tests at a chosen screen dpi.
#include <QDialog>

#include <memory>

#include "platform/qt/ScreenDpi.h"
#include "platform/ui/DpiScale.h"

namespace qt_test {

// The screen dpi the program sees for the life of a scope; the real screen's afterwards.
class ScreenDpiScope {
 public:
  explicit ScreenDpiScope(int dpi) {
    platform::ui::SetScreenDpiSource([dpi] { return platform::ui::ScreenDpi{dpi, dpi}; });
  }
  ~ScreenDpiScope() { platform::qt::InstallScreenDpiSource(); }
  ScreenDpiScope(const ScreenDpiScope&) = delete;
  ScreenDpiScope& operator=(const ScreenDpiScope&) = delete;
};

inline std::unique_ptr<QDialog> MakeDialog(int width = 1000, int height = 300) {
  auto dialog = std::make_unique<QDialog>();
  dialog->resize(width, height);
  return dialog;
}

}  // namespace qt_test
