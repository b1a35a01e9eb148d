#include "platform/qt/QtUiThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace platform::qt {

// Shared with the GUI thread's job, so neither side outlives what the other still signals.
struct QtUiThreadRun {
  std::promise<QtUiLoop*> made;
  std::promise<void> gone;
};

namespace {

// The process's GUI thread: runs one job after another; each job runs a loop to its end.
class GuiThread {
 public:
  static GuiThread& Get() {
    // Never destroyed: the thread waits for jobs until the process ends.
    static GuiThread* thread = new GuiThread();
    return *thread;
  }
  void Run(std::function<void()> job) {
    std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(std::move(job));
    wake_.notify_one();
  }

 private:
  GuiThread() {
    std::thread([this] {
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock<std::mutex> hold(lock_);
          wake_.wait(hold, [this] { return !jobs_.empty(); });
          job = std::move(jobs_.front());
          jobs_.pop_front();
        }
        job();
      }
    }).detach();
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace

QtUiThread::QtUiThread() : run_(std::make_shared<QtUiThreadRun>()) {
  std::future<QtUiLoop*> ready = run_->made.get_future();
  GuiThread::Get().Run([run = run_] {
    auto loop = std::make_unique<QtUiLoop>();
    run->made.set_value(loop.get());
    if (loop->IsValid()) loop->Run();
    loop.reset();
    run->gone.set_value();
  });
  loop_ = ready.get();
}

QtUiThread::~QtUiThread() {
  std::future<void> gone = run_->gone.get_future();
  loop_->Quit();
  gone.wait();
}

}  // namespace platform::qt
