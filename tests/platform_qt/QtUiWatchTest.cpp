// The UI-thread watch on Qt's loop: posted tasks and the events Qt delivers are timed by their
// own time; Qt's own modal loops (a dialog's exec) wait without holding the thread.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtUiLoop.h"
#include "platform/ui/UiWatch.h"

namespace {

using namespace platform::ui;

class HoldRecorder {
 public:
  HoldRecorder() {
    previous_ = SetUiHoldSink([this](const UiHold& hold) {
      std::lock_guard<std::mutex> guard(lock_);
      holds_.push_back(hold);
    });
  }
  ~HoldRecorder() { SetUiHoldSink(previous_); }
  std::vector<UiHold> Holds() {
    std::lock_guard<std::mutex> guard(lock_);
    return holds_;
  }

 private:
  UiHoldSink previous_;
  std::mutex lock_;
  std::vector<UiHold> holds_;
};

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

UiTask SlowQtTask(int ms) {
  return [ms] { Sleep(ms); };
}

// A widget whose painting is slow: the hold is the paint event's.
class SlowPaint : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { Sleep(300); }
};

TEST(QtUiWatch, APostedTaskAndAnEventThatHoldTheThreadAreReportedShortOnesNot) {
  HoldRecorder recorder;
  platform::qt::QtUiLoop loop;
  ASSERT_TRUE(loop.IsValid());
  loop.Post(SlowQtTask(20));
  loop.Post(SlowQtTask(300));
  loop.Post([] {
    SlowPaint widget;
    widget.resize(50, 50);
    widget.grab();  // a paint event sent to the widget
  });
  loop.Post([&loop] { loop.Quit(); });
  loop.Run();

  // Only these two: the widget's first showing may hold the thread too on a slow machine.
  std::vector<UiHold> tasks, paints;
  for (const UiHold& hold : recorder.Holds()) {
    if (hold.what.find("SlowQtTask") != std::string::npos) tasks.push_back(hold);
    if (hold.what == "event 12 to QWidget") paints.push_back(hold);  // named by its Qt class
  }
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_GE(tasks[0].ms, 300u);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_GE(paints[0].ms, 300u);
}

// A call queued to Qt through WatchedCall (as the backend queues its syncs and the loop its calls
// from other threads) is reported as the task it ran, by its callable and what it does, not as a
// queued-call event to some object.
TEST(QtUiWatch, AQueuedCallIsNamedByWhatItRan) {
  HoldRecorder recorder;
  platform::qt::QtUiLoop loop;
  ASSERT_TRUE(loop.IsValid());
  QObject target;
  QMetaObject::invokeMethod(&target, WatchedCall("slow call", SlowQtTask(300)), Qt::QueuedConnection);
  loop.Post([&loop] { loop.Quit(); });
  loop.Run();
  std::vector<std::string> named, queuedEvents;
  for (const UiHold& hold : recorder.Holds()) {
    if (hold.what.find("(slow call)") != std::string::npos) named.push_back(hold.what);
    if (hold.what.rfind("event 43 ", 0) == 0) queuedEvents.push_back(hold.what);
  }
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].rfind("task ", 0), 0u) << named[0];
  EXPECT_NE(named[0].find("SlowQtTask"), std::string::npos) << named[0];
  EXPECT_TRUE(queuedEvents.empty()) << queuedEvents.front();
}

TEST(QtUiWatch, ADialogOpenInQtsOwnModalLoopDoesNotHoldTheThread) {
  HoldRecorder recorder;
  platform::qt::QtUiLoop loop;
  loop.Post([&loop] {
    QDialog dialog;
    QTimer::singleShot(500, &dialog, &QDialog::accept);
    dialog.exec();
    loop.Quit();
  });
  loop.Run();
  EXPECT_TRUE(recorder.Holds().empty()) << recorder.Holds().front().what;
}

}  // namespace
