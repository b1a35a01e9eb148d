// The horizontal and colour calibration pages in the running program on X, four heads: cells
// typed and Apply reach boardsim's EEPROM; Copy and Paste through the file beside the program;
// the bidirectional value; the colour page's direction tab, Reset and refused cells; its spins
// shown under the X pointer and a click on one stepping the cell.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <fstream>

#include "calibration/CHorizontalCalibrationWnd.h"
#include "calibration/CHorizontalCalibrationWnd2.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"
#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;
using Row = CHorizontalCalibrationGroup;
using Cells = CHorizontalCalibrationPrinter2;

constexpr double kFieldStep = 0.0002;  // mm, the spacing fields' resolution

class HorizontalPagesOnX : public ProgramOnXTest {
protected:
    void StartMachine(std::vector<EepromSetting> settings)
    {
        std::ofstream(Exe("printerdef.txt")) << "A_B_4H_2G_Y_M_C_K";
        settings.insert(settings.end(), {{"m_print_vsd", 1}, {"m_print_speed", 2}, {"m_x_print_Resolution", 1}});
        StartBoards(1, settings);
    }
    static std::string Text(const Dialog& dialog, int id) { return platform::Utf16ToUtf8(dialog.GetDlgItemText(id)); }
    void ExpectStored(WindowedProgram& program, const std::string& field, double want, double tolerance = 1e-6)
    {
        EXPECT_NEAR(Setting(program, field), want, tolerance) << field;
        EXPECT_TRUE(qt_test::PumpUntil([&] { return std::abs(OnBoard(0, field) - want) <= tolerance; }, 120000))
            << field << " on the board: " << OnBoard(0, field);
    }
    void ClickTab(const Dialog& page, int id, int tab)
    {
        QWidget* widget = WidgetOf(page, id);
        ASSERT_NE(widget, nullptr);
        auto* bar = widget->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    static std::string Cell(const Cells& row, int k) { return Text(row, Cells::IDC_FIRST_EDIT + k); }
};

TEST_F(HorizontalPagesOnX, RowsApplyCopyPasteAndTheBidirectionalValue)
{
    StartMachine({{"m_grille_spacel10", 1.0}, {"m_grille_spacer10", 2.0}, {"adjusted_two_way12", 7}});
    RunProgram([&](WindowedProgram& program) {
        CCalibrationMfcWnd* wizard = OpenCalibrationWizard(program);
        ASSERT_NE(wizard, nullptr);
        using Page = CHorizontalCalibrationWnd;
        auto* page = dynamic_cast<Page*>(ShowCalibrationPage(*wizard, 2));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->SpacingField(0, 0), "m_grille_spacel10");
        ASSERT_EQ(page->BidirectionalField(), "adjusted_two_way12");
        ASSERT_EQ(page->Rows(0).size(), 4u);
        ASSERT_EQ(page->GetXPrintResolutionDpi(), 720);
        const double dot = 25.4 / 720;
        const Row& rl = *page->Rows(0)[0];
        const Row& lr = *page->Rows(1)[0];
        EXPECT_EQ(Text(rl, Row::IDC_VALUE), "28");  // 1.0 mm
        EXPECT_EQ(Text(lr, Row::IDC_VALUE), "56");

        // A one-dot correction typed into R->L head 1 and Apply: 29 dots shown and stored in mm.
        TypeInto(rl, Row::IDC_EDIT, "1");
        ClickControl(*page, Page::IDC_APPLY_RL);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(rl, Row::IDC_VALUE) == "29"; })) << Text(rl, Row::IDC_VALUE);
        ExpectStored(program, "m_grille_spacel10", 29 * dot, kFieldStep);

        // Copy R->L: the file beside the program; Paste into L->R shows 29.5 and takes the file.
        ClickControl(*page, Page::IDC_COPY_RL);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return platform::IsFile(Exe("group_copy.bin")); }));
        ClickControl(*page, Page::IDC_PASTE_LR);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(lr, Row::IDC_VALUE) == "29.5"; })) << Text(lr, Row::IDC_VALUE);
        EXPECT_FALSE(platform::IsFile(Exe("group_copy.bin")));
        ClickControl(*page, Page::IDC_APPLY_LR);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(lr, Row::IDC_VALUE) == "29"; })) << Text(lr, Row::IDC_VALUE);
        ExpectStored(program, "m_grille_spacer10", 29 * dot, kFieldStep);

        // Bidirectional 7 + 1.5: 8.5 shown and stored, the delta back to 0.
        TypeInto(*page, Page::IDC_BIDIR_DELTA, "1.5");
        ClickControl(*page, Page::IDC_BIDIR_APPLY);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*page, Page::IDC_BIDIR_VALUE) == "8.5"; }))
            << Text(*page, Page::IDC_BIDIR_VALUE);
        EXPECT_EQ(Text(*page, Page::IDC_BIDIR_DELTA), "0");
        ExpectStored(program, "adjusted_two_way12", 8.5);
        CloseWindowOf(*wizard);
    });
}

TEST_F(HorizontalPagesOnX, ColourCellsTabResetRefusalsAndSpinsUnderThePointer)
{
    // K is the reference colour; head 2 holds 6 at C.1 going R->L, -4 at Y.1 and 2 at M.1 going L->R.
    StartMachine({{"m_hor_color", 0},
                  {Cells::FieldName(0, 0, 1, 2), 6},
                  {Cells::FieldName(0, 1, 1, 0), -4},
                  {Cells::FieldName(0, 1, 1, 1), 2}});
    RunProgram([&](WindowedProgram& program) {
        CCalibrationMfcWnd* wizard = OpenCalibrationWizard(program);
        ASSERT_NE(wizard, nullptr);
        using Page = CHorizontalCalibrationWnd2;
        auto* page = dynamic_cast<Page*>(ShowCalibrationPage(*wizard, 3));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->Rows().size(), 4u);
        const Cells& second = *page->Rows()[1];
        EXPECT_EQ(Cell(second, 2), "6");
        EXPECT_FALSE(WidgetOf(second, Cells::IDC_FIRST_EDIT + 3)->isEnabled());  // the reference cell

        // A cell typed and Apply: stored on the board.
        TypeInto(second, Cells::IDC_FIRST_EDIT + 0, "5");
        ClickControl(*page, Page::IDC_APPLY);
        ExpectStored(program, Cells::FieldName(0, 0, 1, 0), 5);

        // A slip ("abc", or beyond a byte) is refused with a message naming the cell; nothing written.
        for (const char* slip : {"abc", "200"}) {
            SCOPED_TRACE(slip);
            const size_t before = boxes_.size();
            TypeInto(second, Cells::IDC_FIRST_EDIT + 1, slip);
            TypeInto(second, Cells::IDC_FIRST_EDIT + 0, "9");
            ClickControl(*page, Page::IDC_APPLY);
            ASSERT_TRUE(qt_test::PumpUntil([&] { return boxes_.size() > before; }, 120000));
            EXPECT_NE(boxes_.back().find(platform::Utf16ToUtf8(second.CellLabel(1))), std::string::npos) << boxes_.back();
            qt_test::Pump(200);
            EXPECT_EQ(Setting(program, Cells::FieldName(0, 0, 1, 0)), 5);
            EXPECT_EQ(OnBoard(0, Cells::FieldName(0, 0, 1, 0)), 5);
        }

        // The L->R tab: the cells of direction 1, the pending slips dropped.
        ClickTab(*page, Page::IDC_TABS, 1);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Cell(second, 0) == "-4"; })) << Cell(second, 0);
        EXPECT_EQ(Cell(second, 1), "2");

        // Reset: dismissed, nothing changes; answered Yes, direction 1 goes to 0 and R->L stays.
        size_t before = boxes_.size();
        ClickControl(*page, Page::IDC_RESET);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return boxes_.size() > before; }, 120000));
        qt_test::Pump(200);
        EXPECT_EQ(Cell(second, 0), "-4");
        EXPECT_EQ(OnBoard(0, Cells::FieldName(0, 1, 1, 0)), -4);
        before = boxes_.size();
        yesToBoxes_ = true;
        ClickControl(*page, Page::IDC_RESET);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return boxes_.size() > before; }, 120000));
        yesToBoxes_ = false;
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Cell(second, 0) == "0"; })) << Cell(second, 0);
        ExpectStored(program, Cells::FieldName(0, 1, 1, 0), 0);
        EXPECT_EQ(OnBoard(0, Cells::FieldName(0, 0, 1, 2)), 6);

        // The X pointer over a cell shows its spin, and only there; a click on the up arrow steps it.
        const Cells& third = *page->Rows()[2];
        TypeInto(third, Cells::IDC_FIRST_EDIT + 5, "2.6");
        QWidget* cell = WidgetOf(third, Cells::IDC_FIRST_EDIT + 5);
        QWidget* spin = WidgetOf(third, Cells::IDC_FIRST_SPIN + 5);
        ASSERT_TRUE(cell != nullptr && spin != nullptr);
        EXPECT_FALSE(spin->isVisible());
        QCursor::setPos(cell->mapToGlobal(cell->rect().center()));
        ASSERT_TRUE(qt_test::PumpUntil([&] { return spin->isVisible(); }, 5000)) << "no spin under the pointer";
        for (int k = 0; k < Cells::kCells; ++k) {
            EXPECT_EQ(WidgetOf(third, Cells::IDC_FIRST_SPIN + k)->isVisible(), k == 5) << k;
            EXPECT_FALSE(WidgetOf(second, Cells::IDC_FIRST_SPIN + k)->isVisible()) << k;
        }
        QToolButton* up = nullptr;
        for (QToolButton* arrow : spin->findChildren<QToolButton*>())
            if (arrow->arrowType() == Qt::UpArrow) up = arrow;
        ASSERT_NE(up, nullptr);
        QTest::mouseClick(up, Qt::LeftButton, Qt::NoModifier, up->rect().center());
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Cell(third, 5) == "3"; })) << Cell(third, 5);
        // Away from the page: the spin goes.
        QCursor::setPos(QPoint(0, 0));
        EXPECT_TRUE(qt_test::PumpUntil([&] { return !spin->isVisible(); }, 5000));
        CloseWindowOf(*wizard);
    });
}

}  // namespace
