// The ink order page inside the wizard on a main window: "Check Nozzle" goes through the main
// dialog's request table and starts the nozzle check pattern on the window; the channel boxes
// list the window's colour names, OK keeps the board's ink sequence and Reset stores the view's
// order on the board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boardlink/startup/StartupConfig.h"
#include "patterns/PatternPrinting.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/CInkConfigWnd.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class InkOrderOnWindow : public WizardOnWindowFixture {
protected:
    void RegisterPages(WizardPageRegistry& registry) override { RegisterSettingsPages(registry); }
    // PatternPrinting is built on the window and the request table, so it can only be made once
    // the base fixture has set them up.
    void SetUp() override {
        WizardOnWindowFixture::SetUp();
        patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
        window_->Canvas().SetCaption("T");
    }
    // The stop flag is raised while patterns_ is destroyed and lowered afterwards, because it is
    // global and would carry over into the next test. patterns_ has to go before the base
    // teardown, as it was built on the window and the request table.
    void TearDown() override {
        g_stopPatternFeed = 1;
        patterns_.reset();
        g_stopPatternFeed = 0;
        WizardOnWindowFixture::TearDown();
    }
    std::unique_ptr<PatternPrinting> patterns_;
};

TEST_F(InkOrderOnWindow, CheckNozzleOnThePagePrintsTheNozzleCheck) {
    // Everything that touches the wizard or its page runs inside Send, on the UI loop's thread.
    // The checks that follow run on the test's own thread.
    ASSERT_TRUE(ui_->Loop().Send([&] {
        host_->ShowConfigWnd(CConfigWnd::kInkOrderPage);
        ASSERT_NE(host_->Wizard(), nullptr);
        auto* page = dynamic_cast<CInkConfigWnd*>(host_->Wizard()->GetPage(CConfigWnd::kInkOrderPage));
        ASSERT_NE(page, nullptr) << "page 4 is the ink order page";
        EXPECT_EQ(page->ChannelCount(), window_->Store().GetModelHeadCount() * 4);
        ASSERT_TRUE(DialogInput(*page).Click(CInkConfigWnd::IDC_CHECK_NOZZLE));
    }));
    // The click only starts the pattern. Drawing and printing have to finish before the pass step
    // and the queue header are read.
    patterns_->Gate().WaitDrawn();
    patterns_->Printer().Join();
    EXPECT_TRUE(window_->IsPatternPending());
    // The feed of the first pass equals the height of the queued image, 3200, so the two values
    // have to change together.
    EXPECT_EQ(window_->GetPatternPassStep(0).feed, 3200);
    EXPECT_EQ(window_->RipQueue().GetHeader().height, 3200u);
    // The pending mark is taken back and the request table left idle before teardown begins.
    window_->SetPatternPending(false);
    requests_->WaitReapplyIdle();
}

// The board holds the ink order Y, M, C, K on every head (EEPROM "m_ink_sequence<i>" = i mod 4).
class InkOrderSavedOnWindow : public WizardOnWindowFixture {
protected:
    // This is the number of channels BoardImage seeds; a page with more would be compared with
    // fields nobody set.
    static constexpr int kChannels = 16;
    std::vector<uint8_t> BoardImage() override {
        std::vector<uint8_t> image = MainBoardImage(1);
        for (int i = 0; i < kChannels; ++i) SetSetting(image, ("m_ink_sequence" + std::to_string(i)).c_str(), i % 4);
        return image;
    }
    void RegisterPages(WizardPageRegistry& registry) override { RegisterSettingsPages(registry); }
    // The board's EEPROM byte of "m_ink_sequence<i>".
    int BoardSequence(int i) {
        // The message is created only to look up the field's place and is released again once the
        // offset is known. The start byte counts from 1 while the EEPROM address counts from 0,
        // hence the subtraction.
        _Message* m = defs_->create_msg_by_Name("EEPROM设置");
        const int index = defs_->getIndex(m, ("m_ink_sequence" + std::to_string(i)).c_str());
        const int at = defs_->getParmStartByte(m, index) - 1;
        defs_->ReleaseMessage(m);
        return int(sims_[0]->EepromByte(uint32_t(at)));
    }
    std::vector<int> BoardSequences(int channels) {
        std::vector<int> out;
        for (int i = 0; i < channels; ++i) out.push_back(BoardSequence(i));
        return out;
    }
    // The page's button on the UI thread, then the writes it queued reach the board.
    void ClickAndDrain(CInkConfigWnd* page, int button) {
        // The order of the waits matters: an empty queue right after the click could mean that the
        // writes have not been queued yet. So the request table has to be idle before the queue is
        // checked.
        ASSERT_TRUE(ui_->Loop().Send([&] { ASSERT_TRUE(DialogInput(*page).Click(button)); }));
        requests_->WaitReapplyIdle();
        EXPECT_TRUE(Eventually([&] { return window_->WriteQueue().PendingWrites().empty(); }, 60));
    }
    // The window holds the board's settings once the start-up read has run.
    void ReadBoards() {
        // Full progress alone is not enough. The read and the start-up check must both have ended
        // too, so that neither is still running when a test opens the page.
        window_->StartReadConfigThread(nullptr);
        ASSERT_TRUE(Eventually([&] {
            StartupConfig& config = window_->Config();
            return config.GetProgress() >= 100 && !config.IsConfigurationReading() && !config.IsStartupCheckRunning();
        }, 120));
    }
    // Returns null if the wizard did not open or the page has another type, so callers check the
    // result. The helper returns a value, which rules out ASSERT macros in its own body.
    CInkConfigWnd* OpenPage() {
        CInkConfigWnd* page = nullptr;
        EXPECT_TRUE(ui_->Loop().Send([&] {
            host_->ShowConfigWnd(CConfigWnd::kInkOrderPage);
            if (host_->Wizard() != nullptr)
                page = dynamic_cast<CInkConfigWnd*>(host_->Wizard()->GetPage(CConfigWnd::kInkOrderPage));
        }));
        return page;
    }
};

TEST_F(InkOrderSavedOnWindow, BoxesListTheColourNamesAndOkKeepsTheBoardsInkSequence) {
    // A failed ASSERT leaves only the helper it stands in; this wrapper makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(ReadBoards());
    CInkConfigWnd* page = OpenPage();
    ASSERT_NE(page, nullptr);
    const int channels = page->ChannelCount();
    ASSERT_GT(channels, 0);
    ASSERT_LE(channels, kChannels);
    const std::vector<int> before = BoardSequences(channels);
    // Channel 1 must read 1, which shows that the seeded order reached the board. With all bytes
    // 0, the comparison after OK would prove little.
    ASSERT_EQ(before[1], 1);
    ASSERT_TRUE(ui_->Loop().Send([&] {
        for (int i = 0; i < channels; ++i) {
            auto* box = page->GetDlgItemAs<ComboBoxControl>(page->ChannelComboId(i));
            ASSERT_NE(box, nullptr) << i;
            ASSERT_EQ(box->GetCount(), 4) << i;
            EXPECT_EQ(box->GetLBText(0), u"Y");
            EXPECT_EQ(box->GetLBText(3), u"K");
            // A box without a selection is not written, so OK would keep the board's order for the
            // wrong reason. Each box must therefore have one.
            EXPECT_GE(box->GetCurSel(), 0) << i;
        }
    }));
    ClickAndDrain(page, IDOK);
    EXPECT_EQ(BoardSequences(channels), before);
}

TEST_F(InkOrderSavedOnWindow, ResetInTheI3200ViewStoresItsOrderOnTheBoard) {
    ASSERT_NO_FATAL_FAILURE(ReadBoards());
    CInkConfigWnd* page = OpenPage();
    ASSERT_NE(page, nullptr);
    inkorder::View view = inkorder::kPlainView;
    // The view is read on the UI thread. Reset stores the order of the current view, so the
    // expected values below hold only for the I3200 view.
    ASSERT_TRUE(ui_->Loop().Send([&] { view = page->CurrentView(); }));
    ASSERT_EQ(view, inkorder::kI3200View);
    const int channels = page->ChannelCount();
    ClickAndDrain(page, CInkConfigWnd::IDC_RESET);
    std::vector<int> expected;
    // The four values repeat for each head: channel 5 has 5 % 4 = 1 and so expects 2.
    for (int i = 0; i < channels; ++i) expected.push_back(std::vector<int>{3, 2, 0, 1}[size_t(i % 4)]);
    // The bytes may arrive a little after the queue is empty, so the comparison is retried. The
    // one after it prints both lists if they differ.
    EXPECT_TRUE(Eventually([&] { return BoardSequences(channels) == expected; }, 30));
    EXPECT_EQ(BoardSequences(channels), expected);
}

}  // namespace
}  // namespace quenlotest
