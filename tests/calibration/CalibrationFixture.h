#pragma once
// The calibration wizard and its pages on a headless loop with a fake clock: the board codec's
// messages, board links without boards behind them (their voltage states set by the test), a
// recording main dialog and stand-ins for the pages of other folders.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "calibration/CalibrationPages.h"
#include "calibration/CalibrationWizardHost.h"
#include "platform/os/Clock.h"
#include "platform/ui/PlainUiLoop.h"
#include "shell/CMessageInfoBase.h"
#include "tests/common/ProgramFolderFixture.h"

namespace calibration_test {

using Request = std::tuple<uint32_t, uintptr_t, intptr_t>;

// The main dialog as the wizard sees it: every request recorded (1186 with its vector), 0 answered.
class RecordingDialog : public platform::ui::MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    size_t Count(uint32_t message) const;
    std::vector<uint32_t> Messages() const;
    std::vector<Request> requests;
    std::vector<std::vector<int>> voltages;  // the vectors of 1186, copied during the call
    std::function<void(uint32_t, uintptr_t)> onRequest;
};

// A page of another folder: template 9002 with its edit registered; it counts its table saves.
class StandInPage : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kEditId = 1200;
    explicit StandInPage(platform::ui::UiLoop& loop) : Dialog(loop, 9002) {}
    bool OnInitDialog() override {
        RegisterControl(GetDlgItem(kEditId));
        return true;
    }
    void OnOK() override {}
    void OnCancel() override {}
};

class CalibrationTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stand-ins for pages 0 to 3 and 5; page 5 records its saves in events_.
    void RegisterStandIns();
    CalibrationWizardHost::Sources Sources(platform::ui::DialogLanguage language);
    void Tick(uint64_t ms = CCalibrationMfcWnd::kTimerMs);
    void SetEeprom(const char* field, double value);
    double Eeprom(const char* field) const;
    std::vector<std::string> TakeChanged();
    // Pulse width of head `head` on board `board` as the board's link holds it.
    void SetPulseWidth(size_t board, int head, double width);
    std::string Text(const platform::ui::Dialog& dialog, int id) const;

    platform::FakeClock clock_{1000};
    platform::ScopedClock scopedClock_{clock_};
    platform::ui::PlainUiLoop loop_{&clock_};
    std::unique_ptr<MessageSet> messages_;
    std::vector<std::unique_ptr<Cwinpcap>> boards_;
    RecordingDialog mainDialog_;
    platform::ui::WindowHandle mainHandle_ = 0;
    CalibrationPageRegistry registry_;
    std::vector<std::string> events_;  // "save" from page 5, "1159" from the main dialog
    bool printing_ = false;
    int modelHeads_ = 4;
    int groupCount_ = 2;
    std::vector<int> socketMap_{0, 1, 2, 3};
    std::vector<int> headCounts_{4};
};

}  // namespace calibration_test
