// The calibration wizard on a machine of two heads on one board, in Chinese, driven as an operator
// does: the calibration settings page's voltage rows take new percentages and their Apply changes
// the board's voltage codes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

class ProgramCalibration : public testing::Test {};

std::vector<long> VoltageCodes()
{
    std::vector<long> codes;
    for (int head = 0; head < 8; ++head) codes.push_back(Rig().BoardFigure(0, "voltage" + std::to_string(head)));
    return codes;
}

// The edit beside the label `caption` in `window` (GUI thread).
QLineEdit* EditBeside(QWidget* window, const QString& caption)
{
    if (window == nullptr) return nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text() != caption || label->parentWidget() == nullptr) continue;
        for (QLineEdit* edit : label->parentWidget()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
    }
    return nullptr;
}

// Replaces what the edit shows by `text` with key presses, as a person does.
void Retype(QPointer<QWidget> edit, const QString& text)
{
    Click(edit);
    PressKey(edit, Qt::Key_End);
    for (int i = 0; i < 6; ++i) PressKey(edit, Qt::Key_Backspace);
    TypeText(edit, text);
}

TEST_F(ProgramCalibration, TheVoltageApplyChangesTheBoardsVoltageCodes)
{
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("x_orgin"))) == QStringLiteral("100"); }, 120));
    QPointer<QWidget> open = OnUi<QWidget*>([] { return MainControl(QStringLiteral("calibration_btn")); });
    ASSERT_TRUE(open);
    ASSERT_TRUE(WaitUntil([open] { return open && open->isEnabled(); }, 30));
    Click(open);
    QPointer<QWidget> wizard;
    ASSERT_TRUE(WaitUntil([&wizard] { return !(wizard = TopLevelWithTitle(QStringLiteral("校准向导"))).isNull(); }, 120));
    QPointer<QWidget> page = OnUi<QWidget*>([wizard] { return ButtonWithText(wizard, QStringLiteral("校准设置")); });
    ASSERT_TRUE(page);
    Click(page);
    // The page makes its voltage rows once the board has reported its heads.
    QPointer<QWidget> h1, h2;
    ASSERT_TRUE(WaitUntil([&] {
        h1 = EditBeside(wizard, QStringLiteral("H1电压(%)"));
        h2 = EditBeside(wizard, QStringLiteral("H2电压(%)"));
        return h1 && h2;
    }, 30)) << "no voltage rows on the page";
    // The voltage group's Apply: the one beside "打印R1".
    QPointer<QWidget> apply = OnUi<QWidget*>([wizard]() -> QWidget* {
        QWidget* r1 = ButtonWithText(wizard, QStringLiteral("打印R1"));
        if (r1 == nullptr) return nullptr;
        for (QPushButton* button : r1->parentWidget()->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("应用") && button->y() == r1->y()) return button;
        return nullptr;
    });
    ASSERT_TRUE(apply) << "no voltage Apply";
    // The board's report is rewritten every second.
    Sleep(1.5);
    const std::vector<long> before = VoltageCodes();
    Retype(h1, QStringLiteral("40"));
    Retype(h2, QStringLiteral("90"));
    EXPECT_EQ(OnUi<QString>([h1] { return h1 ? static_cast<QLineEdit*>(h1.data())->text() : QString(); }), QStringLiteral("40"));
    SaveScreenShot("calibration-voltage-cn");
    Click(apply);
    // The board takes the codes of every head: the two typed rows' below (40 %) and above (90 %)
    // the others' (75 %, untouched).
    std::vector<long> after;
    const auto typedRows = [&after](long& low, long& high, long& rest) {
        std::map<long, int> count;
        for (long code : after) ++count[code];
        rest = -1;
        for (const auto& [code, n] : count)
            if (n >= 3) rest = code;
        std::vector<long> odd;
        for (long code : after)
            if (code != rest) odd.push_back(code);
        if (rest <= 0 || odd.size() != 2) return false;
        low = std::min(odd[0], odd[1]);
        high = std::max(odd[0], odd[1]);
        return low < rest && rest < high;
    };
    long low = 0, high = 0, rest = 0;
    const bool taken = WaitUntil([&] {
        after = VoltageCodes();
        return typedRows(low, high, rest);
    }, 30);
    std::string text;
    for (size_t head = 0; head < after.size(); ++head)
        text += std::to_string(before[head]) + "->" + std::to_string(after[head]) + " ";
    std::printf("voltage codes: %s\n", text.c_str());
    EXPECT_TRUE(taken) << text;
    CloseWindow(wizard);
    EXPECT_TRUE(WaitUntil([] { return OtherTopLevels().isEmpty(); }, 20));
}

}  // namespace
}  // namespace progtest
