// The move test page of the setup wizard in the running program on X: a motor chosen from the
// keyboard brings its own directions and defaults, Move drives boardsim's carriage by the typed
// pulses, Get(X) shows the distance the board reports, and the platform width taken from the
// carriage reaches the board on OK.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include "calibration/CMoveTestDlg.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;
using Page = CMoveTestDlg;

class MoveTestOnX : public ProgramOnXTest {
protected:
    static double Pose(WindowedProgram& program)
    {
        CQuenlo& window = *program.Window();
        return window.Messages().GetCodec()->getParmentValue(window.Messages().GetMessage("板卡状态"), "Pose");
    }
    std::u16string Text(const Page& page, int id) const { return page.GetDlgItemText(id); }

    // The motor list stepped from the keyboard to `index`.
    void ChooseMotor(Page& page, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(WidgetOf(page, Page::IDC_MOTOR));
        ASSERT_NE(combo, nullptr);
        auto* model = page.GetDlgItemAs<platform::ui::ComboBoxControl>(Page::IDC_MOTOR);
        while (model->GetCurSel() != index) {
            const int before = model->GetCurSel();
            QTest::keyClick(combo, before < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(qt_test::PumpUntil([&] { return model->GetCurSel() != before; }, 2000));
        }
        EXPECT_EQ(combo->currentIndex(), index);
    }

    // Move with the page as it stands; the carriage question of a move answered Yes.
    void Move(WindowedProgram& program, Page& page, double to)
    {
        yesToBoxes_ = true;
        ClickControl(page, Page::IDC_MOVE);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return sims_[0]->MotorPosition(1) == to && !sims_[0]->MotorMoving(1); }, 20000))
            << sims_[0]->MotorPosition(1);
        yesToBoxes_ = false;
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Pose(program) == to; }, 10000)) << Pose(program);
    }
};

TEST_F(MoveTestOnX, MotorChosenMoveDrivesTheCarriageAndGetXShowsTheDistance)
{
    StartBoards(1, {{"m_x_resolution", 1}, {"terminal_position", 36000}});
    RunProgram([&](WindowedProgram& program) {
        CConfigWnd* wizard = OpenSetupWizard(program);
        ASSERT_NE(wizard, nullptr);
        auto* page = dynamic_cast<Page*>(ShowSetupPage(*wizard, CConfigWnd::kMoveTestPage));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(*page, Page::IDC_PLATFORM), u"1270");  // 36000 dots at 720 dpi

        // Z(M3): its directions and defaults; back to X(M1): the carriage's.
        ChooseMotor(*page, 3);
        EXPECT_EQ(Text(*page, Page::IDC_DIRECTION1), u"向上");
        EXPECT_EQ(Text(*page, Page::IDC_DIRECTION0), u"向下");
        for (auto [id, want] : {std::pair{int(Page::IDC_MAX_SPEED), u"1000"}, {int(Page::IDC_MIN_SPEED), u"50"},
                                {int(Page::IDC_PULSES), u"500"}, {int(Page::IDC_ACC_TIME), u"0.4"}})
            EXPECT_EQ(Text(*page, id), want) << id;
        auto* radio = qobject_cast<QAbstractButton*>(WidgetOf(*page, Page::IDC_DIRECTION1));
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return radio->text() == QString::fromUtf8("向上"); }));
        ChooseMotor(*page, 1);
        EXPECT_EQ(Text(*page, Page::IDC_DIRECTION1), u"终点方向");

        // Get(X), 500 pulses towards the far end, Get(X): 500 apart.
        ASSERT_EQ(sims_[0]->MotorPosition(1), 0);
        TypeInto(*page, Page::IDC_PULSES, "500");
        ClickControl(*page, Page::IDC_GET_POSITION);
        Move(program, *page, 500);
        ClickControl(*page, Page::IDC_GET_POSITION);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*page, Page::IDC_DIFFERENCE) == u"500"; }))
            << platform::Utf16ToUtf8(Text(*page, Page::IDC_DIFFERENCE));
        EXPECT_EQ(Text(*page, Page::IDC_PREVIOUS), u"0");
        EXPECT_EQ(Text(*page, Page::IDC_CURRENT), u"500");

        // The other direction, chosen with the mouse: 200 back towards the origin.
        auto* origin = qobject_cast<QAbstractButton*>(WidgetOf(*page, Page::IDC_DIRECTION0));
        ASSERT_NE(origin, nullptr);
        QTest::mouseClick(origin, Qt::LeftButton, Qt::NoModifier, QPoint(6, origin->height() / 2));
        ASSERT_TRUE(qt_test::PumpUntil([&] { return page->IsDlgButtonChecked(Page::IDC_DIRECTION0) != 0; }));
        TypeInto(*page, Page::IDC_PULSES, "200");
        Move(program, *page, 300);
        ClickControl(*page, Page::IDC_GET_POSITION);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*page, Page::IDC_DIFFERENCE) == u"-200"; }))
            << platform::Utf16ToUtf8(Text(*page, Page::IDC_DIFFERENCE));

        // The carriage at 72000 (720 dpi): Use Current shows 2541 mm; OK stores 72029 on the board.
        sims_[0]->SetMotorPosition(1, 72000);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return Pose(program) == 72000; }, 10000));
        ClickControl(*page, Page::IDC_USE_CURRENT);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Text(*page, Page::IDC_PLATFORM) == u"2541"; }))
            << platform::Utf16ToUtf8(Text(*page, Page::IDC_PLATFORM));
        ClickControl(*page, platform::ui::IDOK);
        EXPECT_EQ(Setting(program, "terminal_position"), 72029);
        EXPECT_TRUE(qt_test::PumpUntil([&] { return OnBoard(0, "terminal_position") == 72029; }, 20000))
            << OnBoard(0, "terminal_position");
        CloseWindowOf(*wizard);
    });
}

}  // namespace
