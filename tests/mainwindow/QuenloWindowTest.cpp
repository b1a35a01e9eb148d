// The main window built from its skin: the set-up's first state, the kit timer driving the
// notification handler, and the thread rule while status threads and workers' synchronous
// notifications run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "JobViewFixture.h"
#include "QuenloFixture.h"
#include "codec/Decode.h"
#include "mainwindow/ImportParametersWorker.h"
#include "mainwindow/joblist/JobListFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiThreadCheck.h"

namespace quenlotest {
namespace {

// Builds the main window from its skin or starts its threads directly, and checks it against files
// beside the program and simulated boards. The helpers read controls through OnUi, on the UI
// thread, and return copies; a missing control gives "<missing>", false or an empty list. Changes
// can arrive as queued commands that the kit timer runs, so tests wait with Drained or Eventually
// before they read.
class QuenloWindow : public QuenloTest {
protected:
    std::u16string Text(const char16_t* name)
    {
        return OnUi([&] {
            auto* c = window_->Window().FindControl(name);
            return c ? c->GetText() : std::u16string(u"<missing>");
        });
    }
    // A combo without a selection shows its own text.
    std::u16string OwnText(const char16_t* name)
    {
        return OnUi([&] {
            auto* c = window_->Window().FindControl(name);
            // The qualified call picks the base control's GetText instead of the combo's, which
            // answers with the selected item.
            return c ? c->UiControl::GetText() : std::u16string(u"<missing>");
        });
    }
    bool Visible(const char16_t* name)
    {
        return OnUi([&] {
            auto* c = window_->Window().FindControl(name);
            return c != nullptr && c->IsVisible();
        });
    }
    std::vector<std::u16string> Items(const char16_t* combo)
    {
        return OnUi([&] {
            std::vector<std::u16string> items;
            if (auto* c = window_->Window().Find<platform::ui::UiCombo>(combo))
                for (int i = 0; i < c->GetCount(); ++i) items.push_back(c->GetItemAt(i)->GetText());
            return items;
        });
    }
    // The kit timer has run the queued commands (the queue is empty).
    bool Drained()
    {
        // A zero holds for the moment of the poll only; threads that still run can queue more
        // commands afterwards.
        return Eventually([&] { return OnUi([&] { return window_->UiCommands().QueuedCount() == 0; }); });
    }
};

TEST_F(QuenloWindow, SetUpGivesTheFirstState)
{
    // The names between the dollar signs become the last four channel items, after YMCK and the
    // four single colours.
    WriteExeFile("sp.txt", "W1$W2$W3$W4");
    JobList seed;
    TaskInfo kept = jobview_test::Job("kept.prn", Exe("kept.prn"));
    TaskInfo gone = jobview_test::Job("gone.prn", Exe("gone.prn"));
    seed.Append(kept);
    seed.Append(gone);
    ASSERT_TRUE(SaveJobList(seed, Exe("prn_files.txt")));
    // Just one of the two saved jobs gets a file on disk. The entry for "gone.prn" must drop out
    // on loading, which leaves one job and one task row at the end of the test.
    jobview_test::WriteBytes(Exe("kept.prn"), jobview_test::HeaderFile(kept.header, 64));

    window_ = MakeWindow();
    std::string error;
    ASSERT_TRUE(window_->CreateMainWindow(&error)) << error;
    ASSERT_TRUE(Drained());

    EXPECT_EQ(OwnText(u"Toolbar_MAC"), u"Mac");
    EXPECT_EQ(Items(u"m_prn_channel"),
              (std::vector<std::u16string>{u"YMCK", u"Y", u"M", u"C", u"K", u"W1", u"W2", u"W3", u"W4"}));
    EXPECT_EQ(Items(u"m_print_material_type"), std::vector<std::u16string>{u"pp"});
    EXPECT_FALSE(Visible(u"m_material"));
    EXPECT_EQ(Items(u"m_print_direction").size(), 3u);
    EXPECT_EQ(Items(u"m_print_feather_option").size(), 20u);
    EXPECT_FALSE(Visible(u"statusled0"));
    EXPECT_FALSE(Visible(u"loading"));
    EXPECT_TRUE(Visible(u"continue_width_btn"));
    EXPECT_NE(Text(u"trim0"), u"<missing>");
    EXPECT_NE(Text(u"adjusted_two_way0"), u"<missing>");
    EXPECT_EQ(OnUi([&] { return window_->Window().FindControl(u"Toolbar_StartPrint")->IsEnabled(); }), false);
    EXPECT_EQ(window_->Skin().Previews().at(0), window_->JobView().MainPreview());

    ASSERT_EQ(window_->Jobs().GetCount(), 1);
    EXPECT_EQ(window_->Jobs().GetTask(0)->name, "kept.prn");
    EXPECT_EQ(OnUi([&] { return window_->UiCommands().GetTaskCount(); }), 1);
}

TEST_F(QuenloWindow, TwoBoardsShowTheAdapterIndexAndTwoLights)
{
    // StartBoards is not called here: the count in board.txt is enough to give two lights, and a
    // light beyond them, such as the sixth, gets a fixed width of 0.
    WriteExeFile("board.txt", "2");
    window_ = MakeWindow();
    ASSERT_TRUE(window_->CreateMainWindow());
    ASSERT_TRUE(Drained());
    EXPECT_EQ(OwnText(u"Toolbar_MAC"), u"0");
    EXPECT_EQ(Text(u"statusled0"), u"系统1");
    EXPECT_EQ(Text(u"statusled1"), u"系统2");
    EXPECT_EQ(OnUi([&] { return window_->Window().FindControl(u"statusled5")->GetFixedWidth(); }), 0);
}

TEST_F(QuenloWindow, NoControlChangesOffTheUiThread)
{
    std::atomic<int> breaches{0};
    // Installed before the window is made, so that breaches during set-up count too. The counter
    // is atomic because a breach is by its nature reported for work off the UI thread.
    platform::ui::ScopedThreadRuleHook hook([&](std::string_view) { ++breaches; });
    StartBoards(1);
    window_ = MakeWindow();
    ASSERT_TRUE(window_->CreateMainWindow());
    ASSERT_TRUE(WaitForLinks(*window_));

    // Workers' synchronous notifications next to the status threads and the kit timer.
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                // The last round has i = 19 and 19 % 4 = 3, so whichever worker selects last, the
                // combo ends on item 3, as checked below.
                window_->SelectPrintSpeedItem(i % 4);
                window_->CommitXOriginEdit();
                window_->DisableToolbarExceptMoveLeft();
                window_->EnableAllButtonInitOver();
                window_->UpdateStatusLeds();
            }
        });
    // Joining comes before draining: once the workers have ended they can queue nothing more, and
    // the empty queue then means that their changes have been applied.
    for (std::thread& w : workers) w.join();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(breaches.load(), 0);
    EXPECT_EQ(OnUi([&] { return window_->Window().Find<platform::ui::UiCombo>(u"m_print_speed")->GetCurSel(); }), 3);
}

TEST_F(QuenloWindow, WheelStepReachesTheBoardsEepromAndBadTextNothing)
{
    StartBoards(1);
    window_ = MakeWindow();
    ASSERT_TRUE(window_->CreateMainWindow());
    ASSERT_TRUE(WaitForLinks(*window_));

    // Where "trim0" lies in the board's EEPROM and its bytes for 3.5.
    _Message* m = defs_->create_msg_by_Name("EEPROM设置");
    const int index = defs_->getIndex(m, "trim0");
    ASSERT_GE(index, 0);
    defs_->setValue(m, "trim0", 3.5);
    std::vector<uint8_t> raw(size_t(defs_->getMsgRawLength(m)));
    // The expected bytes come from encoding the value with the fixture's own definitions, separate
    // from the window's codec.
    defs_->recode_msg(m, raw.data());
    // The start byte counts from 1, while the raw image and the EEPROM addresses used here count
    // from 0.
    const int at = defs_->getParmStartByte(m, index) - 1;
    const int count = defs_->getParmByteCount(m, index);
    defs_->ReleaseMessage(m);
    auto boardHolds = [&] {
        for (int n = 0; n < count; ++n)
            if (sims_[0]->EepromByte(uint32_t(at + n)) != raw[size_t(at + n)]) return false;
        return true;
    };
    // If the board held 3.5 from the outset, the later wait for these bytes would prove nothing.
    ASSERT_FALSE(boardHolds());

    auto send = [&](const char16_t* text, const char* type) {
        // The field is edited and its event delivered in one call on the UI thread, as the kit
        // would do it. "killfocus" goes to the list and window handler, the wheel types to
        // OnWheel.
        ui_->Loop().Send([&] {
            platform::ui::UiControl* field = window_->Window().FindControl(u"trim0");
            field->SetText(text);
            platform::ui::UiNotify n;
            n.type = type;
            n.sender = field;
            if (n.type == "killfocus")
                window_->Fields().OnListOrWindowEvent(n);
            else
                window_->Fields().OnWheel(n);
        });
    };
    // One wheel step up adds 1 to the typed text: 2.5 becomes 3.5, the value whose bytes were
    // worked out above.
    send(u"2.5", "mousewheelup");
    // Both conditions count: an empty queue alone would also be true before the write was queued.
    EXPECT_TRUE(Eventually([&] { return window_->GetEepromQueueSize() == 0 && boardHolds(); }));
    EXPECT_TRUE(Eventually([&] { return Text(u"trim0") == u"3.5"; }));

    // Common number parsers such as strtod accept "nan", so a successful parse does not make a
    // text usable. Either text must give way to the last good value, 3.5, on leaving the field as
    // well as on a wheel step.
    for (const char16_t* bad : {u"abc", u"nan"}) {
        send(bad, "killfocus");
        send(bad, "mousewheeldown");
        EXPECT_TRUE(Eventually([&] { return Text(u"trim0") == u"3.5"; })) << platform::Utf16ToUtf8(bad);
    }
    // Together these show that the bad texts led to no write: nothing waits in the queue and the
    // board still holds the bytes of 3.5.
    EXPECT_EQ(window_->GetEepromQueueSize(), 0u);
    EXPECT_TRUE(boardHolds());
}

TEST_F(QuenloWindow, ImportWorkerWritesTheImageAndKeepsTheTotals)
{
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    Decode* codec = window_->Messages().GetCodec();
    _Message* settings = window_->Shortcuts().eepromSettings;
    _Message* info = window_->Shortcuts().boardInfo[0];
    ASSERT_NE(info, nullptr);
    // As a loaded parameter file leaves it: values and image.
    codec->setValue(settings, "x_orgin", 77);
    // An invented total, as if it came from the file. After the import the field must hold the
    // board's own figure from boardInfo instead.
    codec->setValue(settings, "m_print_area", 123456);
    // Setting a value does not by itself fill the image; this encodes the values into rawbuf, from
    // which the expected bytes are taken.
    codec->recode_msg(settings, settings->rawbuf);
    const int index = codec->getIndex(settings, "x_orgin");
    const int at = codec->getParmStartByte(settings, index) - 1;
    // A copy, taken before the worker starts, because the worker changes this same message.
    const std::vector<uint8_t> want(settings->rawbuf + at, settings->rawbuf + at + codec->getParmByteCount(settings, index));

    std::atomic<double> progress{0};
    std::atomic<bool> sawBusy{false};
    std::thread worker([&] { ImportParametersWorker(*window_, progress); });
    // Progress of 1 is what ends this loop, so the worker must reach it on its way out. The busy
    // flag is up only during the import and is therefore sampled here, once a millisecond, while
    // the worker runs.
    while (progress.load() < 1) {
        if (window_->State().settingsWriteBusy.load()) sawBusy = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_TRUE(sawBusy.load());
    EXPECT_EQ(progress.load(), 1);
    EXPECT_EQ(window_->State().ready.load(), 0);  // as it was before
    EXPECT_EQ(window_->State().settingsWriteBusy.load(), 0);
    for (size_t n = 0; n < want.size(); ++n) EXPECT_EQ(sims_[0]->EepromByte(uint32_t(at) + n), want[n]) << n;
    EXPECT_EQ(codec->getParmentValue(settings, "m_print_area"), codec->getParmentValue(info, "m_print_area"));
    EXPECT_NE(codec->getParmentValue(settings, "m_print_area"), 123456);
}

}  // namespace
}  // namespace quenlotest
