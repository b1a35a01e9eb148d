// The message display on a headless UI thread with scripted boxes: what is shown, titled, logged,
// recorded and lit for each kind of message, one box at a time, workers and the UI thread alike.
#include "operations/messages/MessageDisplay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "FakeMainWindow.h"
#include "common/LogFile.h"
#include "common/TextConvert.h"
#include "history/HistoryPaths.h"
#include "history/HistoryRecords.h"
#include "operations/settings/EepromQueueWriter.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "tests/common/LangModeGuard.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/printjob/support/BoardDriveRig.h"

namespace {

using jobtest::Eventually;

const std::string k21(21, ' ');
const std::string k16(16, ' ');

std::string Read(const std::string& path)
{
    std::string s;
    platform::ReadFile(path, s);
    return s;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Texts of the warning history, oldest first.
std::vector<std::string> WarnTexts()
{
    const std::string file = Read(GetWarnHistoryPath());
    std::vector<std::string> texts;
    for (size_t at = 0; at + kEventHistoryRecordSize <= file.size(); at += kEventHistoryRecordSize)
        texts.push_back(GbkToUtf8(HistoryTextBytes(file.data() + at + 20, 192)));
    return texts;
}

class MessageDisplayTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        window_ = std::make_unique<msgtest::FakeMainWindow>();
        display_ = std::make_unique<MessageDisplay>(*window_);
        display_->SetSleep([](int) {});
        window_->ui.Loop().Send([this] { uiThread_ = std::this_thread::get_id(); });
    }
    void TearDown() override {
        display_.reset();
        window_.reset();
        ProgramFolderTest::TearDown();
    }
    std::string DayLog() { return Read(GetDayLogPath()); }
    std::string ErrorFile() { return Read(Exe("Log/error.txt")); }
    std::vector<platform::ui::ShownPrompt> Boxes() { return window_->boxes.Shown(); }

    std::unique_ptr<msgtest::FakeMainWindow> window_;
    std::unique_ptr<MessageDisplay> display_;
    std::thread::id uiThread_;
};

TEST_F(MessageDisplayTest, EachKindOfMessageIsShownTitledLoggedRecordedAndLitAsItShould) {
    struct Case {
        const char* zh;
        const char* en;
        int board;
        bool english;
        int missedCycles;
        bool box;
        std::string logged;  // the language's text as logged and recorded
        std::string shown;   // the box text without its 16 closing blanks
        const char* title;
        bool error;          // error log line and error lamp
    };
    const std::string wrinkleZh = "检测到布料起皱!", wrinkleEn = "Cloth wrinkle detected!";
    const std::string headZh = "喷头板连接失败!", headEn = "Head board link failed!";
    const std::string netZh = "网络连接失败，打印取消!", netEn = "Network connection failed, print cancelled!";
    const std::string lostZh = EepromQueueWriter::kLinkLostTextZh;
    const Case cases[] = {
        {wrinkleZh.c_str(), wrinkleEn.c_str(), -1, true, 0, true, wrinkleEn + k21, wrinkleEn + k21, "Warning", false},
        {wrinkleZh.c_str(), wrinkleEn.c_str(), -1, false, 0, true, wrinkleZh + k21, wrinkleZh + k21, "警告", false},
        {headZh.c_str(), headEn.c_str(), 1, true, 0, true, headEn + k21 + "(System2)", headEn + k21 + "(System2)",
         "Error", true},
        {headZh.c_str(), headEn.c_str(), 1, false, 0, true, headZh + k21 + "(系统2)", headZh + k21 + "(系统2)", "错误",
         true},
        // After board index 2 went silent only the network failure shows; the silent board is named.
        {netZh.c_str(), netEn.c_str(), -1, false, 7, true, netZh + k21, netZh + k21 + "(系统3)", "错误", true},
        {netZh.c_str(), netEn.c_str(), -1, true, 7, true, netEn + k21, netEn + k21, "Error", true},
        // While a board is silent (or before every board was heard) others are only logged.
        {wrinkleZh.c_str(), wrinkleEn.c_str(), -1, false, 3, false, wrinkleZh + k21, "", "", false},
        {headZh.c_str(), headEn.c_str(), -1, false, 100, false, headZh + k21, "", "", false},
        // The write queue's notice is about the silence itself: it shows, as a warning.
        {EepromQueueWriter::kLinkLostTextZh, EepromQueueWriter::kLinkLostTextEn, -1, false, 60, true, lostZh + k21,
         lostZh + k21, "警告", false},
    };
    window_->silentBoard = 2;
    window_->job.watched = window_->errorAlarm;
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(caseNumber++);
        LangModeGuard language(c.english);
        window_->missedCycles = c.missedCycles;
        const size_t boxesBefore = Boxes().size();
        const size_t callsBefore = window_->job.DriveCalls().size();
        const std::string errorsBefore = ErrorFile();
        const size_t logLinesBefore = Count(DayLog(), ": 1917 _");
        int lampWhileOpen = -1;
        window_->boxes.SetHook(
            [&](const platform::ui::MessageBoxRequest&) { lampWhileOpen = window_->errorAlarm->load(); });

        display_->ShowMessage(c.zh, c.en, c.board, false);

        const std::string log = DayLog();
        EXPECT_EQ(Count(log, ": 1917 _"), logLinesBefore + 1);
        EXPECT_NE(log.find(":" + c.logged + "\r\n"), std::string::npos);
        ASSERT_FALSE(WarnTexts().empty());
        EXPECT_EQ(WarnTexts().back(), c.logged);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), boxesBefore + (c.box ? 1 : 0));
        if (c.box) {
            const auto& box = boxes.back();
            EXPECT_EQ(platform::Utf16ToUtf8(box.box.text), c.shown + k16);
            EXPECT_EQ(platform::Utf16ToUtf8(box.box.caption), c.title);
            EXPECT_EQ(box.box.flags, platform::ui::MB_YESNO | platform::ui::MB_TOPMOST);
            EXPECT_EQ(box.thread, uiThread_);
            EXPECT_EQ(lampWhileOpen, c.error ? 1 : 0);
            // Every board's drive word at both ends: with the lamp flag first, without it last.
            const auto calls = window_->job.DriveCalls();
            ASSERT_EQ(calls.size(), callsBefore + 6);
            for (size_t i = 0; i < 6; ++i) EXPECT_EQ(calls[callsBefore + i].flag, i < 3 && c.error ? 1 : 0);
        } else {
            EXPECT_EQ(window_->job.DriveCalls().size(), callsBefore);
        }
        EXPECT_EQ(window_->errorAlarm->load(), 0);
        EXPECT_EQ(window_->boxShown.load(), 0);
        if (c.error)
            EXPECT_EQ(ErrorFile().substr(errorsBefore.size()).find(": 1933 " + c.shown + "\r\n"), 24u);
        else
            EXPECT_EQ(ErrorFile(), errorsBefore);
    }
}

TEST_F(MessageDisplayTest, OnThreadReturnsAtOnceAndTheBoxShowsOnTheUiThread) {
    std::promise<void> close;
    std::shared_future<void> closed = close.get_future().share();
    std::atomic<bool> open{false};
    window_->boxes.SetHook([&](const platform::ui::MessageBoxRequest&) {
        open = true;
        closed.wait();
    });
    display_->ShowMessage("检测到布料起皱!", "Cloth wrinkle detected!", -1, true);
    // Returned while the box is still open (it stays open until the operator closes it).
    ASSERT_TRUE(Eventually([&] { return open.load(); }));
    EXPECT_EQ(window_->boxShown.load(), 1);
    close.set_value();
    ASSERT_TRUE(Eventually([&] { return window_->boxShown.load() == 0; }));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].thread, uiThread_);
}

TEST_F(MessageDisplayTest, SynchronousCallFromAWorkerReturnsWhenTheBoxHasClosed) {
    std::atomic<bool> closedByOperator{false};
    window_->boxes.SetHook([&](const platform::ui::MessageBoxRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        closedByOperator = true;
    });
    display_->ShowMessage("检测到布料起皱!", "Cloth wrinkle detected!", -1, false);
    EXPECT_TRUE(closedByOperator.load());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].thread, uiThread_);
}

TEST_F(MessageDisplayTest, MessageWhileABoxIsOpenIsLoggedAndRecordedButShowsNoBox) {
    std::promise<void> close;
    std::shared_future<void> closed = close.get_future().share();
    std::atomic<bool> open{false};
    window_->boxes.SetHook([&](const platform::ui::MessageBoxRequest&) {
        open = true;
        closed.wait();
    });
    display_->ShowMessage("检测到布料起皱!", "Cloth wrinkle detected!", -1, true);
    ASSERT_TRUE(Eventually([&] { return open.load(); }));

    // A failure reported meanwhile returns at once and leaves its trace.
    auto second = std::async(std::launch::async,
                             [&] { display_->ShowMessage("清洗失败!", "Cleaning failed!", -1, false); });
    ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(DayLog().find(":清洗失败!" + k21 + "\r\n"), std::string::npos);
    EXPECT_EQ(WarnTexts(), (std::vector<std::string>{"检测到布料起皱!" + k21, "清洗失败!" + k21}));

    close.set_value();
    ASSERT_TRUE(Eventually([&] { return window_->boxShown.load() == 0; }));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(ErrorFile(), "");
}

// A send failure reported just as the board fell silent is dropped for the silence; the network
// failure that comes while it waits out its settle is the box the operator must see.
TEST_F(MessageDisplayTest, AMessageThatEndsWithoutABoxKeepsNoneFromShowing) {
    bool arrived = false;
    display_->SetSleep([this, &arrived](int) {
        if (arrived) return;
        arrived = true;
        window_->missedCycles = 51;
        display_->ShowMessage("网络连接失败，打印取消!", "Network connection failed, print cancelled!", -1, false);
    });
    display_->ShowMessage("发送指令失败!", "Send command failed!", -1, false);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(platform::Utf16ToUtf8(Boxes()[0].box.text).find("网络连接失败，打印取消!"), 0u);
    EXPECT_NE(DayLog().find(":发送指令失败!" + k21 + "\r\n"), std::string::npos);
    EXPECT_EQ(window_->boxShown.load(), 0);
}

TEST_F(MessageDisplayTest, LostLinkLeavesNoWarningRecordButTheLogLine) {
    window_->linkLost = true;
    window_->missedCycles = 100;
    display_->ShowMessage("网络连接失败，打印取消!", "Network connection failed, print cancelled!", -1, false);
    EXPECT_TRUE(WarnTexts().empty());
    EXPECT_NE(DayLog().find(": 1917 _"), std::string::npos);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MessageDisplayTest, AlarmLightsTheWarningLampWhileShownAndRestartsTheRepeatWatch) {
    // Outlives the fixture's UI thread, which may still be reading the clock when the test ends.
    static platform::FakeClock clock(1000000, 1762218303007);
    platform::ScopedClock use(clock);
    window_->job.watched = window_->warningAlarm;
    int warningWhileOpen = -1, errorWhileOpen = -1;
    window_->boxes.SetHook([&](const platform::ui::MessageBoxRequest&) {
        warningWhileOpen = window_->warningAlarm->load();
        errorWhileOpen = window_->errorAlarm->load();
    });
    ASSERT_GT(window_->alarmRepeat.Elapsed(), 900.0);  // never started: the time since start-up

    display_->StartAlarmMessageThread("废墨桶满,请清理废墨!");
    ASSERT_TRUE(Eventually([&] { return window_->job.DriveCalls().size() == 12; }));
    ASSERT_TRUE(Eventually([&] { return window_->alarmRepeat.Elapsed() == 0.0; }));

    EXPECT_EQ(warningWhileOpen, 1);
    EXPECT_EQ(errorWhileOpen, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(platform::Utf16ToUtf8(Boxes()[0].box.caption), "警告");
    EXPECT_EQ(window_->warningAlarm->load(), 0);
    const auto calls = window_->job.DriveCalls();
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(calls[i].flag, 1) << i;
    for (size_t i = 9; i < 12; ++i) EXPECT_EQ(calls[i].flag, 0) << i;
}

TEST_F(MessageDisplayTest, MessagesFromTheUiThreadAndWorkersAtOnceAreAllLoggedAndShownOnTheUiThread) {
    // The UI thread may wait for the message lock while a worker's box needs it to show.
    display_->SetSleep([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    constexpr int kRounds = 15, kWorkers = 3, kUiMessages = 2;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w)
            workers.emplace_back([&] { display_->ShowMessage("检测到布料起皱!", "Cloth wrinkle detected!", -1, false); });
        for (int m = 0; m < kUiMessages; ++m)
            window_->ui.Loop().Post([&] { display_->ShowMessage("墨水不足!", "Ink low!", -1, false); });
        auto done = std::async(std::launch::async, [&] {
            for (auto& w : workers) w.join();
            window_->ui.Loop().Send([] {});
        });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready) << round;
    }
    const std::string log = DayLog();
    EXPECT_EQ(Count(log, ": 1917 _"), size_t(kRounds * (kWorkers + kUiMessages)));
    EXPECT_GE(Boxes().size(), size_t(kRounds));
    for (const auto& box : Boxes()) EXPECT_EQ(box.thread, uiThread_);
}

// A warning history held by another program (its write lock on the whole file): a message on
// the UI thread still returns at once, and the record is written once the lock is let go.
TEST_F(MessageDisplayTest, WarningRecordOnAHeldFileDoesNotHoldTheUiThread) {
    ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
    const int holder = ::open(GetWarnHistoryPath().c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &whole), 0);
    auto shown = std::async(std::launch::async, [&] {
        window_->ui.Loop().Send([&] { display_->ShowMessage("墨水不足!", "Ink low!", -1, false); });
    });
    const bool returned = shown.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(WarnTexts().empty());
    ::close(holder);  // the other program lets go
    shown.wait();
    EXPECT_TRUE(returned) << "the UI thread waited for the file";
    ASSERT_TRUE(Eventually([] { return WarnTexts().size() == 1; }));
    const std::string text = WarnTexts()[0];
    EXPECT_TRUE(text.find("墨水不足!") != std::string::npos || text.find("Ink low!") != std::string::npos) << text;
}

}  // namespace
