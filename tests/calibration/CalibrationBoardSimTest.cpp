// The wizard over a simulated board in process: the busy timer (every made page off within one
// tick of the machine becoming busy, on again within one tick of it going idle, also while hidden;
// a page made while busy off at the next tick) and the voltage apply end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "calibration/CCalibrationConfigWnd.h"
#include "operations/settings/HeadVoltageCodes.h"
#include "operations/settings/HeadVoltageSends.h"
#include "platform/ui/DialogInput.h"
#include "shell/MainDialogRequests.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/calibration/CalibrationFixture.h"
#include "tools/boardsim/BoardSim.h"

namespace calibration_test {
namespace {

using namespace platform::ui;

// Runs the wizard against a BoardSim that answers through an in-memory network. What a test sets
// on the simulator reaches the wizard only by way of status frames and the link's receive thread,
// so each test first waits until the link shows the new value and then advances the fake UI clock.
// SetUp gives the simulator its pulse widths before starting it, connects the first link of the
// base fixture and drops the second. TearDown stops the receive thread first, then the simulator,
// then the base fixture.
class CalibrationBoardSimTest : public CalibrationTest {
protected:
    void SetUp() override {
        CalibrationTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        boardCodec_ = linktest::LoadBoardCodec();
        port_ = net_.Attach("mem0");
        BoardSimConfig config;
        config.statusInterval = 0.01;
        config.headCount = 4;
        sim_ = std::make_unique<BoardSim>(*port_, *boardCodec_, config);
        for (int h = 0; h < 4; ++h) sim_->SetHeadPulseWidth(h, widths_[size_t(h)]);
        sim_->Start();
        simlink::ConnectLink(*boards_[0], net_, messages_->GetCodec());
        boards_.resize(1);
    }
    void TearDown() override {
        boards_[0]->StopReceiveThread();
        sim_->Stop();
        CalibrationTest::TearDown();
    }
    bool Report(int status) {
        // Setting the field only changes what the simulator reports; the wait covers the time
        // until a status frame has brought it to the link.
        sim_->SetStatusField("MBConnectStatus", status);
        return simlink::Eventually([&] { return boards_[0]->GetMBConnectStatus() == status; });
    }
    static bool Enabled(const CCalibrationMfcWnd& w, int page) {
        return w.GetPage(page)->GetDlgItem(StandInPage::kEditId)->IsWindowEnabled();
    }

    std::unique_ptr<Decode> boardCodec_;
    MemoryNetwork net_;
    std::unique_ptr<MemoryPort> port_;
    std::unique_ptr<BoardSim> sim_;
    // Pulse widths of the four heads. By (width - 179) / 154 they are 0, 100, 50 and 13.6 percent,
    // and the last shows as 14.
    std::vector<uint16_t> widths_{179, 333, 256, 200};
};

TEST_F(CalibrationBoardSimTest, MadePagesFollowTheMachineWithinOneTick) {
    RegisterStandIns();
    ASSERT_TRUE(Report(0));
    CalibrationWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowCalibrationWnd();
    CCalibrationMfcWnd& w = *host.Wizard();
    // The click makes page 1, so two made pages exist for the timer to switch.
    ASSERT_TRUE(DialogInput(w).Click(1128));
    Tick();
    EXPECT_TRUE(Enabled(w, 0));
    EXPECT_TRUE(Enabled(w, 1));

    struct Step {
        const char* what;
        bool printing;
        int status;
        bool hide;
        bool enabled;
    };
    // The machine counts as busy through printing_ or through a non-zero board status; the steps
    // try each cause alone and return to idle after each. The last two run with the wizard hidden.
    const Step steps[] = {
        {"print starts", true, 0, false, false},
        {"idle", false, 0, false, true},
        {"a board busy, hidden", false, 1, true, false},
        {"idle, hidden", false, 0, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The fourth step finds the window already closed by the third. Closing only hides it, as
        // w and its pages stay in use.
        if (s.hide && w.IsWindowVisible()) {
            ASSERT_TRUE(DialogInput(w).Close());
        }
        EXPECT_EQ(w.IsWindowVisible(), !s.hide);
        printing_ = s.printing;
        // Waits for the link before the tick; otherwise the tick could still act on the previous
        // status.
        ASSERT_TRUE(Report(s.status));
        Tick();
        EXPECT_EQ(Enabled(w, 0), s.enabled);
        EXPECT_EQ(Enabled(w, 1), s.enabled);
    }

    // A page made while busy is off at the next tick.
    w.ShowWindow(SW_SHOWNORMAL);
    printing_ = true;
    ASSERT_TRUE(DialogInput(w).Click(1129));
    // A new page starts enabled even while printing; only the timer turns it off.
    EXPECT_TRUE(Enabled(w, 2));
    Tick();
    EXPECT_FALSE(Enabled(w, 2));
    printing_ = false;
}


TEST_F(CalibrationBoardSimTest, VoltageApplyReachesTheBoardAndTheRowsTenSecondsLater) {
    RegisterStandIns();
    uint8_t table[kHeadVoltageTableBytes] = {};
    HeadVoltageSends::Deps deps;
    deps.boards = [this] { return std::vector<Cwinpcap*>{boards_[0].get()}; };
    deps.codec = messages_->GetCodec();
    deps.message = [this](const std::string& name) { return messages_->GetMessage(name); };
    deps.printing = [] { return false; };
    // Makes the pauses between sends return at once.
    deps.sleepMs = [](int) {};
    deps.dataSocketMap = [this] { return socketMap_; };
    deps.headCounts = [this] { return headCounts_; };
    deps.voltageTable = table;
    HeadVoltageSends sends(deps);
    // Replaces the fixture's handler and carries the request straight to the sender, using the
    // wizard's own list of percentages behind wParam. The handler refers to the local sends, which
    // has to live as long as requests can arrive.
    mainDialog_.onRequest = [&](uint32_t message, uintptr_t wParam) {
        if (message == request::kHeadVoltages) sends.ApplyHeadVoltages(*reinterpret_cast<std::vector<int>*>(wParam));
    };
    const auto rows = [](const CCalibrationConfigWnd& page) {
        std::vector<std::string> out;
        for (const auto& row : page.VoltageRows())
            out.push_back(platform::Utf16ToUtf8(row->GetDlgItemText(CHorizontalCalibrationGroup::IDC_EDIT)));
        return out;
    };
    const auto pump = [this](const std::function<bool()>& done) {
        // Real time has to pass here because the link and the apply work on other threads; the
        // limit is 10000 rounds of at least 1 ms.
        for (int i = 0; i < 10000; ++i) {
            loop_.RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // Every head's width has reached the link.
    ASSERT_TRUE(pump([this] { return boards_[0]->GetParamValue("电压状态", "PluseWidth3") == 200; }));

    CalibrationWizardHost host(Sources(DialogLanguage::Chinese), registry_);
    host.ShowCalibrationWnd();
    ASSERT_TRUE(DialogInput(*host.Wizard()).Click(1130));
    auto* page = dynamic_cast<CCalibrationConfigWnd*>(host.Wizard()->GetPage(kCalibrationSettingsPage));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rows(*page), (std::vector<std::string>{"0", "100", "50", "14"}));
    EXPECT_EQ(platform::Utf16ToUtf8(page->VoltageRows()[0]->GetDlgItemText(CHorizontalCalibrationGroup::IDC_LABEL)),
              "H1电压(%)");

    // Only the first and last rows are edited; the two between must come through the apply
    // unchanged.
    ASSERT_TRUE(DialogInput(*page->VoltageRows()[0]).EnterText(CHorizontalCalibrationGroup::IDC_EDIT, u"40"));
    ASSERT_TRUE(DialogInput(*page->VoltageRows()[3]).EnterText(CHorizontalCalibrationGroup::IDC_EDIT, u"100"));
    ASSERT_TRUE(DialogInput(*page).Click(CCalibrationConfigWnd::IDC_VOLTAGE_APPLY));
    // A pending refresh marks the apply as finished, with the rows not yet read again.
    ASSERT_TRUE(pump([&] { return page->PendingRefreshes() == 1; }));
    // The codes the board took: 40 % is 40 / 100 x 154 + 179 = 240.6, sent as 241.
    EXPECT_EQ(sim_->HeadVoltage(0), 241u);
    EXPECT_EQ(sim_->HeadVoltage(3), 333u);
    // The link must hold the new widths before the clock moves, because the refresh reads them
    // from there.
    ASSERT_TRUE(pump([this] { return boards_[0]->GetParamValue("电压状态", "PluseWidth0") == 241; }));
    ASSERT_TRUE(pump([this] { return boards_[0]->GetParamValue("电压状态", "PluseWidth3") == 333; }));
    EXPECT_EQ(rows(*page)[1], "100");
    Tick(CCalibrationConfigWnd::kRefreshDelayMs);
    // The code 241 reads back as 62 / 154 = 40.3 percent, shown as 40.
    EXPECT_EQ(rows(*page), (std::vector<std::string>{"40", "100", "50", "100"}));
}

}  // namespace
}  // namespace calibration_test
