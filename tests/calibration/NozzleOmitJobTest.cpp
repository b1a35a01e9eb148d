// Nozzles discarded on the calibration wizard's "Nozzle Omit" page of a main window over a
// simulated board: the next job fires nothing at them, and every other nozzle prints what it
// printed before.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <tuple>

#include "CalibrationWizardOnWindowFixture.h"
#include "platform/ui/DialogInput.h"
#include "settings/NozzleDiscardDlg.h"
#include "settings/NozzleDiscardForJob.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

// Dots per nozzle: (board head slot, nozzle row, nozzle) -> dots.
using NozzleDots = std::map<std::tuple<int, int, int>, uint64_t>;

class NozzleOmitJob : public CalibrationWizardOnWindow {
protected:
    void SetUp() override {
        CalibrationWizardOnWindow::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenWizard("A_B_1H_1G"));
        window_->SetNozzleDiscardSource(NozzleDiscardTableForJob);  // as the program wires it
    }

    // One pass of 800 rows: every nozzle of every row gets a row of the raster.
    NozzleDots PrintJob(const std::string& name, int starts) {
        const synthprn::JobShape shape = Shape(800, 40);
        EXPECT_TRUE(StartPrnJob(name, shape));
        EXPECT_TRUE(JobEnds(starts));
        const BandBufferState board = sims_[0]->PrintData();
        EXPECT_EQ(board.media.fired.size(), size_t(starts));
        NozzleDots dots;
        if (board.media.fired.size() != size_t(starts))
            return dots;
        // The simulated board's head board takes 16-bit words.
        ForEachHeadDot(board.media.fired.back(), 2, [&](uint32_t, int head, int line, int) {
            const HeadNozzle n = NozzleOfLine16(line);
            ++dots[{head, n.row, n.nozzle}];
        });
        return dots;
    }

};

TEST_F(NozzleOmitJob, DiscardedNozzlesOfY1Row1FireNothingAndAllOthersPrint) {
    const NozzleDots before = PrintJob("before", 1);
    ASSERT_EQ(before.size(), 8u * 400u) << "one head of eight rows of 400 nozzles, each fired";
    for (const auto& [nozzle, n] : before) EXPECT_EQ(std::get<0>(nozzle), 0);

    // Nozzles 1, 2, 200, 201 and 400 of "Y1-1" (both ends of the row and both sides of its middle).
    const std::array<int, 5> discarded = {1, 2, 200, 201, 400};
    ASSERT_TRUE(ui_->Loop().Send([&] {
        CCalibrationMfcWnd& wizard = *host_->Wizard();
        ASSERT_TRUE(DialogInput(wizard).Click(CCalibrationMfcWnd::kPageButtons[kCalibrationNozzleOmitPage]));
        auto* page = dynamic_cast<CNozzleDiscardDlg*>(wizard.GetPage(kCalibrationNozzleOmitPage));
        ASSERT_NE(page, nullptr);
        DialogInput input(*page);
        ASSERT_TRUE(input.SelectItem(CNozzleDiscardDlg::IDC_ROW, 0));  // Y1-1
        for (int nozzle : discarded) ASSERT_TRUE(input.Click(CNozzleDiscardDlg::kFirstNozzleId + nozzle - 1));
    }));
    // The wizard's close saves the table; the job reads it at its start.
    ASSERT_TRUE(ui_->Loop().Send([&] { DialogInput(*host_->Wizard()).Close(); }));

    const NozzleDots after = PrintJob("after", 2);
    // Yellow prints on the first nozzle row of each half (ink order 0, 1, 2, 3); "-1" is the first half.
    std::set<std::tuple<int, int, int>> off;
    for (int nozzle : discarded) off.insert({0, 0, nozzle - 1});
    for (const auto& [nozzle, n] : before) {
        SCOPED_TRACE(::testing::PrintToString(nozzle));
        const auto it = after.find(nozzle);
        if (off.count(nozzle) != 0) {
            EXPECT_GT(n, 0u);
            EXPECT_TRUE(it == after.end()) << it->second << " dots";
        } else {
            ASSERT_TRUE(it != after.end());
            EXPECT_EQ(it->second, n);
        }
    }
    EXPECT_EQ(after.size(), before.size() - off.size());
}

}  // namespace
}  // namespace quenlotest
