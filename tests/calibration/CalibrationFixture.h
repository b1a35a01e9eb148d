#pragma once
// The calibration wizard and its pages on a headless loop with a fake clock: the board codec's
// messages, board links without boards behind them (their voltage states set by the test), a
// recording main dialog and stand-ins for the pages of other folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "calibration/CalibrationPages.h"
#include "calibration/CalibrationWizardHost.h"
#include "tests/settings/HeadlessPagesFixture.h"

namespace calibration_test {

using pagetest::RecordingDialog;
using pagetest::Request;
using pagetest::StandInPage;

class CalibrationTest : public pagetest::HeadlessPagesTest {
protected:
    void SetUp() override;

    // Stand-ins for pages 0 to 3 and 5; page 5 records its saves in events_.
    void RegisterStandIns();
    CalibrationWizardHost::Sources Sources(platform::ui::DialogLanguage language);
    void Tick(uint64_t ms = CCalibrationMfcWnd::kTimerMs) { AdvanceClock(ms); }
    // Pulse width of head `head` on board `board` as the board's link holds it.
    void SetPulseWidth(size_t board, int head, double width);

    std::vector<std::unique_ptr<Cwinpcap>> boards_;
    CalibrationPageRegistry registry_;
    std::vector<std::string> events_;  // "save" from page 5, "1159" from the main dialog
    bool printing_ = false;
    int modelHeads_ = 4;
    int groupCount_ = 2;
    std::vector<int> socketMap_{0, 1, 2, 3};
    std::vector<int> headCounts_{4};
};

}  // namespace calibration_test
