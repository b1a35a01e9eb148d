// Worker threads post and read the task list while the UI thread runs the queue on its timer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KitFixture.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiThreadCheck.h"

namespace {

using namespace kit_test;

TEST(DeferredUiThreads, WorkersPostAndReadUnderTheUiCommandLockWhileTheUiThreadRuns) {
  // Breaches may be reported from several threads, so the list has its own lock. Both are declared
  // before the hook and the UI thread, and so outlive them.
  std::mutex breachLock;
  std::vector<std::string> breaches;
  ScopedThreadRuleHook hook([&](std::string_view what) {
    std::lock_guard<std::mutex> guard(breachLock);
    breaches.emplace_back(what);
  });

  UiThread ui;
  auto window = std::make_unique<UiWindowModel>(ui.Loop());
  auto queue = std::make_unique<UiCommandQueue>(*window);
  // Send waits, so the window, the notifier and the 1 ms timer are in place before the workers
  // start.
  ui.Loop().Send([&] {
    window->SetRoot(BuildTestSkin());
    window->AddNotifier([&](const UiNotify& notify) {
      if (notify.type == "timer") queue->RunQueuedUiCommands();
    });
    window->SetTimer(window->FindControl(u"Toolbar_StartPrint"), 1, 1);
  });

  constexpr int kJobs = 200;
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; i < kJobs; ++i) {
      auto row = MakeRow();
      const std::string name = "job" + std::to_string(i);
      // The name first, so a reader that sees the row also sees its name.
      queue->PostSetListText(row->GetId(), 1, platform::Utf8ToUtf16(name));
      queue->PostAddListItem(row);
      queue->RegisterJobRow(name, row->GetId());
      // The last row selected this way is 190, the highest multiple of ten below 200.
      if (i % 10 == 0) queue->PostSetListSelect(row->GetId());
      if (i % 7 == 0) queue->EnableControlByName(u"Toolbar_Pause", i % 2 == 0);
    }
    writing = false;
  });
  std::thread reader([&] {
    int lastCount = 0;
    // Reading goes on after the writer has finished, until all 200 rows have been counted.
    while (writing || lastCount < kJobs) {
      const int count = queue->GetTaskCount();
      EXPECT_GE(count, lastCount);  // rows only grow here
      lastCount = count;
      if (count > 0) {
        const std::u16string name = queue->GetTaskNameW(count - 1);
        EXPECT_EQ(name, u"job" + platform::Utf8ToUtf16(std::to_string(count - 1)));
      }
      const int selected = queue->GetSelectedTaskIndex();
      EXPECT_LT(selected, kJobs);
      // The guard lasts only to the end of this pass, so the UI thread gets its turn at the lock
      // between reads.
      std::lock_guard<ModelLock> guard(queue->Lock());  // a direct read, under the lock
      auto* list = window->Find<UiList>(u"task_list");
      if (list->GetCount() > 0) list->GetItemAt(0)->GetText(1);
    }
  });
  writer.join();
  reader.join();

  ui.Loop().Send([&] {
    // Runs whatever was posted after the last timer tick, so the final counts do not depend on
    // timing.
    queue->RunQueuedUiCommands();
    auto* list = window->Find<UiList>(u"task_list");
    EXPECT_EQ(list->GetCount(), kJobs);
    EXPECT_EQ(list->GetItemAt(kJobs - 1)->GetText(1), u"job199");
    EXPECT_EQ(list->GetCurSel(), 190);
    // The queue refers to the window, so it goes first. Doing both in one UI task leaves no gap in
    // which a timer tick could use either.
    queue.reset();
    window.reset();
  });
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(breaches.empty()) << breaches.front();
}

}  // namespace
