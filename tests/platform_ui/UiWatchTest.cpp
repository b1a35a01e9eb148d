// The UI-thread watch on the plain loop: what holds the thread past the limit is reported with
// its name and its own time; waits inside modal loops and what runs nested are not charged to
// the task around them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/UiWatch.h"

namespace {

using namespace platform::ui;

// Collects reported holds for one test by replacing the global sink, then puts the earlier sink
// back. The reports are guarded by a mutex and handed out as a copy.
class HoldRecorder {
 public:
  HoldRecorder() {
    previous_ = SetUiHoldSink([this](const UiHold& hold) {
      std::lock_guard<std::mutex> guard(lock_);
      holds_.push_back(hold);
    });
  }
  // The old sink is restored before the members are destroyed, so no later report can reach a dead
  // recorder.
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

// The tests look for this function's name in the report: the type name of a lambda includes the
// function that contains it.
UiTask HoldingTask(int ms) {
  return [ms] { Sleep(ms); };
}

class SlowWindow : public MessageTarget {
 public:
  intptr_t HandleMessage(uint32_t, uintptr_t, intptr_t) override {
    Sleep(300);
    return 0;
  }
};

// Quit is posted behind the tasks already queued, so Run returns after they have had their turn.
void RunUntilQuiet(PlainUiLoop& loop) {
  loop.Post([&loop] { loop.Quit(); });
  loop.Run();
}

// Both tasks run, but only the 300 ms one may be reported. The upper bound of 2000 ms is loose to
// allow for a busy machine.
TEST(UiWatch, ReportsATaskThatHoldsTheThreadPastTheLimitAndNotAShortOne) {
  HoldRecorder recorder;
  PlainUiLoop loop;
  loop.Post(HoldingTask(20));
  loop.Post(HoldingTask(300));
  RunUntilQuiet(loop);

  const std::vector<UiHold> holds = recorder.Holds();
  ASSERT_EQ(holds.size(), 1u);
  EXPECT_GE(holds[0].ms, 300u);
  EXPECT_LT(holds[0].ms, 2000u);
  EXPECT_NE(holds[0].what.find("task "), std::string::npos) << holds[0].what;
  EXPECT_NE(holds[0].what.find("HoldingTask"), std::string::npos) << holds[0].what;
  EXPECT_GE(LongestUiHold().ms, 300u);
}

TEST(UiWatch, NamesTheMessageAndItsWindowForPostedSentAndTimerMessages) {
  HoldRecorder recorder;
  PlainUiLoop loop;
  SlowWindow window;
  const WindowHandle handle = loop.RegisterWindow(&window);
  loop.PostMessage(handle, WM_USER + 7, 3);
  // Sent from inside a task, so two levels are active at once. The 300 ms must go to message
  // 0x0409 (WM_USER is 0x0400, plus 9) and not to the task around it.
  loop.Post([&] { loop.SendMessage(handle, WM_USER + 9); });
  loop.SetTimer(handle, 5, 1);
  loop.Post([&] {
    // Runs after the timer had its tick.
    loop.Post([&] {
      loop.KillTimer(handle, 5);
      loop.Quit();
    });
  });
  loop.Run();
  loop.UnregisterWindow(handle);

  std::vector<std::string> what;
  for (const UiHold& hold : recorder.Holds()) what.push_back(hold.what);
  ASSERT_GE(what.size(), 2u);
  EXPECT_NE(what[0].find("message 0x0407 wParam 3 to "), std::string::npos) << what[0];
  EXPECT_NE(what[0].find("SlowWindow"), std::string::npos) << what[0];
  EXPECT_NE(what[1].find("message 0x0409 wParam 0 to "), std::string::npos) << what[1];
  bool timer = false;
  // 0x0113 is WM_TIMER, with the timer id 5 as wParam. The position is left open because the timer
  // may tick more than once.
  for (const std::string& w : what) timer = timer || w.find("message 0x0113 wParam 5 to ") != std::string::npos;
  EXPECT_TRUE(timer);
  // Each hold is charged to the message, not to the loop's task that carried it.
  for (const std::string& w : what) EXPECT_EQ(w.find("task "), std::string::npos) << w;
}

// The dialog is open for about 150 + 450 = 600 ms, and the task inside fills 300 of them. A single
// hold is expected, so the outer task must not be charged for either part.
TEST(UiWatch, AModalLoopsWaitIsNotChargedButWhatRunsInsideIt) {
  HoldRecorder recorder;
  PlainUiLoop loop;
  loop.Post([&] {
    // A dialog open for 600 ms in which one 300 ms task runs.
    std::atomic<bool> closed{false};
    std::thread closer([&] {
      Sleep(150);
      loop.Post(HoldingTask(300));
      Sleep(450);
      closed = true;
      // The empty task wakes the modal loop so that it checks the closed flag again; it is posted
      // after the flag is set.
      loop.Post([] {});
    });
    loop.RunModal([&] { return closed.load(); });
    closer.join();
    loop.Quit();
  });
  loop.Run();

  const std::vector<UiHold> holds = recorder.Holds();
  ASSERT_EQ(holds.size(), 1u);
  EXPECT_NE(holds[0].what.find("HoldingTask"), std::string::npos) << holds[0].what;
  EXPECT_GE(holds[0].ms, 300u);
}

// Events are described by code and receiver name, timers by their detail text in brackets.
TEST(UiWatch, DescribesEventsByTypeAndReceiver) {
  UiWatchLabel label;
  label.kind = UiWatchLabel::Kind::Event;
  label.code = 12;
  label.name = "QPushButton";
  EXPECT_EQ(DescribeUiWatchLabel(label), "event 12 to QPushButton");
  UiWatchLabel timer;
  timer.kind = UiWatchLabel::Kind::Timer;
  timer.detail = "control startup timer 3";
  EXPECT_EQ(DescribeUiWatchLabel(timer), "timer (control startup timer 3)");
}

}  // namespace
