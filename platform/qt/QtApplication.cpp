#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QThread>

#include <mutex>

#include "platform/ui/UiWatch.h"

namespace platform::qt {
namespace {

// Every event of the GUI thread goes through the UI-thread watch.
class WatchedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (receiver == nullptr || event == nullptr || QThread::currentThread() != thread())
      return QApplication::notify(receiver, event);
    platform::ui::UiWatchLabel label;
    label.kind = platform::ui::UiWatchLabel::Kind::Event;
    label.code = static_cast<uint32_t>(event->type());
    label.name = receiver->metaObject()->className();
    platform::ui::UiWatchScope watched(label);
    return QApplication::notify(receiver, event);
  }
};

}  // namespace

bool EnsureQtApplication() {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    return qobject_cast<QApplication*>(existing) != nullptr && existing->thread() == QThread::currentThread();
  }
  static int argc = 1;
  static char name[] = "zorvik";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing it down at exit races the static destructors of fonts and plug-ins.
  static QApplication* app = new WatchedApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);  // the UI loop decides when the program ends
  return true;
}

}  // namespace platform::qt
