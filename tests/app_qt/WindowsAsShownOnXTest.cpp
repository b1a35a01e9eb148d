// The settings windows as the program shows them, on the operator's screen (run-under-x.sh with
// openbox, ZORVIK_PROGRAM_SCREEN 1366x768 or 1600x1000), in both languages: every page of both
// wizards inside its wizard, and the waveform editor. Each window lies on the screen with its
// frame, every shown control of it lies inside what its window and page show (so it can be
// reached), and no text is cut. A shot of each goes to ZORVIK_SHOT_DIR.
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "boardlink/writeback/LanguageSwitch.h"
#include "settings/CInkConfigWnd.h"
#include "tests/app_qt/ProgramOnXFixture.h"
#include "tests/platform_qt/LayoutMeasure.h"
#include "waveform/CBottomFormView.h"
#include "waveform/CTopFormView.h"
#include "waveform/CWaveSetMain.h"

namespace {

using namespace appqt;
using namespace layout_measure;

struct Language {
    const char* name;
    bool english;
};
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

class WindowsAsShown : public ProgramOnXTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        const char* screen = std::getenv("ZORVIK_PROGRAM_SCREEN");
        if (screen == nullptr) GTEST_SKIP() << "runs on the operator's screen (run-under-x.sh)";
        screenName_ = std::string(screen).substr(0, std::string(screen).rfind('x'));
        ProgramOnXTest::SetUp();
    }

    void Shot(const std::string& name) {
        const char* folder = std::getenv("ZORVIK_SHOT_DIR");
        if (folder == nullptr || *folder == '\0') return;
        qt_test::Pump(200);
        QDir().mkpath(QString::fromUtf8(folder));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromStdString(std::string(folder) + "/" + name + "-" +
                                                              GetParam().name + "-" + screenName_ + ".png"),
                                       "PNG");
    }

    // The window of `top` on the screen, and every shown control of `dialog` (a page inside it,
    // or the window itself) inside the part of the screen its window and page show, its text whole.
    void ExpectShownWhole(const Dialog& top, const Dialog& dialog, const std::string& what) {
        SCOPED_TRACE(what);
        QWidget* window = host_->Shown().WindowOf(top);
        QWidget* page = host_->Shown().WindowOf(dialog);
        ASSERT_TRUE(window != nullptr && page != nullptr);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << "window " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        // What is seen of the page: its rectangle, cut by every window it lies in and the screen.
        QRect seen = screen;
        for (QWidget* w = page; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
            seen &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        int measured = 0;
        for (platform::ui::DialogControl* control : dialog.GetControls()) {
            QWidget* widget = host_->Shown().WidgetOf(control);
            if (widget == nullptr || !widget->isVisibleTo(window) || !control->IsWindowVisible()) continue;
            const QRect at(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            if (at.isEmpty()) continue;
            const std::string name = "control " + std::to_string(control->GetDlgCtrlID()) + " " +
                                     Describe(WidgetText(*widget));
            // Dialog units round to pixels: a pixel or two past the edge cuts nothing.
            EXPECT_TRUE(seen.adjusted(-2, -2, 2, 2).contains(at))
                << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " outside "
                << seen.x() << "," << seen.y() << " " << seen.width() << "x" << seen.height();
            const auto kind = control->GetKind();
            if (kind == platform::ui::ControlKind::ComboBox || kind == platform::ui::ControlKind::ListBox ||
                kind == platform::ui::ControlKind::ReportList)
                continue;  // their items scroll
            const QString text = WidgetText(*widget).replace(QStringLiteral("%d"), QStringLiteral("1"));
            EXPECT_EQ(CutText(*widget, text, TextArea(*widget)), "") << name;
            ++measured;
        }
        EXPECT_GT(measured, 0);
    }

    void EveryPageOfTheSetupWizard(WindowedProgram& program) {
        CConfigWnd* wizard = OpenSetupWizard(program);
        ASSERT_NE(wizard, nullptr);
        for (int page = 0; page < CConfigWnd::kPageCount; ++page) {
            Dialog* shown = ShowSetupPage(*wizard, page);
            ASSERT_NE(shown, nullptr) << page;
            qt_test::Pump(200);
            ExpectShownWhole(*wizard, *wizard, "setup wizard on page " + std::to_string(page));
            ExpectShownWhole(*wizard, *shown, "setup page " + std::to_string(page));
            Shot("wizard-setup-page" + std::to_string(page));
        }
        CloseWindowOf(*wizard);
    }

    void EveryPageOfTheCalibrationWizard(WindowedProgram& program) {
        CCalibrationMfcWnd* wizard = OpenCalibrationWizard(program);
        ASSERT_NE(wizard, nullptr);
        for (int page = 0; page < int(CCalibrationMfcWnd::kPageButtons.size()); ++page) {
            Dialog* shown = ShowCalibrationPage(*wizard, page);
            ASSERT_NE(shown, nullptr) << page;
            qt_test::Pump(200);
            ExpectShownWhole(*wizard, *wizard, "calibration wizard on page " + std::to_string(page));
            ExpectShownWhole(*wizard, *shown, "calibration page " + std::to_string(page));
            Shot("wizard-calibration-page" + std::to_string(page));
        }
        CloseWindowOf(*wizard);
    }

    // From the menu bar's waveform menu, as the operator opens it.
    void TheWaveformEditor(WindowedProgram& program) {
        QMenuBar* bar = program.MainFrameWidget() != nullptr ? program.MainFrameWidget()->findChild<QMenuBar*>() : nullptr;
        ASSERT_NE(bar, nullptr);
        const QString item = GetParam().english ? QStringLiteral("Wave edit") : QStringLiteral("波形调试");
        QAction* edit = nullptr;
        for (QAction* menu : bar->actions())
            if (menu->menu() != nullptr)
                for (QAction* action : menu->menu()->actions())
                    if (action->text() == item) edit = action;
        ASSERT_NE(edit, nullptr);
        edit->trigger();
        CWaveSetMain* editor = nullptr;
        ASSERT_TRUE(qt_test::PumpUntil([&] {
            editor = host_->Find<CWaveSetMain>();
            return editor != nullptr && Shown(*editor);
        }, 20000));
        qt_test::Pump(300);
        ExpectShownWhole(*editor, editor->Top(), "waveform editor's file row");
        // The curve area shows no placeholder text of its template.
        for (platform::ui::DialogControl* control : editor->Curve().GetControls())
            EXPECT_NE(control->GetWindowText(), u"Static") << control->GetDlgCtrlID();
        QWidget* curve = host_->Shown().WindowOf(editor->Curve());
        ASSERT_NE(curve, nullptr);
        const QRect top(host_->Shown().WindowOf(editor->Top())->mapToGlobal(QPoint(0, 0)),
                        host_->Shown().WindowOf(editor->Top())->size());
        EXPECT_FALSE(QRect(curve->mapToGlobal(QPoint(0, 0)), curve->size()).intersects(top)) << "the curve covers the row";
        Shot("wave-editor");
        CloseWindowOf(*editor);
    }

    std::string screenName_;
};

TEST_P(WindowsAsShown, EveryWizardPageAndTheWaveformEditorLieWholeOnTheScreen) {
    // The language the program starts in ("Language.ini") and the one the board holds agree, so
    // no restart is asked for.
    LanguageSwitch::WriteLanguageFile(GetParam().english ? LanguageSwitch::kEnglish : LanguageSwitch::kChinese);
    StartBoards(1, {{"language", GetParam().english ? 0 : 1}});
    RunProgram([&](WindowedProgram& program) {
        EveryPageOfTheSetupWizard(program);
        if (!HasFatalFailure()) EveryPageOfTheCalibrationWizard(program);
        if (!HasFatalFailure()) TheWaveformEditor(program);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowsAsShown, ::testing::Values(Language{"cn", false}, Language{"en", true}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// Nine boards of eight heads: the ink order page shows boxes for the 32 heads whose ink order the
// board memory stores and a line on the others, every one whole on the screen and none drawn on another.
class NineBoardInkPage : public WindowsAsShown {};

TEST_P(NineBoardInkPage, ShowsTheStoredHeadsWholeAndNoBoxOnAnother) {
    LanguageSwitch::WriteLanguageFile(GetParam().english ? LanguageSwitch::kEnglish : LanguageSwitch::kChinese);
    std::ofstream(Exe("printerdef.txt")) << "Sim_S1_72H_1G_Y_M_C_K";
    StartBoards(9, {{"language", GetParam().english ? 0 : 1}, {"m_printer_type", 0}});
    RunProgram([&](WindowedProgram& program) {
        CConfigWnd* wizard = OpenSetupWizard(program);
        ASSERT_NE(wizard, nullptr);
        auto* page = dynamic_cast<CInkConfigWnd*>(ShowSetupPage(*wizard, CConfigWnd::kInkOrderPage));
        ASSERT_NE(page, nullptr);
        qt_test::Pump(200);
        EXPECT_EQ(page->ChannelCount(), 128) << "boxes for 32 heads of four channels";
        ASSERT_NE(page->GetDlgItem(page->UnstoredHeadsNoteId()), nullptr);
        ExpectShownWhole(*wizard, *page, "ink order page of nine boards");
        std::vector<std::pair<QRect, int>> boxes;
        for (platform::ui::DialogControl* control : page->GetControls()) {
            const int id = control->GetDlgCtrlID();
            QWidget* widget = host_->Shown().WidgetOf(control);
            if (id < CInkConfigWnd::kRunTimeIdBase || widget == nullptr || !widget->isVisible()) continue;
            // Labels and the line stand beside or below the boxes: only boxes and the line count.
            if (control->GetKind() != platform::ui::ControlKind::ComboBox && id != page->UnstoredHeadsNoteId()) continue;
            QRect at(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            // The skin draws a box's field 3 pixels in from its window's edges, on the list colour.
            if (control->GetKind() == platform::ui::ControlKind::ComboBox) at.adjust(3, 3, -3, -3);
            boxes.emplace_back(at, id);
        }
        // 128 channel boxes and the line; a socket box for each of the first 32 heads the boards reported.
        EXPECT_GE(boxes.size(), 128u + 1u + 1u);
        EXPECT_LE(boxes.size(), 128u + 32u + 1u);
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b)
                EXPECT_FALSE(boxes[a].first.intersects(boxes[b].first))
                    << "control " << boxes[a].second << " lies on control " << boxes[b].second << ": "
                    << boxes[a].first.y() << "+" << boxes[a].first.height() << ", " << boxes[b].first.y() << "+"
                    << boxes[b].first.height();
        Shot("wizard-ink-order-nine-boards");
        CloseWindowOf(*wizard);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, NineBoardInkPage, ::testing::Values(Language{"cn", false}, Language{"en", true}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
