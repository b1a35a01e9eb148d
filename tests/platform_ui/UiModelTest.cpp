/*
 * Drives the UI model without a real window, checking its thread rule, its lookup and selection
 * state, and the notifications it sends. The fixture-based tests work on the fixture's window and
 * loop, where a notifier set up before each test turns what the window sends into "type:name"
 * strings that are compared in order. Tests of worker threads either run a UI thread of their own
 * or collect rule breaches in a log, and they join the worker before reading what it left behind.
 * Queued notifications and timers are delivered when the test runs the loop, so the state before
 * and after delivery can be checked separately.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KitFixture.h"
#include "platform/os/Clock.h"
#include "platform/ui/UiEdit.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiOption.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiThreadCheck.h"

namespace {

using namespace kit_test;

// Collects thread-rule breaches instead of aborting.
class BreachLog {
 public:
  // The callback locks because a breach is reported on the thread that commits it, which is a
  // worker in these tests.
  BreachLog()
      : hook_([this](std::string_view what) {
          std::lock_guard<std::mutex> guard(lock_);
          breaches_.emplace_back(what);
        }) {}
  // Returns a copy made under the lock, so the caller can index it without holding the mutex.
  std::vector<std::string> Breaches() {
    std::lock_guard<std::mutex> guard(lock_);
    return breaches_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> breaches_;
  // Must stay the last member. Members are built in order and destroyed in reverse, so the mutex
  // and the vector exist before the callback can fire and outlive the hook.
  ScopedThreadRuleHook hook_;
};

class KitModel : public KitFixture {
 protected:
  // The base set-up runs first, and the notifier is added after it. A control without a name
  // leaves nothing after the colon, as in "windowinit:".
  void SetUp() override {
    KitFixture::SetUp();
    window.AddNotifier([this](const UiNotify& notify) {
      notes.push_back(notify.type + ":" + platform::Utf16ToUtf8(notify.sender->GetName()));
    });
  }
  std::vector<std::string> notes;
};

TEST_F(KitModel, ChangeOffTheUiThreadBreaksTheRule) {
  BreachLog log;
  UiControl* start = Control(u"Toolbar_StartPrint");
  std::thread worker([&] { start->SetEnabled(false); });
  worker.join();
  const auto breaches = log.Breaches();
  // ASSERT rather than EXPECT, because the next line indexes the first breach and would read past
  // an empty vector.
  ASSERT_EQ(breaches.size(), 1u);
  EXPECT_NE(breaches[0].find("SetEnabled off the UI thread"), std::string::npos);
}

// The worker reads the same text twice. The first read, without the lock, accounts for the single
// breach; the second, under the lock, must add none and still return the text.
TEST_F(KitModel, WorkerReadsNeedTheModelLock) {
  BreachLog log;
  UiControl* start = Control(u"Toolbar_StartPrint");
  std::u16string locked;
  std::thread worker([&] {
    start->GetText();  // without the lock
    std::lock_guard<ModelLock> guard(window.Lock());
    locked = start->GetText();
  });
  worker.join();
  EXPECT_EQ(locked, u"Print");
  const auto breaches = log.Breaches();
  ASSERT_EQ(breaches.size(), 1u);
  EXPECT_NE(breaches[0].find("GetText read off the UI thread without the model lock"), std::string::npos);
}

// The row is made but never added to the list, so it belongs to no window. Its setters may then
// run on the worker without a breach, and the text is read back after the join.
TEST_F(KitModel, ControlsOutsideAWindowAreFreeOnAnyThread) {
  BreachLog log;
  auto row = MakeRow();
  std::thread worker([&] {
    row->SetText(1, u"job.prn");
    row->SetCheck(true);
  });
  worker.join();
  EXPECT_TRUE(log.Breaches().empty());
  EXPECT_EQ(row->GetText(1), u"job.prn");
}

// No breach log is installed here, so the built-in reaction applies: the process dies with the
// message. The "threadsafe" style runs the statement in a freshly started copy of the test
// program, which suits a statement that starts threads of its own.
TEST(KitThreadRule, DefaultBreachAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        PlainUiLoop loop;
        UiWindowModel window(loop);
        window.SetRoot(std::make_shared<UiControl>("ButtonUI"));
        UiControl* root = window.GetRoot();
        std::thread worker([&] { root->SetText(u"x"); });
        worker.join();
      },
      "UI thread rule broken: SetText off the UI thread");
}

// A rename moves the name entry: the old name finds nothing and the new one finds the same object.
// Lookup by id is unaffected.
TEST_F(KitModel, RenameRegistersTheNewName) {
  UiControl* trim = Control(u"trim");
  window.RenameControl(trim, u"trim0");
  EXPECT_EQ(Control(u"trim"), nullptr);
  EXPECT_EQ(Control(u"trim0"), trim);
  EXPECT_EQ(window.FindControlById(trim->GetId()), trim);
}

TEST_F(KitModel, OptionsOfAGroupAreExclusive) {
  auto* high = window.Find<UiOption>(u"m_print_speed_high");
  auto* low = window.Find<UiOption>(u"m_print_speed_low");
  // Selected(true) is the setter and IsSelected() the getter. Selecting one option must leave the
  // other one of the group unselected.
  low->Selected(true);
  EXPECT_TRUE(low->IsSelected());
  EXPECT_FALSE(high->IsSelected());
}

TEST_F(KitModel, ComboItemsSelectionAndText) {
  auto* direction = window.Find<UiCombo>(u"m_print_direction");
  direction->AddItem(u"R<->L");
  direction->AddItem(u"L->R");
  // Inserting at 1 pushes "L->R" from index 1 to 2, so the order becomes "R<->L", "R->L", "L->R"
  // and selecting 2 below yields "L->R".
  direction->AddAt(UiCombo::MakeItem(u"R->L"), 1);
  EXPECT_EQ(direction->GetCount(), 3);
  EXPECT_EQ(direction->GetItemAt(1)->GetText(), u"R->L");
  EXPECT_TRUE(direction->SelectItem(2));
  EXPECT_EQ(direction->GetText(), u"L->R");
  // With three items the valid indexes are 0 to 2. Index 3 is refused with false and the earlier
  // selection stays at 2.
  EXPECT_FALSE(direction->SelectItem(3));
  EXPECT_EQ(direction->GetCurSel(), 2);
  direction->RemoveAll();
  EXPECT_EQ(direction->GetCount(), 0);
  EXPECT_EQ(direction->GetCurSel(), -1);
  EXPECT_EQ(direction->GetText(), u"");
}

TEST_F(KitModel, ListRowsIndexSelectionAndRemoval) {
  std::vector<std::shared_ptr<UiListRow>> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(MakeRow());
    // A row reports index -1 until a list takes it.
    EXPECT_EQ(rows.back()->GetIndex(), -1);
    ASSERT_TRUE(list->Add(rows.back()));
  }
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(rows[2]->GetIndex(), 2);
  EXPECT_EQ(list->GetCurSel(), -1);
  list->SelectItem(1);
  EXPECT_EQ(list->GetCurSel(), 1);
  // Removing row 0 moves row 1 up to index 0, and the selection follows the row rather than the
  // number: it goes from 1 to 0. The vector still owns the removed row, so its id can be read
  // afterwards to show that the window no longer finds it.
  EXPECT_TRUE(list->Remove(rows[0].get()));
  EXPECT_EQ(rows[1]->GetIndex(), 0);
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(window.FindControlById(rows[0]->GetId()), nullptr);
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  // RemoveAll clears the rows but keeps the header.
  EXPECT_NE(list->GetHeader(), nullptr);
}

TEST_F(KitModel, InputSendsNotificationsByTypeName) {
  UiInput input(window);
  auto row = MakeRow();
  list->Add(row);
  auto* feather = window.Find<UiCombo>(u"m_print_feather_option");
  feather->AddItem(u"None");
  feather->AddItem(u"Weak");

  EXPECT_TRUE(input.Click(Control(u"m_print_speed_low")));
  EXPECT_TRUE(input.ClickRow(list, 0));
  EXPECT_TRUE(input.PickComboItem(feather, 1));
  EXPECT_TRUE(input.Type(Control(u"trim"), u"2.5"));
  EXPECT_TRUE(input.Focus(Control(u"y_move")));
  EXPECT_TRUE(input.Wheel(Control(u"y_move"), true));

  // Six inputs give nine notes. Clicking the option sends selectchanged before click, while row
  // and combo picks send one itemselect each, named after the list or combo and not the item.
  // Typing focuses the edit first, so moving on to y_move sends killfocus for trim before setfocus
  // for y_move.
  EXPECT_EQ(notes, (std::vector<std::string>{"selectchanged:m_print_speed_low", "click:m_print_speed_low",
                                             "itemselect:task_list", "itemselect:m_print_feather_option",
                                             "setfocus:trim", "textchanged:trim", "killfocus:trim",
                                             "setfocus:y_move", "mousewheelup:y_move"}));
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(feather->GetCurSel(), 1);
  EXPECT_EQ(Control(u"trim")->GetText(), u"2.5");
}

TEST_F(KitModel, BlockedOrDisabledControlsIgnoreTheMouse) {
  UiInput input(window);
  UiControl* start = Control(u"Toolbar_StartPrint");
  {
    // The block lives in its own scope so that it has ended before the disabled and hidden cases.
    // Each refusal below then has a single cause.
    ScopedMouseBlock block(loop);
    EXPECT_FALSE(input.Click(start));
  }
  start->SetEnabled(false);
  EXPECT_FALSE(input.Click(start));
  EXPECT_FALSE(input.Click(Control(u"restorebtn")));  // hidden
  EXPECT_TRUE(notes.empty());
  // Enabling again brings the click back, and the one note shows that the refused clicks were not
  // queued for later.
  start->SetEnabled(true);
  EXPECT_TRUE(input.Click(start));
  EXPECT_EQ(notes, (std::vector<std::string>{"click:Toolbar_StartPrint"}));
}

TEST_F(KitModel, ControlTimersSendTimerNotificationsOnTheClock) {
  platform::FakeClock clock;
  // The fake clock is put in place before the timer is set, so the test decides when time passes
  // and needs no real waiting.
  platform::ScopedClock scoped(clock);
  UiControl* start = Control(u"Toolbar_StartPrint");
  std::vector<uintptr_t> ids;
  window.AddNotifier([&](const UiNotify& notify) {
    if (notify.type == "timer") ids.push_back(notify.wParam);
  });
  ASSERT_TRUE(window.SetTimer(start, 1, 100));
  clock.Advance(100);
  loop.RunPending();
  clock.Advance(100);
  loop.RunPending();
  // The timer id arrives in wParam. Ticks at 100 and 200 give two entries of 1; after KillTimer
  // the step to 300 adds none.
  EXPECT_EQ(ids, (std::vector<uintptr_t>{1, 1}));
  EXPECT_TRUE(window.KillTimer(start, 1));
  clock.Advance(100);
  loop.RunPending();
  EXPECT_EQ(ids.size(), 2u);
}

// The test keeps its own reference to the row, so the row outlives its removal. What stops the
// timer is leaving the list, not being destroyed.
TEST_F(KitModel, TimerOfARemovedControlStops) {
  platform::FakeClock clock;
  platform::ScopedClock scoped(clock);
  auto row = MakeRow();
  list->Add(row);
  int ticks = 0;
  window.AddNotifier([&](const UiNotify& notify) { ticks += notify.type == "timer"; });
  window.SetTimer(row.get(), 7, 10);
  list->Remove(row.get());
  clock.Advance(10);
  loop.RunPending();
  EXPECT_EQ(ticks, 0);
}

// The vector and the flag have no lock of their own. That works because the sending worker waits
// until the UI thread has handled the notification, so the two never touch them at the same time.
TEST(KitNotify, WorkerSynchronousClickRunsOnTheUiThreadAndWaits) {
  UiThread ui;
  auto window = std::make_unique<UiWindowModel>(ui.Loop());
  std::vector<std::string> seen;
  bool handledOnUi = false;
  // The skin and the notifier are set up on the UI thread, as the thread rule asks once controls
  // belong to a window. Send returns after the work is done, so the worker starts with a complete
  // window.
  ui.Loop().Send([&] {
    window->SetRoot(BuildTestSkin());
    window->AddNotifier([&](const UiNotify& notify) {
      handledOnUi = ui.Loop().IsUiThread();
      seen.push_back(notify.type + ":" + platform::Utf16ToUtf8(notify.sender->GetName()));
    });
  });

  // The board-status thread clicks the pause button; the host dialog injects a print click.
  std::thread worker([&] {
    UiControl* pause = nullptr;
    {
      std::lock_guard<ModelLock> guard(window->Lock());
      pause = window->FindControl(u"Toolbar_Pause");
    }
    // The lookup needed the model lock, but it is released before this call. SendNotify waits for
    // the UI thread, and a lock held here would stay held for that whole wait.
    window->SendNotify(pause, "click");
    EXPECT_EQ(seen.size(), 1u);  // handled before SendNotify returned
    EXPECT_TRUE(window->NotifyControl(u"Toolbar_StartPrint", "click"));
    EXPECT_FALSE(window->NotifyControl(u"no_such_control", "click"));
  });
  worker.join();
  EXPECT_TRUE(handledOnUi);
  EXPECT_EQ(seen, (std::vector<std::string>{"click:Toolbar_Pause", "click:Toolbar_StartPrint"}));
  // The window is destroyed on its UI thread, before the UiThread object goes out of scope.
  ui.Loop().Send([&] { window.reset(); });
}

TEST(KitNotify, WorkerCarriesDirectChangesToTheUiThread) {
  // What the configuration read does to combos, options and names, from its own thread.
  BreachLog log;
  UiThread ui;
  auto window = std::make_unique<UiWindowModel>(ui.Loop());
  ui.Loop().Send([&] { window->SetRoot(BuildTestSkin()); });
  std::thread configRead([&] {
    ui.Loop().Send([&] {
      auto* vsd = window->Find<UiCombo>(u"m_print_vsd");
      vsd->RemoveAll();
      vsd->AddItem(u"a");
      vsd->AddItem(u"b");
      vsd->SelectItem(1);
      window->Find<UiOption>(u"m_print_speed_low")->Selected(true);
      window->RenameControl(window->FindControl(u"adjusted_two_way"), u"adjusted_two_way0");
    });
    // Send has returned, so the changes are complete; the worker may then read the results
    // directly as long as it holds the model lock.
    std::lock_guard<ModelLock> guard(window->Lock());
    EXPECT_EQ(window->Find<UiCombo>(u"m_print_vsd")->GetText(), u"b");
    EXPECT_NE(window->FindControl(u"adjusted_two_way0"), nullptr);
  });
  configRead.join();
  EXPECT_TRUE(log.Breaches().empty());
  ui.Loop().Send([&] { window.reset(); });
}

// The last argument queues the notification instead of delivering it at once. Both are queued,
// then the row leaves the list. When the loop runs, the row's entry is dropped although the row
// object still exists, and the pause click arrives.
TEST_F(KitModel, AsynchronousNotifyWaitsForTheLoopAndDropsGoneControls) {
  auto row = MakeRow();
  list->Add(row);
  window.SendNotify(Control(u"Toolbar_Pause"), "click", 0, 0, true);
  window.SendNotify(row.get(), "click", 0, 0, true);
  list->Remove(row.get());
  EXPECT_TRUE(notes.empty());
  loop.RunPending();
  EXPECT_EQ(notes, (std::vector<std::string>{"click:Toolbar_Pause"}));
}

// The inner scope destroys the window while its notification is still queued. The loop outlives
// it, and running the queue must neither call the notifier nor touch the dead window.
TEST(KitNotify, QueuedNotificationOfADestroyedWindowIsDropped) {
  PlainUiLoop loop;
  int handled = 0;
  {
    UiWindowModel window(loop);
    window.SetRoot(std::make_shared<UiControl>("ButtonUI"));
    window.AddNotifier([&](const UiNotify&) { ++handled; });
    window.SendNotify(window.GetRoot(), "click", 0, 0, true);
  }
  loop.RunPending();
  EXPECT_EQ(handled, 0);
}

TEST_F(KitModel, EditSelectionCoversTheWholeText) {
  auto* trim = window.Find<UiEdit>(u"trim");
  ASSERT_NE(trim, nullptr);
  trim->SetText(u"2.5");
  // The pair -1, -1 selects the whole text, 0 to 3 for "2.5". In the next call the end of 99 is
  // cut to the text length 3.
  trim->SetSel(-1, -1);
  EXPECT_EQ(trim->GetSelStart(), 0);
  EXPECT_EQ(trim->GetSelEnd(), 3);
  trim->SetSel(1, 99);
  EXPECT_EQ(trim->GetSelStart(), 1);
  EXPECT_EQ(trim->GetSelEnd(), 3);
}

TEST_F(KitModel, WindowInitIsSentFromTheRoot) {
  window.SendWindowInit();
  // Nothing follows the colon because the sender is the root, which has no name here.
  EXPECT_EQ(notes, (std::vector<std::string>{"windowinit:"}));
}

TEST_F(KitModel, ImageCacheDropsAnImageSoItIsLoadedAfresh) {
  EXPECT_FALSE(window.FindImage(u"/p/job0.jpg").has_value());
  window.AddImage(u"/p/job0.jpg", UiImage{40, 30, nullptr});
  ASSERT_TRUE(window.FindImage(u"/p/job0.jpg").has_value());
  EXPECT_EQ(window.FindImage(u"/p/job0.jpg")->width, 40);
  // The image is dropped from a worker thread, and the join makes sure that is done before the
  // last lookup.
  std::thread worker([&] { EXPECT_TRUE(window.RemoveImage(u"/p/job0.jpg")); });
  worker.join();
  EXPECT_FALSE(window.FindImage(u"/p/job0.jpg").has_value());
}

// Custom control that keeps each raw event it is given and turns a button press into a "click"
// notification. The window check matters because a control can exist outside a window.
class ClickRecorder : public UiControl {
 public:
  ClickRecorder() : UiControl("CPreviewUI") {}
  void DoEvent(const UiEvent& event) override {
    seen.push_back(event);
    if (event.type == UiEvent::Type::ButtonDown && GetWindow() != nullptr) GetWindow()->SendNotify(this, "click");
  }
  std::vector<UiEvent> seen;
};

TEST(KitCustom, CustomControlsGetRawMouseInputUnlessBlocked) {
  PlainUiLoop loop;
  UiWindowModel window(loop);
  CustomControls custom;
  // The factory is registered before the skin is built, because the builder needs it to turn the
  // PreviewUI tag into a ClickRecorder.
  custom.Register("PreviewUI", [] { return std::make_shared<ClickRecorder>(); });
  SkinBuild build = BuildSkin("<Window><PreviewUI name='preview'/></Window>", &custom);
  ASSERT_NE(build.root, nullptr) << build.error;
  window.SetRoot(build.root);
  int clicks = 0;
  window.AddNotifier([&](const UiNotify& notify) { clicks += notify.type == "click"; });
  auto* preview = window.Find<ClickRecorder>(u"preview");
  ASSERT_NE(preview, nullptr);
  preview->SetPos({10, 20, 210, 120});
  EXPECT_EQ(preview->GetPos().Width(), 200);
  UiInput input(window);
  EXPECT_TRUE(input.Mouse(preview, {UiEvent::Type::ButtonDown, 15, 25}));
  EXPECT_TRUE(input.Mouse(preview, {UiEvent::Type::MouseMove, 30, 40}));
  {
    ScopedMouseBlock block(loop);
    EXPECT_FALSE(input.Mouse(preview, {UiEvent::Type::ButtonUp, 30, 40}));
  }
  // Three events are sent but the ButtonUp falls under the block, so two are recorded. The
  // coordinates arrive as given (x stays 30, though the control starts at x 10), and the single
  // press makes one click.
  ASSERT_EQ(preview->seen.size(), 2u);
  EXPECT_EQ(preview->seen[1].x, 30);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
