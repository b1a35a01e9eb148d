#pragma once
// Helpers of the display tests: pumping the GUI thread until a condition holds, grabbing
// widgets as images, and looking at pixels.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace qt_test {

// Handles events until done() is true or the time is up; the result of done().
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // as the UI loop does
  }
  return true;
}

inline void Pump(int ms = 50) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

inline QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Pixels of the area that are not the ground colour.
inline int InkPixels(const QImage& image, const QRect& area, QRgb ground) {
  int ink = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ink += Rgb(image, x, y) != (ground & 0xFFFFFFu);
  return ink;
}

// Leftmost and rightmost columns of the area that hold a pixel other than the ground; -1, -1
// when there is none.
inline std::pair<int, int> InkColumns(const QImage& image, const QRect& area, QRgb ground) {
  int left = -1, right = -1;
  const QRect r = area.intersected(image.rect());
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (Rgb(image, x, y) != (ground & 0xFFFFFFu)) {
        if (left < 0) left = x;
        right = x;
        break;
      }
  return {left, right};
}

// Calls look(widget) on the GUI thread for the first visible top-level widget of type T, from
// inside whatever modal loop runs then.
template <class T>
class WhenShown {
 public:
  explicit WhenShown(std::function<void(T&)> look) : look_(std::move(look)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* found = qobject_cast<T*>(widget);
        if (found == nullptr || !found->isVisible() || seen_) continue;
        seen_ = true;
        timer_.stop();
        look_(*found);
        return;
      }
    });
    timer_.start(10);
  }
  bool Seen() const { return seen_; }

 private:
  QTimer timer_;
  std::function<void(T&)> look_;
  bool seen_ = false;
};

}  // namespace qt_test
