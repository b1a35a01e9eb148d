#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "QtTestSupport.h"
#include "platform/gfx/Text.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/ModalLoop.h"

namespace {

using platform::qt::QtUiLoop;

TEST(QtUiLoop, TasksPostedByWorkersRunOnTheGuiThreadInOrder) {
  QtUiLoop loop;
  ASSERT_TRUE(loop.IsValid());
  std::vector<int> order;
  std::atomic<bool> allOnGui{true};
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      loop.Post([&, i] {
        allOnGui = allOnGui && loop.IsUiThread();
        order.push_back(i);
        if (i == 49) loop.Quit();
      });
    }
  });
  loop.Run();
  worker.join();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(allOnGui);
}

TEST(QtUiLoop, SendFromAWorkerWaitsForTheGuiThread) {
  QtUiLoop loop;
  int value = 0;
  std::atomic<bool> ranOnGui{false};
  bool sent = false;
  std::thread worker([&] {
    sent = loop.Send([&] {
      ranOnGui = loop.IsUiThread();
      value = 7;
    });
    loop.Quit();
  });
  loop.Run();
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(ranOnGui);
  EXPECT_EQ(value, 7);
}

TEST(QtUiLoop, QuitReleasesAWaitingSenderAndRefusesLaterPosts) {
  QtUiLoop loop;  // the GUI thread does not handle events meanwhile
  std::atomic<bool> ran{false};
  std::atomic<int> result{-1};
  std::thread worker([&] { result = loop.Send([&] { ran = true; }) ? 1 : 0; });
  while (loop.PendingTasks() == 0) std::this_thread::yield();
  loop.Quit();  // drops the queued task unrun
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(loop.Post([] {}));
  qt_test::Pump(20);  // the dropped task's Qt event finds nothing to run
  EXPECT_FALSE(ran);
}

TEST(QtUiLoop, TimersTickUntilStoppedAndMayStopThemselves) {
  QtUiLoop loop;
  int ticks = 0;
  uint64_t timer = 0;
  timer = loop.StartTimer(5, [&] {
    if (++ticks == 3) {
      loop.StopTimer(timer);
      loop.Post([&] { loop.Quit(); });
    }
  });
  loop.Run();
  EXPECT_EQ(ticks, 3);
  qt_test::Pump(40);
  EXPECT_EQ(ticks, 3);
}

TEST(QtUiLoop, TimerStartedByAWorkerTicksOnTheGuiThread) {
  QtUiLoop loop;
  std::atomic<int> ticks{0};
  std::atomic<bool> onGui{true};
  std::thread worker([&] {
    loop.StartTimer(5, [&] {
      onGui = onGui && loop.IsUiThread();
      if (++ticks == 2) loop.Quit();
    });
  });
  worker.join();
  loop.Run();
  EXPECT_GE(ticks, 2);
  EXPECT_TRUE(onGui);
}

TEST(QtUiLoop, ModalRunEndsWhenAWorkerEndsIt) {
  QtUiLoop loop;
  platform::ui::ModalLoop modal(loop);
  std::thread worker([&] {
    while (!modal.IsRunning()) std::this_thread::yield();
    modal.End(42);
  });
  EXPECT_EQ(modal.Run(), 42);
  worker.join();
}

// Tasks queued together run one after the other; when the first runs a modal loop, the ones
// behind it run inside that loop, as a worker's Send queued meanwhile must.
TEST(QtUiLoop, TasksQueuedBehindATaskThatRunsAModalLoopRunInsideIt) {
  QtUiLoop loop;
  platform::ui::ModalLoop modal(loop);
  int result = 0;
  bool endedByTask = false;
  std::atomic<bool> done{false};
  loop.Post([&] {
    result = modal.Run();
    loop.Quit();
  });
  loop.Post([&] {
    endedByTask = true;
    modal.End(1);
  });
  std::thread guard([&] {  // ends a stuck modal run, so a failure does not hang the test
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) modal.End(2);
  });
  loop.Run();
  done = true;
  guard.join();
  EXPECT_TRUE(endedByTask);
  EXPECT_EQ(result, 1);
}

TEST(QtUiLoop, QuitEndsAModalRunWithoutItsResult) {
  QtUiLoop loop;
  platform::ui::ModalLoop modal(loop);
  std::thread worker([&] {
    while (!modal.IsRunning()) std::this_thread::yield();
    loop.Quit();
  });
  EXPECT_EQ(modal.Run(), -1);
  worker.join();
}

// A worker's Quit races the GUI thread, which may leave Run and destroy the loop as soon as it sees
// the quit: the loop must not be destroyed while Quit still uses it, nor its wake-up call be left
// queued for a context that is gone (the next loop on the thread would receive it).
TEST(QtUiLoop, ALoopDestroyedAsSoonAsItSeesAWorkersQuitLeavesNothingBehind) {
  for (int round = 0; round < 300; ++round) {
    auto loop = std::make_unique<QtUiLoop>();
    std::thread worker([&loop] { loop->Quit(); });
    while (!loop->HasQuit()) std::this_thread::yield();
    loop.reset();
    worker.join();
    QCoreApplication::processEvents();  // what the next loop would run
  }
}

TEST(QtUiLoop, WindowMessagesAndTheirTimersRunOnTheGuiThread) {
  struct Target : platform::ui::MessageTarget {
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
      if (message == platform::ui::WM_TIMER) ++ticks;
      return static_cast<intptr_t>(wParam) * 2;
    }
    int ticks = 0;
  } target;
  QtUiLoop loop;
  const auto window = loop.RegisterWindow(&target);
  intptr_t answer = 0;
  std::thread worker([&] { answer = loop.SendMessage(window, platform::ui::WM_USER + 1, 21); });
  ASSERT_TRUE(qt_test::PumpUntil([&] { return answer != 0; }));
  worker.join();
  EXPECT_EQ(answer, 42);
  loop.SetTimer(window, 9, 5);
  ASSERT_TRUE(qt_test::PumpUntil([&] { return target.ticks >= 2; }));
  loop.UnregisterWindow(window);
}

TEST(QtUiLoop, TheWidgetApplicationIsTheOneDrawingUses) {
  QtUiLoop loop;
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  // Text drawing of platform/gfx finds the application and makes none of its own.
  EXPECT_GT(platform::gfx::MeasureText("Zorvik", {"Tahoma", 14, false}).width, 0);
  EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  EXPECT_TRUE(platform::qt::EnsureQtApplication());
}

}  // namespace
