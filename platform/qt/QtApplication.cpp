#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QThread>

#include <mutex>

namespace platform::qt {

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
  static QApplication* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);  // the UI loop decides when the program ends
  return true;
}

}  // namespace platform::qt
