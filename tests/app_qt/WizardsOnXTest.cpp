// The whole windowed program in process on an X display (xvfb-run, QT_QPA_PLATFORM=xcb; skipped
// elsewhere) with simulated boards: the operator's clicks open the setup wizard from "config_btn",
// switch its pages, drive the device pages, open the calibration wizard from "calibration_btn",
// switch its pages, and close the program through its close question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "app/WindowedProgram.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/startup/StartupConfig.h"
#include "calibration/CCalibrationMfcWnd.h"
#include "calibration/CCleanConfigWnd.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "platform/os/ProcessExit.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/UiLoop.h"
#include "settings/CConfigWnd.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

using platform::ui::Dialog;

// Passes every dialog on to the program's display host and keeps the live ones, so the test can
// reach the models behind the windows the clicks open.
class SeenDialogs : public platform::ui::DialogHost {
public:
    explicit SeenDialogs(platform::qt::QtDialogHost& shown) : shown_(shown) {}
    void DialogCreated(Dialog& dialog) override
    {
        live_.push_back(&dialog);
        shown_.DialogCreated(dialog);
    }
    void DialogDestroyed(Dialog& dialog) override
    {
        shown_.DialogDestroyed(dialog);
        live_.erase(std::remove(live_.begin(), live_.end(), &dialog), live_.end());
    }
    template <class T>
    T* Find() const
    {
        for (Dialog* dialog : live_)
            if (auto* found = dynamic_cast<T*>(dialog)) return found;
        return nullptr;
    }
    platform::qt::QtDialogHost& Shown() { return shown_; }

private:
    platform::qt::QtDialogHost& shown_;
    std::vector<Dialog*> live_;
};

class WizardsOnX : public ProgramFolderTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display (xvfb-run)";
        ProgramFolderTest::SetUp();
        char tmpl[] = "/tmp/zorvik-appqt-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        runtime_ = tmpl;
        // Chinese, as the boards' settings say: no language switch question after the read.
        ::setenv("ZORVIK_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override
    {
        if (runtime_.empty()) return;
        for (auto& sim : sims_) sim->Stop();
        sims_.clear();
        ports_.clear();
        codecs_.clear();
        ::unsetenv("ZORVIK_RUNTIME_DIR");
        platform::RemoveTree(runtime_);
        g_englishMode = false;
        ProgramFolderTest::TearDown();
    }

    void StartBoards(int n)
    {
        std::ofstream(Exe("board.txt")) << n;
        for (int i = 0; i < n; ++i) {
            codecs_.push_back(LoadBoardDefinitions());
            ports_.push_back(net_.Attach("mem0"));
            BoardSimConfig config;
            config.boardByte = uint8_t(i);
            config.statusInterval = 0.01;
            sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *codecs_.back(), config));
            sims_.back()->Start();
        }
    }

    WindowedProgram::Options ProgramOptions()
    {
        WindowedProgram::Options options;
        options.setupLinks = [this](BoardLinkSet& links) {
            links.SetPortFactory(net_.Factory());
            links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
            links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
        };
        options.settleWaits = false;
        return options;
    }

    static void Click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return widget->isVisible() && widget->isEnabled(); }, 20000));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }

    // The wizard's page button, clicked; the page is then current and its window shown.
    void ShowSetupPage(CConfigWnd& wizard, int page)
    {
        Click(host_->Shown().WidgetOf(wizard.GetDlgItem(CConfigWnd::kPageButtons[size_t(page)])));
        ASSERT_TRUE(qt_test::PumpUntil([&] { return wizard.GetCurrentPage() == page; }, 10000)) << page;
        Dialog* shown = wizard.GetPage(page);
        ASSERT_NE(shown, nullptr) << page;
        ASSERT_TRUE(qt_test::PumpUntil([&] {
            QWidget* window = host_->Shown().WindowOf(*shown);
            return window != nullptr && window->isVisible();
        })) << page;
    }

    // Drives the first control of the page the operator can use - a check box clicked, else a
    // list chosen from the keyboard - and its model follows.
    void DriveOneControl(Dialog& page)
    {
        for (platform::ui::DialogControl* control : page.GetControls()) {
            auto* box = qobject_cast<QCheckBox*>(host_->Shown().WidgetOf(control));
            if (box == nullptr || !box->isVisible() || !box->isEnabled()) continue;
            const int id = control->GetDlgCtrlID();
            const int before = page.IsDlgButtonChecked(id);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
            EXPECT_TRUE(qt_test::PumpUntil([&] { return page.IsDlgButtonChecked(id) != before; }, 2000)) << id;
            return;
        }
        for (platform::ui::DialogControl* control : page.GetControls()) {
            auto* model = dynamic_cast<platform::ui::ComboBoxControl*>(control);
            auto* combo = qobject_cast<QComboBox*>(host_->Shown().WidgetOf(control));
            if (model == nullptr || combo == nullptr || !combo->isVisible() || !combo->isEnabled() ||
                model->GetCount() < 2)
                continue;
            const int before = model->GetCurSel();
            QTest::keyClick(combo, before + 1 < model->GetCount() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(qt_test::PumpUntil([&] { return model->GetCurSel() != before; }, 2000))
                << control->GetDlgCtrlID();
            return;
        }
        ADD_FAILURE() << "no usable check box or list";
    }

    void DriveSetupWizard(WindowedProgram& program)
    {
        Click(program.MainWindowWidget(u"config_btn"));
        if (HasFatalFailure()) return;
        CConfigWnd* wizard = nullptr;
        ASSERT_TRUE(qt_test::PumpUntil([&] {
            wizard = host_->Find<CConfigWnd>();
            QWidget* window = wizard != nullptr ? host_->Shown().WindowOf(*wizard) : nullptr;
            return window != nullptr && window->isVisible();
        }, 20000));
        QWidget* window = host_->Shown().WindowOf(*wizard);

        // Its page buttons, then a tab back to a page already made.
        for (int page : {int(CConfigWnd::kOtherPage), int(CConfigWnd::kSensorPage)}) {
            ShowSetupPage(*wizard, page);
            if (HasFatalFailure()) return;
            EXPECT_EQ(wizard->GetTitleText(), wizard->PageTitle(page));
        }
        QWidget* tabs = host_->Shown().WidgetOf(wizard->GetDlgItem(CConfigWnd::IDC_TABS));
        ASSERT_NE(tabs, nullptr);
        auto* bar = tabs->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        const int tab = wizard->GetTabOf(CConfigWnd::kOtherPage);
        ASSERT_GE(tab, 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_TRUE(qt_test::PumpUntil([&] { return wizard->GetCurrentPage() == CConfigWnd::kOtherPage; }));
        EXPECT_TRUE(qt_test::PumpUntil([&] { return host_->Shown().WindowOf(*wizard->GetPage(CConfigWnd::kOtherPage))->isVisible(); }));
        EXPECT_FALSE(host_->Shown().WindowOf(*wizard->GetPage(CConfigWnd::kSensorPage))->isVisible());

        // The device pages: media, I/O test, moisturising; one control driven on each.
        for (int page : {int(CConfigWnd::kMaterialPage), int(CConfigWnd::kIoTestPage), int(CConfigWnd::kMoisturePage)}) {
            ShowSetupPage(*wizard, page);
            if (HasFatalFailure()) return;
            SCOPED_TRACE(page);
            DriveOneControl(*wizard->GetPage(page));
        }
        // The cleaning procedure editor: its lists show.
        ShowSetupPage(*wizard, CConfigWnd::kCleanPage);
        if (HasFatalFailure()) return;
        Dialog& cleaning = *wizard->GetPage(CConfigWnd::kCleanPage);
        for (int list : {int(CCleanConfigWnd::IDC_PROCEDURES), int(CCleanConfigWnd::IDC_STEPS)}) {
            QWidget* shown = host_->Shown().WidgetOf(cleaning.GetDlgItem(list));
            EXPECT_TRUE(shown != nullptr && shown->isVisible()) << list;
        }

        window->close();
        EXPECT_TRUE(qt_test::PumpUntil([&] { return !window->isVisible(); }, 10000));
    }

    void DriveCalibrationWizard(WindowedProgram& program)
    {
        Click(program.MainWindowWidget(u"calibration_btn"));
        if (HasFatalFailure()) return;
        CCalibrationMfcWnd* wizard = nullptr;
        ASSERT_TRUE(qt_test::PumpUntil([&] {
            wizard = host_->Find<CCalibrationMfcWnd>();
            QWidget* window = wizard != nullptr ? host_->Shown().WindowOf(*wizard) : nullptr;
            return window != nullptr && window->isVisible();
        }, 20000));
        QWidget* window = host_->Shown().WindowOf(*wizard);
        // Step, mechanical, horizontal and colour pages through their buttons.
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            Click(host_->Shown().WidgetOf(wizard->GetDlgItem(CCalibrationMfcWnd::kPageButtons[size_t(page)])));
            if (HasFatalFailure()) return;
            ASSERT_TRUE(qt_test::PumpUntil([&] {
                const int tab = wizard->GetTabOf(page);
                return tab >= 0 && wizard->TabSheet().GetCurPage() == tab;
            }, 10000));
            Dialog* shown = wizard->GetPage(page);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(qt_test::PumpUntil([&] {
                QWidget* w = host_->Shown().WindowOf(*shown);
                return w != nullptr && w->isVisible();
            }));
        }
        window->close();
        EXPECT_TRUE(qt_test::PumpUntil([&] { return !window->isVisible(); }, 10000));
    }

    std::string runtime_;
    MemoryNetwork net_;
    std::vector<std::unique_ptr<Decode>> codecs_;
    std::vector<std::unique_ptr<MemoryPort>> ports_;
    std::vector<std::unique_ptr<BoardSim>> sims_;
    std::unique_ptr<SeenDialogs> host_;
};

// The board count: the smallest machine and one with several boards.
TEST_P(WizardsOnX, BothWizardsOpenFromTheRunningProgramAndItClosesOnYes)
{
    StartBoards(GetParam());
    std::atomic<bool> stop{false};
    std::optional<int> exitCode;
    std::vector<std::string> boxes;
    bool driven = false;
    int yesClicks = 0;
    WindowedProgram* running = nullptr;
    platform::ScopedExitHook exitHook([&](int code) {
        if (!exitCode) exitCode = code;
        if (running != nullptr) running->Loop().Quit();
    });
    // Message boxes: noted; the close question answered Yes once the script is done, others closed.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            boxes.push_back(box->text().toStdString());
            std::cerr << "message box: " << boxes.back() << "\n";
            QAbstractButton* yes = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::YesRole || box->buttonRole(button) == QMessageBox::AcceptRole)
                    yes = button;
            if (driven && yes != nullptr) {
                ++yesClicks;
                yes->click();
            } else {
                box->reject();
            }
        }
    });
    answer.start(50);

    WindowedProgram::Options options = ProgramOptions();
    options.mainWindowShown = [&](WindowedProgram& program) {
        auto* shown = dynamic_cast<platform::qt::QtDialogHost*>(platform::ui::GetDialogHost());
        if (shown == nullptr) {
            ADD_FAILURE() << "no display host";
            program.Loop().Quit();
            return;
        }
        host_ = std::make_unique<SeenDialogs>(*shown);
        platform::ui::SetDialogHost(host_.get());
        // As the operator would: the window on the screen and the boards' settings read.
        QWidget* button = program.MainWindowWidget(u"config_btn");
        StartupConfig& config = program.Window()->Config();
        const bool settled = button != nullptr && QTest::qWaitForWindowExposed(button->window(), 20000) &&
                             qt_test::PumpUntil([&] {
                                 return !config.IsConfigurationReading() && !config.IsStartupCheckRunning();
                             }, 60000);
        if (!settled) {
            ADD_FAILURE() << "the main window did not settle";
            program.Loop().Quit();
            return;
        }
        DriveSetupWizard(program);
        if (!HasFatalFailure()) DriveCalibrationWizard(program);
        driven = true;
        if (HasFatalFailure()) {
            program.Loop().Quit();
            return;
        }
        // The main window's close box: the close question, then the process ends.
        QWidget* anyControl = program.MainWindowWidget(u"config_btn");
        ASSERT_NE(anyControl, nullptr);
        anyControl->window()->close();
    };
    // A bound on the whole run, so a lost window ends the test rather than hanging it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the program did not end in time";
        if (running != nullptr) running->Loop().Quit();
    });
    bound.start(300000);
    {
        WindowedProgram program(stop, std::move(options));
        running = &program;
        std::string error;
        ASSERT_TRUE(program.HasDisplay(error)) << error;
        EXPECT_EQ(program.Run(), 0);
        running = nullptr;
    }
    answer.stop();
    bound.stop();
    if (platform::ui::GetDialogHost() == host_.get()) platform::ui::SetDialogHost(nullptr);
    host_.reset();
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(driven);
    EXPECT_EQ(yesClicks, 1) << "the close question is asked once";
}

INSTANTIATE_TEST_SUITE_P(Boards, WizardsOnX, ::testing::Values(1, 3));

}  // namespace
