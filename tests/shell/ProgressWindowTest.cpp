// The operation progress window on its own: bar, closing text, the sixth call at 1.0, notices.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/PlainUiLoop.h"
#include "shell/COperationProgress.h"
#include "shell/ProgressGuard.h"

namespace {

using namespace platform::ui;

// Counts the finish notices it gets.
class Owner : public MessageTarget {
public:
    // Keeps only the lParam of a finish notice, which the tests compare with the sender's
    // NoticeId; each message is answered with 0.
    intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t lParam) override
    {
        if (message == COperationProgress::kFinishedMessage) senders.push_back(lParam);
        return 0;
    }
    std::vector<intptr_t> senders;
};

class ProgressWindowTest : public ::testing::Test {
protected:
    // Language, owner and source are set before Create, the texts only after the window is shown.
    // The tests change the source later, through the shared atomic.
    std::unique_ptr<COperationProgress> Open(int mode)
    {
        auto window = std::make_unique<COperationProgress>(loop, mode);
        window->SetLanguage(DialogLanguage::English);
        window->SetOwnerWindow(ownerHandle);
        window->SetProgressSource(&source);
        EXPECT_TRUE(window->Create()) << window->GetLastError();
        window->ShowWindow(SW_SHOW);
        window->SetTexts(u"Saving", u"Saved");
        return window;
    }
    // Moves the fake clock one step at a time and runs the loop after each, so a timer period is
    // not skipped and no real time passes.
    void Tick(int times)
    {
        for (int i = 0; i < times; ++i) {
            clock.Advance(1);
            loop.RunPending();
        }
    }
    int Bar(COperationProgress& w) { return w.GetDlgItemAs<ProgressControl>(COperationProgress::kBarId)->GetPos(); }
    bool TextShown(COperationProgress& w) { return w.GetDlgItem(COperationProgress::kTextId)->IsWindowVisible(); }

    // Declaration order matters here: the loop takes the clock's address, and the owner must exist
    // before the loop registers it.
    platform::FakeClock clock;
    PlainUiLoop loop{&clock};
    Owner owner;
    WindowHandle ownerHandle = loop.RegisterWindow(&owner);
    std::atomic<double> source{0.0};
};

// A source of 0.999 leaves the bar at 99, not rounded up to 100, and 20 periods there do not count
// towards closing.
TEST_F(ProgressWindowTest, StopsAt99WhenTheSourceStopsShortOfOne)
{
    auto window = Open(0);
    source = 0.999;
    Tick(20);
    EXPECT_EQ(Bar(*window), 99);
    EXPECT_FALSE(TextShown(*window));
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_TRUE(owner.senders.empty());
}

TEST_F(ProgressWindowTest, AtOneShowsTheTextAtOnceAndEndsOnTheSixthPeriod)
{
    auto window = Open(0);
    source = 1.0;
    Tick(1);
    EXPECT_EQ(Bar(*window), 100);
    EXPECT_TRUE(TextShown(*window));
    // One period has passed; these four make five, so the window must still be open, and the next
    // Tick is the sixth.
    Tick(4);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_TRUE(owner.senders.empty());
    Tick(1);
    EXPECT_FALSE(window->IsWindowVisible());
    ASSERT_EQ(owner.senders.size(), 1u);
    EXPECT_EQ(owner.senders[0], window->NoticeId());
    Tick(50);  // an ended window stays quiet
    EXPECT_EQ(owner.senders.size(), 1u);
    window.reset();  // and tells its owner once more when it goes
    EXPECT_EQ(owner.senders.size(), 2u);
}

TEST_F(ProgressWindowTest, TextOnlyModeIgnoresTheSourceAndEndsOnlyOnDirectCalls)
{
    auto window = Open(1);
    EXPECT_EQ(window->GetTemplateId(), COperationProgress::kNoticeTemplate);
    EXPECT_EQ(window->GetDlgItem(COperationProgress::kBarId), nullptr);
    source = 1.0;
    // Thirty periods at 1.0 would have ended a mode 0 window at the sixth, yet here the completion
    // count stays 0.
    Tick(30);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetCompletionCount(), 0);
    for (int i = 0; i < 6; ++i) window->SetProgress(1.0);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_EQ(owner.senders.size(), 1u);
}

TEST_F(ProgressWindowTest, InputBlockLastsUntilTheWindowEnds)
{
    auto first = Open(0);
    auto second = Open(0);
    first->BlockInput();
    second->BlockInput();
    // Six direct calls end the first window and release its block only. The second block goes when
    // its window is destroyed, without ever reaching 1.0.
    for (int i = 0; i < 6; ++i) first->SetProgress(1.0);
    EXPECT_TRUE(loop.IsMouseInputBlocked());  // the second window's own block
    second.reset();
    EXPECT_FALSE(loop.IsMouseInputBlocked());
}

// The value starts at 1.0, so reading 0.0 proves that the constructor wrote it. The end value
// replaces the 0.5 when the guard leaves its scope, and a null target must pass through both
// steps.
TEST(ProgressGuardTest, WritesStartAndEndAndToleratesNoTarget)
{
    std::atomic<double> value{1.0};
    {
        ProgressGuard guard(&value, 0.0, 1.0);
        EXPECT_EQ(value.load(), 0.0);
        value = 0.5;
    }
    EXPECT_EQ(value.load(), 1.0);
    ProgressGuard none(nullptr, 0.0, 1.0);
}

}  // namespace
