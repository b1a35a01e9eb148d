/*
 * Checks the headless UI loop: posted and sent tasks, timers, window messages, modal loops and
 * mouse blocking. The thread that creates a PlainUiLoop acts as its UI thread and pumps it with
 * RunPending, while UiThread runs a loop on a thread of its own. Post only queues a task, whereas
 * Send waits until it has run or the loop has quit. Timer tests mostly use a fake clock; those
 * about stopping a timer need real threads and real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/ModalLoop.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/UiThread.h"

namespace {

using namespace platform::ui;

// A window that records its messages and whether they arrived on the UI thread. It returns wParam
// + lParam, so a sender can tell a handled message from the 0 of a window that is gone.
class RecordingWindow : public MessageTarget {
 public:
  explicit RecordingWindow(UiLoop& loop) : loop_(loop) {}
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    onUiThread = onUiThread && loop_.IsUiThread();
    messages.push_back({message, wParam, lParam});
    return static_cast<intptr_t>(wParam) + lParam;
  }
  struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::vector<Message> messages;
  bool onUiThread = true;

 private:
  UiLoop& loop_;
};

TEST(PlainUiLoop, PostedTasksRunInOrderOnlyWhenTheLoopRuns) {
  PlainUiLoop loop;
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) loop.Post([&order, i] { order.push_back(i); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop.RunPending(), 3u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(PlainUiLoop, SendFromWorkerRunsOnUiThreadAndWaits) {
  UiThread ui;
  std::atomic<bool> ranOnUi{false};
  // A plain int is enough, because Send does not return until the task has finished writing it.
  int value = 0;
  ASSERT_TRUE(ui.Loop().Send([&] {
    ranOnUi = ui.Loop().IsUiThread();
    value = 42;
  }));
  EXPECT_TRUE(ranOnUi);
  EXPECT_EQ(value, 42);  // written before Send returned
}

// Nothing pumps this loop, so a Send that queued and waited on its own UI thread would hang.
TEST(PlainUiLoop, SendOnUiThreadRunsAtOnce) {
  PlainUiLoop loop;
  bool ran = false;
  EXPECT_TRUE(loop.Send([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(PlainUiLoop, QuitReleasesAWaitingSenderWithoutRunningItsTask) {
  PlainUiLoop loop;  // nobody pumps it
  std::atomic<bool> ran{false};
  // Starts at -1 so that the 0 expected later can only be the worker's report of a failed Send.
  std::atomic<int> result{-1};
  std::thread worker([&] { result = loop.Send([&] { ran = true; }) ? 1 : 0; });
  while (loop.PendingTasks() == 0) std::this_thread::yield();
  // The wait above makes sure the worker's task is already queued, so Quit meets a sender that is
  // really waiting and not one that has yet to call.
  loop.Quit();  // drops the queued task
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(loop.Post([] {}));
}

// The timer starts at 1000 and is first due at 1100. The jump from 1100 to 1450 passes 1200, 1300
// and 1400 but gives one tick, and the next one follows within a further 100 ms.
TEST(PlainUiLoop, TimersFollowTheFakeClockAndCoalesceMissedTicks) {
  platform::FakeClock clock(1000);
  platform::ScopedClock scoped(clock);
  PlainUiLoop loop;
  int ticks = 0;
  const uint64_t timer = loop.StartTimer(100, [&] { ++ticks; });
  loop.RunPending();
  EXPECT_EQ(ticks, 0);
  clock.Advance(99);
  loop.RunPending();
  EXPECT_EQ(ticks, 0);
  clock.Advance(1);
  loop.RunPending();
  EXPECT_EQ(ticks, 1);
  clock.Advance(350);  // three periods missed: one tick
  loop.RunPending();
  EXPECT_EQ(ticks, 2);
  clock.Advance(100);
  loop.RunPending();
  EXPECT_EQ(ticks, 3);
  loop.StopTimer(timer);
  clock.Advance(500);
  loop.RunPending();
  EXPECT_EQ(ticks, 3);
}

TEST(PlainUiLoop, StopTimerOffTheUiThreadReturnsOnlyOnceARunningTickHasEnded) {
  // The owner of a timer is destroyed right after stopping it from another thread: a tick still
  // running then would use it after it is gone.
  UiThread ui;
  std::atomic<bool> inTick{false};
  std::atomic<int> ticksEnded{0};
  const uint64_t timer = ui.Loop().StartTimer(1, [&] {
    inTick = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    inTick = false;
    ++ticksEnded;
  });
  while (!inTick) std::this_thread::yield();
  // Called while the tick is inside its 100 ms sleep, so a stop that returned early would find
  // inTick still true.
  ui.Loop().StopTimer(timer);
  EXPECT_FALSE(inTick);
  const int ended = ticksEnded;
  EXPECT_GE(ended, 1);
  // 50 ms is many periods of a 1 ms timer, enough for a tick that survived the stop to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ticksEnded, ended);  // no tick after the stop
}

// StopTimer waits for a running tick when called from another thread, but inside that tick it must
// not, or the tick would wait for itself.
TEST(PlainUiLoop, ATickMayStopItsOwnTimer) {
  UiThread ui;
  std::atomic<int> ticks{0};
  std::atomic<uint64_t> timer{0};
  // Starting the timer inside a UI task keeps its first tick from running until the id has been
  // stored, so the tick stops the right timer.
  ui.Loop().Send([&] {
    timer = ui.Loop().StartTimer(1, [&] {
      ++ticks;
      ui.Loop().StopTimer(timer);
    });
  });
  while (ticks == 0) std::this_thread::yield();
  EXPECT_TRUE(ui.Loop().Send([] {}));  // the loop still runs
  EXPECT_EQ(ticks, 1);
}

// No global clock is replaced here: the loop takes its time from the clock passed to it, so only
// advancing that one makes the timer due.
TEST(PlainUiLoop, TakesAClockOfItsOwn) {
  platform::FakeClock clock(5000);
  PlainUiLoop loop(&clock);
  int ticks = 0;
  loop.StartTimer(1000, [&] { ++ticks; });
  clock.Advance(999);
  loop.RunPending();
  EXPECT_EQ(ticks, 0);
  clock.Advance(1);
  loop.RunPending();
  EXPECT_EQ(ticks, 1);
}

TEST(PlainUiLoop, WindowMessagesSendWaitsPostQueuesAndGoneWindowsDrop) {
  UiThread ui;
  RecordingWindow window(ui.Loop());
  const WindowHandle handle = ui.Loop().RegisterWindow(&window);
  // SendMessage from this (worker) thread: handled on the UI thread, result returned.
  EXPECT_EQ(ui.Loop().SendMessage(handle, WM_USER + 135, 2, 3), 5);
  EXPECT_TRUE(ui.Loop().PostMessage(handle, WM_USER + 104, 7, 0));
  // A send after a post is handled after it: the queue keeps its order.
  ui.Loop().SendMessage(handle, WM_USER + 1, 0, 0);
  // The last SendMessage returned only after the post queued before it was handled, so the test
  // thread can read the list now.
  ASSERT_EQ(window.messages.size(), 3u);
  EXPECT_EQ(window.messages[0].message, WM_USER + 135u);
  EXPECT_EQ(window.messages[1].message, WM_USER + 104u);
  EXPECT_EQ(window.messages[1].wParam, 7u);
  EXPECT_TRUE(window.onUiThread);

  ui.Loop().UnregisterWindow(handle);
  EXPECT_FALSE(ui.Loop().PostMessage(handle, WM_USER + 2));
  // A delivered message would return 1 + 1 = 2; the 0 shows that nobody handled it.
  EXPECT_EQ(ui.Loop().SendMessage(handle, WM_USER + 3, 1, 1), 0);
  EXPECT_EQ(window.messages.size(), 3u);
}

// The post succeeds because the window is still registered at that moment. The handle has to be
// looked up again when the message runs, or it would reach a window that is gone.
TEST(PlainUiLoop, PostedMessageForAWindowGoneBeforeItRunsIsDropped) {
  PlainUiLoop loop;
  RecordingWindow window(loop);
  const WindowHandle handle = loop.RegisterWindow(&window);
  EXPECT_TRUE(loop.PostMessage(handle, WM_USER + 5));
  loop.UnregisterWindow(handle);
  loop.RunPending();
  EXPECT_TRUE(window.messages.empty());
}

TEST(PlainUiLoop, WindowTimersDeliverWmTimerWithTheirId) {
  platform::FakeClock clock;
  platform::ScopedClock scoped(clock);
  PlainUiLoop loop;
  RecordingWindow window(loop);
  const WindowHandle handle = loop.RegisterWindow(&window);
  ASSERT_TRUE(loop.SetTimer(handle, 1, 100));
  // Setting the same id again replaces the timer. Two timers would give two messages at 100 ms,
  // and the second KillTimer below would still find one.
  ASSERT_TRUE(loop.SetTimer(handle, 1, 100));  // set again: still one timer
  clock.Advance(100);
  loop.RunPending();
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, WM_TIMER);
  EXPECT_EQ(window.messages[0].wParam, 1u);
  EXPECT_TRUE(loop.KillTimer(handle, 1));
  EXPECT_FALSE(loop.KillTimer(handle, 1));
  clock.Advance(100);
  loop.RunPending();
  EXPECT_EQ(window.messages.size(), 1u);
}

// Run handles the loop's tasks itself, so a task can call End from inside it; the value given to
// End becomes Run's result.
TEST(ModalLoop, KeepsHandlingEventsUntilEndedAndReturnsTheResult) {
  PlainUiLoop loop;
  ModalLoop modal(loop);
  int handled = 0;
  loop.Post([&] { ++handled; });
  loop.Post([&] {
    ++handled;
    modal.End(6);
  });
  EXPECT_EQ(modal.Run(), 6);
  EXPECT_EQ(handled, 2);
  EXPECT_FALSE(modal.IsRunning());
}

TEST(ModalLoop, WorkerSendsAreServedWhileAModalRuns) {
  PlainUiLoop loop;
  ModalLoop modal(loop);
  std::thread worker([&] {
    // This Send can finish only if the modal run serves the loop, so End is not reached otherwise.
    // End itself is called from the worker here.
    loop.Send([] {});
    modal.End(2);
  });
  EXPECT_EQ(modal.Run(), 2);
  worker.join();
}

// Tasks queued together: when the first runs a modal loop, the ones behind it run inside it.
TEST(ModalLoop, TasksQueuedBehindTheTaskThatRunsItRunInsideIt) {
  PlainUiLoop loop;
  ModalLoop modal(loop);
  int result = 0;
  bool endedByTask = false;
  // RunPending starts this task, which stays inside Run until the second one ends it. That works
  // only if tasks still waiting remain reachable for the inner loop.
  loop.Post([&] { result = modal.Run(); });
  loop.Post([&] {
    endedByTask = true;
    modal.End(1);
  });
  std::atomic<bool> done{false};
  std::thread guard([&] {  // ends a stuck modal run, so a failure does not hang the test
    // Waits up to 500 times 10 ms, about five seconds, and stops early once done is set. A rescue
    // would give result 2 instead of 1.
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) modal.End(2);
  });
  loop.RunPending();
  done = true;
  guard.join();
  EXPECT_TRUE(endedByTask);
  EXPECT_EQ(result, 1);
}

// Quitting the loop from a task also ends the modal run, and -1 tells the caller that End was not
// what finished it.
TEST(ModalLoop, QuitEndsItWithMinusOne) {
  PlainUiLoop loop;
  ModalLoop modal(loop);
  loop.Post([&] { loop.Quit(); });
  EXPECT_EQ(modal.Run(), -1);
}

// Blocks are held by id: releasing the inner one twice fails the second time and does not use up
// the outer block, which lasts until its scope ends.
TEST(InputBlock, HeldUntilTheLastBlockGoes) {
  PlainUiLoop loop;
  EXPECT_FALSE(loop.IsMouseInputBlocked());
  {
    ScopedMouseBlock outer(loop);
    const uint64_t inner = loop.BlockMouseInput();
    EXPECT_TRUE(loop.UnblockMouseInput(inner));
    EXPECT_FALSE(loop.UnblockMouseInput(inner));
    EXPECT_TRUE(loop.IsMouseInputBlocked());
  }
  EXPECT_FALSE(loop.IsMouseInputBlocked());
}

}  // namespace
