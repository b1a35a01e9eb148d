#pragma once
// The whole windowed program in process on an X display (xvfb-run, QT_QPA_PLATFORM=xcb; skipped
// elsewhere) with simulated boards, driven with QTest as an operator would: the wizards opened
// from the main window's buttons, their pages switched and the controls inside them used.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "app/WindowedProgram.h"
#include "boardlink/startup/StartupConfig.h"
#include "calibration/CCalibrationMfcWnd.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/ProcessExit.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/UiLoop.h"
#include "settings/CConfigWnd.h"
#include "tests/app/InMemoryBoardsFixture.h"

namespace appqt {

using platform::ui::Dialog;

inline const char* const kEepromMessage = "EEPROM设置";

// Passes every dialog on to the program's display host and keeps the live ones, so the test can
// reach the models behind the windows the clicks open.
class SeenDialogs : public platform::ui::DialogHost {
 public:
  explicit SeenDialogs(platform::qt::QtDialogHost& shown) : shown_(shown) {}
  void DialogCreated(Dialog& dialog) override {
    live_.push_back(&dialog);
    shown_.DialogCreated(dialog);
  }
  void DialogDestroyed(Dialog& dialog) override {
    shown_.DialogDestroyed(dialog);
    live_.erase(std::remove(live_.begin(), live_.end(), &dialog), live_.end());
  }
  template <class T>
  T* Find() const {
    for (Dialog* dialog : live_)
      if (auto* found = dynamic_cast<T*>(dialog)) return found;
    return nullptr;
  }
  platform::qt::QtDialogHost& Shown() { return shown_; }

 private:
  platform::qt::QtDialogHost& shown_;
  std::vector<Dialog*> live_;
};

class ProgramOnXTest : public InMemoryBoardsTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display (xvfb-run)";
    InMemoryBoardsTest::SetUp();
  }

  // Runs the program in Chinese (the boards' stored language: no restart question after the
  // read) until it ends. Once its window shows and the boards' settings are read, `script`
  // drives it from inside the program's loop; then the main window's close box and the close
  // question, answered Yes, end it with exit code 0.
  void RunProgram(const std::function<void(WindowedProgram&)>& script) {
    std::atomic<bool> stop{false};
    WindowedProgram* running = nullptr;
    platform::ScopedExitHook exitHook([&](int code) {
      if (!exitCode_) exitCode_ = code;
      if (running != nullptr) running->Loop().Quit();
    });
    // Message boxes: noted; answered Yes (or OK) when the test says so or once the script is
    // done (the close question), else dismissed.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      // An answer may run nested loops, where other windows are deleted.
      std::vector<QPointer<QMessageBox>> shown;
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget)) shown.emplace_back(box);
      for (const QPointer<QMessageBox>& guarded : shown) {
        QMessageBox* box = guarded.data();
        if (box == nullptr || !box->isVisible()) continue;
        boxes_.push_back(box->text().toStdString());
        std::cerr << "message box: " << boxes_.back() << "\n";
        QAbstractButton* yes = nullptr;
        for (QAbstractButton* button : box->buttons())
          if (box->buttonRole(button) == QMessageBox::YesRole || box->buttonRole(button) == QMessageBox::AcceptRole)
            yes = button;
        if ((driven_ || yesToBoxes_) && yes != nullptr) {
          if (driven_) ++closeYes_;
          yes->click();
        } else {
          box->reject();
        }
      }
    });
    answer.start(50);

    WindowedProgram::Options options;
    options.setupLinks = LinkSetup();
    options.settleWaits = false;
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
      script(program);
      yesToBoxes_ = false;
      driven_ = true;
      if (HasFatalFailure()) {
        program.Loop().Quit();
        return;
      }
      button->window()->close();
    };
    // A bound on the whole run (the script and the close), so a lost window ends the test rather
    // than hanging it; what is shown then tells which.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
      std::string shown;
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) shown += " \"" + widget->windowTitle().toStdString() + "\"";
      ADD_FAILURE() << "the program did not end in time; shown:" << shown;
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
    EXPECT_EQ(exitCode_, 0);
    EXPECT_TRUE(driven_);
  }

  // ---- the operator's hands
  static void Click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(qt_test::PumpUntil([&] { return widget->isVisible() && widget->isEnabled(); }, 20000));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  }
  QWidget* WidgetOf(const Dialog& dialog, int id) { return host_->Shown().WidgetOf(dialog.GetDlgItem(id)); }
  // The program drops input to a control it holds disabled (a page's buttons grey while a board
  // is busy with a write) even before the widget follows: wait for the control itself first.
  static bool WaitEnabled(const Dialog& dialog, int id) {
    return qt_test::PumpUntil([&] {
      const platform::ui::DialogControl* control = dialog.GetDlgItem(id);
      return control != nullptr && control->IsWindowVisible() && control->IsWindowEnabled();
    }, 120000);
  }
  void ClickControl(const Dialog& dialog, int id) {
    ASSERT_TRUE(WaitEnabled(dialog, id)) << id;
    Click(WidgetOf(dialog, id));
  }
  // Replaces an edit's text key by key, as typed.
  void TypeInto(const Dialog& dialog, int id, const QString& text) {
    ASSERT_TRUE(WaitEnabled(dialog, id)) << id;
    QWidget* widget = WidgetOf(dialog, id);
    ASSERT_NE(widget, nullptr) << id;
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (edit == nullptr) edit = widget->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(qt_test::PumpUntil([&] { return edit->isVisible() && edit->isEnabled(); }, 10000)) << id;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    qt_test::Pump(20);
  }
  bool Shown(const Dialog& dialog) {
    QWidget* window = host_->Shown().WindowOf(dialog);
    return window != nullptr && window->isVisible();
  }

  // ---- the wizards
  CConfigWnd* OpenSetupWizard(WindowedProgram& program) {
    Click(program.MainWindowWidget(u"config_btn"));
    CConfigWnd* wizard = nullptr;
    EXPECT_TRUE(qt_test::PumpUntil([&] {
      wizard = host_->Find<CConfigWnd>();
      return wizard != nullptr && Shown(*wizard);
    }, 20000));
    return wizard;
  }
  // The wizard's page button, clicked; the page is then current and its window shown.
  Dialog* ShowSetupPage(CConfigWnd& wizard, int page) {
    Click(WidgetOf(wizard, CConfigWnd::kPageButtons[size_t(page)]));
    if (!qt_test::PumpUntil([&] { return wizard.GetCurrentPage() == page; }, 10000)) return nullptr;
    Dialog* shown = wizard.GetPage(page);
    if (shown == nullptr || !qt_test::PumpUntil([&] { return Shown(*shown); })) return nullptr;
    return shown;
  }
  CCalibrationMfcWnd* OpenCalibrationWizard(WindowedProgram& program) {
    Click(program.MainWindowWidget(u"calibration_btn"));
    CCalibrationMfcWnd* wizard = nullptr;
    EXPECT_TRUE(qt_test::PumpUntil([&] {
      wizard = host_->Find<CCalibrationMfcWnd>();
      return wizard != nullptr && Shown(*wizard);
    }, 20000));
    return wizard;
  }
  Dialog* ShowCalibrationPage(CCalibrationMfcWnd& wizard, int page) {
    Click(WidgetOf(wizard, CCalibrationMfcWnd::kPageButtons[size_t(page)]));
    if (!qt_test::PumpUntil([&] {
          const int tab = wizard.GetTabOf(page);
          return tab >= 0 && wizard.TabSheet().GetCurPage() == tab;
        }, 10000))
      return nullptr;
    Dialog* shown = wizard.GetPage(page);
    if (shown == nullptr || !qt_test::PumpUntil([&] { return Shown(*shown); })) return nullptr;
    return shown;
  }
  void CloseWindowOf(const Dialog& dialog) {
    QWidget* window = host_->Shown().WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_TRUE(qt_test::PumpUntil([&] { return !window->isVisible(); }, 10000));
  }

  // ---- what the program and the boards hold
  // A setting as the program's own copy of the boards' settings holds it.
  static double Setting(WindowedProgram& program, const std::string& field) {
    CQuenlo& window = *program.Window();
    return window.Messages().GetCodec()->getParmentValue(window.Messages().GetMessage(kEepromMessage), field);
  }
  // A setting as board `board`'s EEPROM holds it, read through a codec of the test's own.
  double OnBoard(int board, const std::string& field) {
    if (!reader_) reader_ = LoadBoardDefinitions();
    _Message* image = reader_->create_msg_by_ShowName(kEepromMessage);
    std::vector<uint8_t> bytes(sizeof image->rawbuf);
    for (size_t a = 0; a < bytes.size(); ++a) bytes[a] = sims_[size_t(board)]->EepromByte(uint32_t(a));
    EXPECT_EQ(reader_->decode_msg(image, bytes.data(), bytes.size()), 0);
    return reader_->getParmentValue(image, field);
  }
  std::unique_ptr<SeenDialogs> host_;
  std::unique_ptr<Decode> reader_;
  std::vector<std::string> boxes_;
  bool yesToBoxes_ = false;
  bool driven_ = false;
  int closeYes_ = 0;  // Yes clicks once the script is done
  std::optional<int> exitCode_;
};

}  // namespace appqt
