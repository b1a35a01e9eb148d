#pragma once
// Helpers of the display tests: pumping the GUI thread until a condition holds, grabbing
// widgets as images, and looking at pixels.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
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

// The part of a widget, in its window's coordinates, that a person sees: its rows from its top
// down to the first one whose middle is covered by another widget (a page over a title's edge).
inline QRect UncoveredRows(QWidget& widget) {
  const QRegion visible = widget.visibleRegion();
  int rows = 0;
  while (rows < widget.height() && visible.contains(QPoint(widget.width() / 2, rows))) ++rows;
  return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), QSize(widget.width(), rows));
}

// Why the area of a shot is not a readable banner title ("" when it is): the #293955 band, at
// least some pure yellow text, and the text's ink clear of the band's top and bottom rows (a
// title cut by its rectangle reaches them) and at least minInkRows tall.
inline std::string BannerProblem(const QImage& shot, const QRect& area, int minInkRows = 9) {
  constexpr QRgb kBand = 0x293955u;
  const QRect r = area.intersected(shot.rect());
  if (r.isEmpty()) return "the area lies off the shot";
  for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
    if (Rgb(shot, p.x(), p.y()) != kBand) return "a corner is not the banner ground";
  int yellow = 0, top = -1, bottom = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = Rgb(shot, x, y);
      yellow += c == 0xFFFF00u;
      if (c == kBand) continue;
      if (top < 0) top = y;
      bottom = y;
    }
  if (yellow < 30) return "no yellow text (" + std::to_string(yellow) + " pixels)";
  if (top <= r.top() || bottom >= r.bottom())
    return "the text (rows " + std::to_string(top) + " to " + std::to_string(bottom) + ") touches the edge of its band (" +
           std::to_string(r.top()) + " to " + std::to_string(r.bottom()) + "): it is cut";
  if (bottom - top + 1 < minInkRows) return "the text is only " + std::to_string(bottom - top + 1) + " rows tall";
  return "";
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
