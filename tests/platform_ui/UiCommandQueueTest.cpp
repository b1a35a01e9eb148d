/*
 * Checks the queue that lets other threads ask for changes to window controls and task list rows.
 * Posting only records a command; RunQueuedUiCommands later applies the batch in order on the UI
 * thread, finding targets by id so that a control or row that is gone is skipped. Texts and job
 * names can be read back before the batch runs. The tests post, check that nothing has moved yet
 * where that matters, run the queue by hand or by timer, and then look at the controls.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KitFixture.h"
#include "platform/os/Clock.h"
#include "platform/ui/UiCommandQueue.h"

namespace {

using namespace kit_test;

// Adds a command queue to the test window and records the name of each control that reports a
// change. The queue refers to the window in the base class, which is built before it and destroyed
// after it.
class DeferredUi : public KitFixture {
 protected:
  void SetUp() override {
    // The base must build the window first; the observer is set afterwards, so changes made while
    // the skin is loaded are not recorded.
    KitFixture::SetUp();
    window.SetChangeObserver([this](const UiControl& control) {
      // Once false it stays false, so a single change off the UI thread is still seen at the end.
      changedOnUi = changedOnUi && loop.IsUiThread();
      changed.push_back(platform::Utf16ToUtf8(control.GetName()));
    });
  }

  // Adds a job row through the queue, as the job list does, and runs the queue.
  std::shared_ptr<UiListRow> AddJobRow(const std::string& name) {
    auto row = MakeRow();
    queue.PostAddListItem(row);
    queue.PostSetListText(row->GetId(), 1, platform::Utf8ToUtf16(name));
    queue.RegisterJobRow(name, row->GetId());
    queue.RunQueuedUiCommands();
    return row;
  }

  // Joining before returning means the commands are all queued, and the worker's writes visible,
  // when the test goes on.
  void FromWorker(const std::function<void()>& work) {
    std::thread worker(work);
    worker.join();
  }

  UiCommandQueue queue{window};
  std::vector<std::string> changed;
  bool changedOnUi = true;
};

TEST_F(DeferredUi, EveryCommandOfTheVocabularyRunsInOrderOnTheUiThread) {
  UiControl* start = Control(u"Toolbar_StartPrint");
  UiControl* restore = Control(u"restorebtn");
  UiControl* pause = Control(u"Toolbar_Pause");
  UiControl* led = Control(u"statusled");
  auto row = MakeRow();
  const auto rowId = row->GetId();
  // The posts come from a worker on purpose: they must change no control themselves, which the
  // checks before the run confirm. Row texts and the selection use the row's id, since the row is
  // not in the list yet.
  FromWorker([&] {
    queue.EnableControl(start, false);
    queue.PostSetVisible(restore, true);
    queue.PostSetText(led, u"离线");
    queue.PostSetToolTip(pause, u"Continue printing");
    queue.PostSetBkColor(led, 0xFFFF0000);
    queue.PostSetAttribute(pause, u"normalimage", u"dest='0,0,70,66' res='Image/Toolbar_ResumeJob.png'");
    queue.PostAddListItem(row);
    queue.PostSetListText(rowId, 1, u"a.prn");
    queue.PostSetListText(rowId, 9, u"Wait");
    queue.PostSetListSelect(rowId);
  });
  EXPECT_EQ(queue.QueuedCount(), 10u);
  EXPECT_TRUE(start->IsEnabled());  // nothing happens before the UI thread runs the queue
  EXPECT_EQ(list->GetCount(), 0);

  queue.RunQueuedUiCommands();
  EXPECT_EQ(queue.QueuedCount(), 0u);
  EXPECT_FALSE(start->IsEnabled());
  EXPECT_TRUE(restore->IsVisible());
  EXPECT_EQ(led->GetText(), u"离线");
  EXPECT_EQ(led->GetBkColor(), 0xFFFF0000u);
  EXPECT_EQ(pause->GetToolTip(), u"Continue printing");
  EXPECT_EQ(pause->GetAttribute(u"normalimage"), u"dest='0,0,70,66' res='Image/Toolbar_ResumeJob.png'");
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItemAt(0), row.get());
  EXPECT_EQ(row->GetAttribute(u"style"), u"listex_item_style");
  EXPECT_EQ(row->GetText(1), u"a.prn");
  EXPECT_EQ(row->GetText(9), u"Wait");
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_TRUE(changedOnUi);
  // In queue order: the controls' changes, then the row's (added, styled, texts, selected).
  const std::vector<std::string> head(changed.begin(), changed.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"Toolbar_StartPrint", "restorebtn", "statusled", "Toolbar_Pause",
                                            "statusled", "Toolbar_Pause"}));
}

// The selection of b is queued before the list is emptied, so it must not carry over to c, which
// is added afterwards and ends up alone with nothing selected.
TEST_F(DeferredUi, ListCommandsRunInQueueOrder) {
  AddJobRow("a");
  auto b = AddJobRow("b");
  queue.PostSetListSelect(b->GetId());
  queue.PostRemoveAllListItems();
  auto c = MakeRow();
  queue.PostAddListItem(c);
  queue.RunQueuedUiCommands();
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItemAt(0), c.get());
  EXPECT_EQ(list->GetCurSel(), -1);
}

// A row selected by the queue is told as a click on it is: "itemselect" from the list with the
// row's index, once the batch has run (the window shows that job's details at once).
TEST_F(DeferredUi, SelectingARowTellsTheListsItemSelect) {
  AddJobRow("a");
  auto b = AddJobRow("b");
  std::vector<std::pair<std::string, uintptr_t>> told;
  window.AddNotifier([&](const UiNotify& notify) {
    if (notify.sender == list) told.emplace_back(notify.type, notify.wParam);
  });
  queue.PostSetListSelect(b->GetId());
  queue.RunQueuedUiCommands();
  // The notification goes through the loop, so it arrives only when the loop runs after the batch.
  // Row b is at index 1, which is the value expected in wParam.
  loop.RunPending();
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(told, (std::vector<std::pair<std::string, uintptr_t>>{{"itemselect", 1}}));
  told.clear();
  queue.PostListUnselectAll();
  queue.RunQueuedUiCommands();
  loop.RunPending();
  EXPECT_TRUE(told.empty()) << "only a selection is told";
}

// Text for a row that is not listed yet is not lost: column 1 is posted before the add and column
// 2 after it, and both must arrive within one run.
TEST_F(DeferredUi, TextsQueuedForARowBeforeItsAddStillReachIt) {
  auto row = MakeRow();
  queue.PostSetListText(row->GetId(), 1, u"early.prn");
  queue.PostAddListItem(row);
  queue.PostSetListText(row->GetId(), 2, u"10.00 x 20.00");
  queue.RunQueuedUiCommands();
  EXPECT_EQ(row->GetText(1), u"early.prn");
  EXPECT_EQ(row->GetText(2), u"10.00 x 20.00");
}

TEST_F(DeferredUi, TextsQueuedForARowBeforeATickAndItsAddStillReachIt) {
  auto row = MakeRow();
  queue.PostSetListText(row->GetId(), 1, u"early.prn");
  queue.RunQueuedUiCommands();  // a tick before the add was posted: no row to take the text yet
  queue.PostAddListItem(row);
  queue.RunQueuedUiCommands();
  EXPECT_EQ(row->GetText(1), u"early.prn");
  // The name read through the queue must agree with the row, even though the text was posted one
  // run before the add.
  EXPECT_EQ(queue.GetTaskNameW(0), u"early.prn");
}

// Command names must match exactly: other case, a trailing space, an extra letter and an empty
// name are all ignored. The target id is valid and both payload fields are filled, so a looser
// match would disable the button or change its text.
TEST_F(DeferredUi, UnknownCommandNamesDoNothing) {
  UiControl* start = Control(u"Toolbar_StartPrint");
  for (const char* name : {"Enable", "ENABLE", "enable ", "disable", "", "settextx"}) {
    UiCommand command;
    command.command = name;
    command.control = start->GetId();
    command.enabled = false;
    command.text = u"changed";
    queue.PostCommand(command);
  }
  queue.RunQueuedUiCommands();
  EXPECT_TRUE(start->IsEnabled());
  EXPECT_EQ(start->GetText(), u"Print");
  EXPECT_TRUE(changed.empty());
}

// Commands for one control are not merged into the first: false then true leaves it enabled. The
// second pair shows the same for the two calls that take a name, with true then false.
TEST_F(DeferredUi, TwoEnablesOfOneControlInOneTickLastWins) {
  UiControl* start = Control(u"Toolbar_StartPrint");
  queue.EnableControl(start, false);
  queue.EnableControl(start, true);
  queue.RunQueuedUiCommands();
  EXPECT_TRUE(start->IsEnabled());
  queue.EnableControlByName(u"Toolbar_StartPrint", true);
  queue.SetControlEnabled(u"Toolbar_StartPrint", false);
  queue.RunQueuedUiCommands();
  EXPECT_FALSE(start->IsEnabled());
}

// A null control, row id 0 or an unknown name counts as success: the calls return true but add
// nothing to the queue, so callers need no check of their own.
TEST_F(DeferredUi, NullTargetsQueueNothing) {
  EXPECT_TRUE(queue.EnableControl(nullptr, true));
  EXPECT_TRUE(queue.PostSetText(nullptr, u"x"));
  EXPECT_TRUE(queue.PostSetVisible(nullptr, true));
  EXPECT_TRUE(queue.PostSetToolTip(nullptr, u"x"));
  EXPECT_TRUE(queue.PostSetBkColor(nullptr, 1));
  EXPECT_TRUE(queue.PostSetAttribute(nullptr, u"a", u"b"));
  EXPECT_TRUE(queue.PostSetListText(0, 1, u"x"));
  EXPECT_TRUE(queue.PostSetListSelect(0));
  EXPECT_TRUE(queue.PostAddListItem(nullptr));
  EXPECT_TRUE(queue.EnableControlByName(u"no_such_control", true));
  EXPECT_TRUE(queue.RemoveJobRow("never listed"));
  EXPECT_EQ(queue.QueuedCount(), 0u);
}

TEST_F(DeferredUi, CommandsForARemovedRowAreDropped) {
  auto a = AddJobRow("a");
  auto b = AddJobRow("b");
  list->SelectItem(1);
  const auto aId = a->GetId();
  queue.PostSetListText(aId, 9, u"Completed");
  queue.PostSetListSelect(aId);
  queue.RemoveJobRow("b");
  // The test's own shared_ptr keeps b alive, so reading its pointer is valid here although the row
  // will have left the list when the command runs.
  queue.PostSetAttribute(b.get(), u"style", u"x");  // b is gone by the time this runs
  // Builds the removal by hand with a's id, so it takes its place in the queue between the texts
  // posted before and after it.
  queue.PostCommand([&] {
    UiCommand c;
    c.command = "removelistitem";
    c.control = aId;
    return c;
  }());
  queue.PostSetListText(aId, 1, u"late");  // queued after a's removal
  queue.PostSetListSelect(aId);
  queue.RunQueuedUiCommands();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(a->GetText(1), u"a");  // the late text never reached the removed row
  EXPECT_EQ(b->GetAttribute(u"style"), u"listex_item_style");
  // A row removed and the list refilled: an old row's command finds nothing new.
  auto c = AddJobRow("c");
  // c now sits at index 0, where a used to be. Since the command carries a's id and not an index,
  // c must stay unselected.
  queue.PostSetListSelect(aId);
  queue.RunQueuedUiCommands();
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(c->GetText(1), u"c");
}

TEST_F(DeferredUi, ListTextForARowPastTheShrunkenListIsDropped) {
  std::vector<std::shared_ptr<UiListRow>> rows;
  for (int i = 0; i < 6; ++i) rows.push_back(AddJobRow("job" + std::to_string(i)));
  queue.PostSetListText(rows[5]->GetId(), 9, u"Completed");  // index 5 of 6
  // These removals go straight to the list, not through the queue. Row 5 moves to index 2 of 3,
  // but the index it had when its text was posted is now past the end, and the text is dropped.
  for (int i = 0; i < 3; ++i) list->Remove(rows[i].get());
  queue.RunQueuedUiCommands();
  EXPECT_EQ(rows[5]->GetText(9), u"");
  // Its shadow text stays.
  EXPECT_EQ(queue.GetTaskNameW(2), u"job5");
}

TEST_F(DeferredUi, ShadowTextsAreReadBeforeTheUiThreadShowsThem) {
  auto row = AddJobRow("old.prn");
  std::u16string seen;
  // The worker reads its own post back at once, while the visible row still shows the old text
  // until the queue runs.
  FromWorker([&] {
    queue.PostSetListText(row->GetId(), 1, u"new.prn");
    seen = queue.GetTaskNameW(0);
  });
  EXPECT_EQ(seen, u"new.prn");
  EXPECT_EQ(row->GetText(1), u"old.prn");
  EXPECT_EQ(queue.GetTaskName(0), "new.prn");
  EXPECT_EQ(queue.GetTaskNameW(1), u"");   // past the last row
  EXPECT_EQ(queue.GetTaskNameW(-1), u"");
  auto unnamed = MakeRow();
  queue.PostAddListItem(unnamed);
  queue.RunQueuedUiCommands();
  EXPECT_EQ(queue.GetTaskNameW(1), u"");  // never had a column-1 text
  // The job is still registered as "old.prn", because a new column 1 text does not rename that
  // entry. Forgetting it drops the name that is read back, and the lookup then gives 0, the id for
  // no row.
  queue.ForgetJobRow("old.prn");
  EXPECT_EQ(queue.GetTaskNameW(0), u"");
  EXPECT_EQ(queue.FindTaskListItem("old.prn"), 0u);
}

TEST_F(DeferredUi, RemoveListItemClearsEveryCheckBox) {
  auto a = AddJobRow("a");
  auto b = AddJobRow("b");
  auto c = AddJobRow("c");
  for (auto* row : {a.get(), b.get(), c.get()}) row->SetCheck(true);
  list->GetHeaderItem(0)->SetCheck(true);
  list->SelectItem(2);
  queue.RemoveJobRow("b");
  // The name is forgotten as soon as the removal is posted; the row itself leaves the list only at
  // the next run.
  EXPECT_EQ(queue.FindTaskListItem("b"), 0u);
  queue.RunQueuedUiCommands();
  ASSERT_EQ(list->GetCount(), 2);
  // Removing b unticks a, c and the header box too, and clears the selection, although the
  // selected row was c.
  EXPECT_FALSE(a->GetCheck());
  EXPECT_FALSE(c->GetCheck());
  EXPECT_FALSE(list->GetHeaderItem(0)->GetCheck());
  EXPECT_EQ(list->GetCurSel(), -1);
}

// Only rows registered under a job name are unticked, along with the header box. The stray row was
// added without RegisterJobRow, so it keeps its tick.
TEST_F(DeferredUi, UnselectAllClearsTheChecksOfMappedRowsAndTheHeader) {
  auto a = AddJobRow("a");
  auto stray = MakeRow();  // a row the job-row map does not know
  queue.PostAddListItem(stray);
  queue.RunQueuedUiCommands();
  a->SetCheck(true);
  stray->SetCheck(true);
  list->GetHeaderItem(0)->SetCheck(true);
  queue.PostListUnselectAll();
  queue.RunQueuedUiCommands();
  EXPECT_FALSE(a->GetCheck());
  EXPECT_TRUE(stray->GetCheck());
  EXPECT_FALSE(list->GetHeaderItem(0)->GetCheck());
}

struct FakeJob {
  std::string name;
};

// Stands in for the job list handed to GetSelectedTask. A name that is not found gives -1, and
// GetTask turns that or an index past the end into null; with duplicate names the first one wins.
struct FakeJobList {
  std::vector<FakeJob> jobs;
  int FindTaskW(const std::u16string& name) const {
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (jobs[i].name == platform::Utf16ToUtf8(name)) return static_cast<int>(i);
    }
    return -1;
  }
  FakeJob* GetTask(int index) {
    return index >= 0 && index < static_cast<int>(jobs.size()) ? &jobs[static_cast<size_t>(index)] : nullptr;
  }
};

// With no row selected the caller's current job is left alone, but a selected row whose job is
// missing sets it to null. Row 2, "gone", takes that second path.
TEST_F(DeferredUi, SelectedTaskFollowsTheSelectedRowsName) {
  FakeJobList jobs{{{"a"}, {"b"}, {"b"}}};
  FakeJob keep{"kept"};
  FakeJob* current = &keep;
  AddJobRow("a");
  AddJobRow("b");
  AddJobRow("gone");
  EXPECT_EQ(queue.GetSelectedTask(jobs, current), nullptr);  // no selection
  EXPECT_EQ(current, &keep);
  list->SelectItem(1);
  EXPECT_EQ(queue.GetSelectedTask(jobs, current), &jobs.jobs[1]);  // the first of two "b"
  EXPECT_EQ(current, &jobs.jobs[1]);
  list->SelectItem(2);
  EXPECT_EQ(queue.GetSelectedTask(jobs, current), nullptr);
  EXPECT_EQ(current, nullptr);
}

TEST_F(DeferredUi, KitTimerRunsTheQueue) {
  platform::FakeClock clock;
  platform::ScopedClock scoped(clock);
  UiControl* start = Control(u"Toolbar_StartPrint");
  window.AddNotifier([&](const UiNotify& notify) {
    if (notify.type == "timer") queue.RunQueuedUiCommands();
  });
  // The fake clock is installed before the timer starts, so the 100 ms count in fake time: nothing
  // runs at 99, and the queue is emptied at 100.
  window.SetTimer(start, 1, 100);
  queue.PostSetText(Control(u"statusled"), u"Offline");
  clock.Advance(99);
  loop.RunPending();
  EXPECT_EQ(queue.QueuedCount(), 1u);
  clock.Advance(1);
  loop.RunPending();
  EXPECT_EQ(queue.QueuedCount(), 0u);
  EXPECT_EQ(Control(u"statusled")->GetText(), u"Offline");
}

TEST_F(DeferredUi, CommandsForAControlThatLeftTheWindowAreDropped) {
  auto* mac = window.Find<UiCombo>(u"Toolbar_MAC");
  UiControl* item = mac->GetItemAt(0);
  queue.PostSetText(item, u"zero");
  // From here on item dangles and must not be used; the queued command can still run because it
  // looks its target up by id.
  mac->RemoveAll();  // the item is destroyed
  // Changes reported by the removal itself are cleared, so what remains could come only from the
  // queued text.
  changed.clear();
  queue.RunQueuedUiCommands();
  EXPECT_TRUE(changed.empty());
}

}  // namespace
