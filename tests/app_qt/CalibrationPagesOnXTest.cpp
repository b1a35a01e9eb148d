// The step and mechanical calibration pages in the running program on X, four heads in two
// groups: values typed into their edits and their Apply buttons clicked reach the program's
// settings and, through 1159, boardsim's EEPROM.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <cmath>
#include <fstream>

#include "calibration/CMechanicalCalibrationWnd.h"
#include "calibration/CStepCalibrationWnd.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;
using Row = CHorizontalCalibrationGroup;

class CalibrationPagesOnX : public ProgramOnXTest {
protected:
    void StartMachine(const std::vector<EepromSetting>& settings)
    {
        std::ofstream(Exe("printerdef.txt")) << "A_B_4H_2G_Y_M_C_K";
        StartBoards(1, settings);
    }
    static std::string Text(const Dialog& dialog, int id) { return platform::Utf16ToUtf8(dialog.GetDlgItemText(id)); }
    // The setting in the program and, once written, on the board.
    void ExpectStored(WindowedProgram& program, const std::string& field, double want)
    {
        // The click's handler runs on the program's UI loop: wait for it, then for the write.
        EXPECT_TRUE(qt_test::PumpUntil([&] { return std::abs(Setting(program, field) - want) < 1e-6; }, 120000))
            << field << ": " << Setting(program, field);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return std::abs(OnBoard(0, field) - want) < 1e-6; }, 120000))
            << field << " on the board: " << OnBoard(0, field);
    }
};

TEST_F(CalibrationPagesOnX, StepPageFineAdjustmentRoughDistanceAndPassList)
{
    StartMachine({{"m_step_fine_turn00", 1.5}, {"m_step_fine_turn01", 0.7}, {"m_step_distance", 100},
                  {"m_step_pulse_count", 12345}});
    RunProgram([&](WindowedProgram& program) {
        CCalibrationMfcWnd* wizard = OpenCalibrationWizard(program);
        ASSERT_NE(wizard, nullptr);
        auto* page = dynamic_cast<CStepCalibrationWnd*>(ShowCalibrationPage(*wizard, 0));
        ASSERT_NE(page, nullptr);
        using Page = CStepCalibrationWnd;
        // Two groups: passes from 1Pass, the fine value of pass 0.
        EXPECT_EQ(page->CurrentFineFieldName(), "m_step_fine_turn00");
        EXPECT_EQ(Text(*page, Page::IDC_FINE_VALUE), "1.5");
        EXPECT_EQ(Text(*page, Page::IDC_PULSE), "20000");
        EXPECT_FALSE(WidgetOf(*page, Page::IDC_PULSE)->isEnabled());

        // The exact stage: -0.3 typed, Apply: 1.2 shown and stored, the adjustment back to 0.
        TypeInto(*page, Page::IDC_FINE, "-0.3");
        ClickControl(*page, Page::IDC_EXACT_APPLY);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*page, Page::IDC_FINE_VALUE) == "1.2"; }))
            << Text(*page, Page::IDC_FINE_VALUE);
        EXPECT_EQ(Text(*page, Page::IDC_FINE), "0");
        ExpectStored(program, "m_step_fine_turn00", 1.2);
        EXPECT_NEAR(OnBoard(0, "m_step_fine_turn01"), 0.7, 1e-6);

        // The rough stage: a distance typed, Apply: it and the fixed pulse count reach the board.
        TypeInto(*page, Page::IDC_DISTANCE, "250");
        ClickControl(*page, Page::IDC_ROUGH_APPLY);
        ExpectStored(program, "m_step_distance", 250);
        ExpectStored(program, "m_step_pulse_count", 20000);

        // The next pass from the keyboard: its own fine value shows and the pass is stored.
        auto* passes = qobject_cast<QComboBox*>(WidgetOf(*page, Page::IDC_PASS));
        ASSERT_NE(passes, nullptr);
        EXPECT_EQ(passes->currentText(), "1Pass");
        QTest::keyClick(passes, Qt::Key_Down);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*page, Page::IDC_FINE_VALUE) == "0.7"; }))
            << Text(*page, Page::IDC_FINE_VALUE);
        EXPECT_EQ(page->CurrentFineFieldName(), "m_step_fine_turn01");
        ExpectStored(program, "m_step_calibration_pass", 1);
        CloseWindowOf(*wizard);
    });
}

TEST_F(CalibrationPagesOnX, MechanicalPagePositionAndOverlapEdits)
{
    StartMachine({{"m_overlapt1", 10}, {"m_overlapt2", 4}});
    RunProgram([&](WindowedProgram& program) {
        CCalibrationMfcWnd* wizard = OpenCalibrationWizard(program);
        ASSERT_NE(wizard, nullptr);
        auto* page = dynamic_cast<CMechanicalCalibrationWnd*>(ShowCalibrationPage(*wizard, 1));
        ASSERT_NE(page, nullptr);
        using Page = CMechanicalCalibrationWnd;
        // P = 2, H = 4: two position rows (H1-H2, H3-H4), overlap rows 1 and 2 (H1-H3, H2-H4).
        ASSERT_EQ(page->PositionRows().size(), 2u);
        ASSERT_EQ(page->OverlapRows().size(), 4u);
        const auto& positions = page->PositionRows();
        const auto& overlaps = page->OverlapRows();
        for (size_t i : {1u, 2u}) EXPECT_TRUE(Shown(*overlaps[i])) << i;
        for (size_t i : {0u, 3u}) EXPECT_FALSE(Shown(*overlaps[i])) << i;
        EXPECT_EQ(Text(*overlaps[1], Row::IDC_EDIT), "10");

        // Positions 3 and 1 typed, their Apply: the overlap after the second block follows
        // (ov[2] = ov[1] + 3 - 1) and all of it reaches the board.
        TypeInto(*positions[0], Row::IDC_EDIT, "3");
        TypeInto(*positions[1], Row::IDC_EDIT, "1");
        ClickControl(*page, Page::IDC_POSITION_APPLY);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*overlaps[2], Row::IDC_EDIT) == "12"; }))
            << Text(*overlaps[2], Row::IDC_EDIT);
        ExpectStored(program, "m_group_overlap0", 3);
        ExpectStored(program, "m_group_overlap1", 1);
        ExpectStored(program, "m_overlapt2", 12);

        // An overlap typed as -3 and Apply: stored as 0.
        TypeInto(*overlaps[1], Row::IDC_EDIT, "-3");
        ClickControl(*page, Page::IDC_OVERLAP_APPLY);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*overlaps[1], Row::IDC_EDIT) == "0"; }))
            << Text(*overlaps[1], Row::IDC_EDIT);
        ExpectStored(program, "m_overlapt1", 0);
        EXPECT_NEAR(OnBoard(0, "m_overlapt2"), 12, 1e-6);
        CloseWindowOf(*wizard);
    });
}

}  // namespace
