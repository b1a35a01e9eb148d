// The program's file dialogs as an operator meets them: the display backend's loop makes the Qt
// file dialog the default, a worker's request shows it on the GUI thread, and keys typed into it
// decide the answer.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "QtTestSupport.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Prompts.h"

namespace {

using namespace std::string_literals;
using platform::qt::QtUiLoop;
using qt_test::WhenShown;

// Looks the field up by the object name it has inside Qt's own widget dialog. The result is null
// when the dialog has no such child, so callers test it before use.
QLineEdit* NameField(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Types over the file name field's text, then presses Enter.
void TypeAndEnter(QFileDialog& dialog, const QString& text) {
  QLineEdit* field = NameField(dialog);
  ASSERT_NE(field, nullptr);
  // The dialog follows typing only in a field that has the focus, as a person's would.
  dialog.activateWindow();
  field->setFocus();
  ASSERT_TRUE(qt_test::PumpUntil([&] { return field->hasFocus(); }, 3000));
  // Ctrl+A selects the name the dialog opened with, so the typed keys replace it. Without it the
  // new text would be joined to the suggested name.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
  // The dialog enables its accept button once it has looked at the typed name.
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPushButton* accept = nullptr;
  for (QAbstractButton* b : buttons->buttons())
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = qobject_cast<QPushButton*>(b);
  ASSERT_NE(accept, nullptr);
  // The wait ends early once the button is enabled. Its result is not checked, so after two
  // seconds Return is sent whatever the button's state.
  qt_test::PumpUntil([&] { return accept->isEnabled(); }, 2000);
  QTest::keyClick(field, Qt::Key_Return);
}

// Runs ask on a worker while the loop shows what it asks for; returns when it has answered.
void AskFromWorker(QtUiLoop& loop, const std::function<void()>& ask) {
  std::thread worker([&] {
    // ask blocks the worker until the GUI thread has answered. Quit must follow it, because
    // quitting first would end Run before the dialog had been dealt with.
    ask();
    loop.Quit();
  });
  loop.Run();
  // Joining after Run makes what ask wrote through its captures ready to read when this function
  // returns.
  worker.join();
}

// The stream is a temporary, so the one-byte file is written and closed by the end of the
// statement, before a dialog lists the folder.
void Touch(const QString& path) { std::ofstream(path.toStdString()) << "x"; }

TEST(QtFileDialogs, SaveDialogStartsInTheFolderWithTheNameAndTakesATypedName) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QtUiLoop loop;
  bool nonNative = false;
  QString startDir, startName;
  QStringList filters;
  // The watcher has to exist before the loop runs: its timer fires inside the dialog's modal loop,
  // and the callback reads the opening state before typing changes it.
  WhenShown<QFileDialog> type([&](QFileDialog& dialog) {
    nonNative = dialog.testOption(QFileDialog::DontUseNativeDialog);
    startDir = dialog.directory().absolutePath();
    startName = NameField(dialog) != nullptr ? NameField(dialog)->text() : QString();
    filters = dialog.nameFilters();
    TypeAndEnter(dialog, QStringLiteral("week.csv"));
  });
  WString path = u"history.csv";
  AskFromWorker(loop, [&] {
    // The s suffix keeps the embedded nulls that part description from pattern; a plain literal
    // converted to a string would end at the first one.
    ShowSaveFileDialog(path, folder.path().toStdU16String(), u"CSV files(*.csv)\0*.csv\0"s);
  });
  ASSERT_TRUE(type.Seen()) << "the display backend's loop installs the Qt dialog by itself";
  EXPECT_TRUE(nonNative);
  EXPECT_EQ(startDir, QDir(folder.path()).absolutePath());
  EXPECT_EQ(startName, QStringLiteral("history.csv"));
  // The description already shows a pattern of its own, and the real one is still appended in
  // brackets, hence the doubled (*.csv).
  EXPECT_EQ(filters, QStringList({QStringLiteral("CSV files(*.csv) (*.csv)")}));
  // path works both ways: it brings in the suggested name and takes back the full path of the
  // choice.
  EXPECT_EQ(QString::fromStdU16String(path), folder.filePath(QStringLiteral("week.csv")));
}

TEST(QtFileDialogs, SavingOverAFileAsksFirst) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Touch(folder.filePath(QStringLiteral("params.bin")));
  // Yes must give the existing file's path; No followed by Cancel must give an empty one.
  for (const bool replace : {true, false}) {
    SCOPED_TRACE(replace);
    QtUiLoop loop;
    QString question;
    // The question comes while the file dialog waits; No leaves the dialog open for Cancel.
    WhenShown<QFileDialog> type([&](QFileDialog& dialog) {
      // This inner watcher must be set before Return is typed, since the question runs its own
      // modal loop inside that key press and TypeAndEnter does not return until it is answered.
      WhenShown<QMessageBox> answer([&](QMessageBox& box) {
        question = box.text();
        QAbstractButton* button = box.button(replace ? QMessageBox::Yes : QMessageBox::No);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
      });
      TypeAndEnter(dialog, QStringLiteral("params.bin"));
      EXPECT_TRUE(answer.Seen());
      // After Yes the dialog has closed. After No it is still open and must be cancelled here, or
      // the worker would go on waiting for its answer.
      if (dialog.isVisible()) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
      }
    });
    WString path;
    AskFromWorker(loop, [&] { ShowSaveFileDialog(path, folder.path().toStdU16String(), u"bin\0*.bin\0"s); });
    EXPECT_TRUE(question.contains(QStringLiteral("params.bin")));
    EXPECT_EQ(QString::fromStdU16String(path), replace ? folder.filePath(QStringLiteral("params.bin")) : QString());
  }
}

TEST(QtFileDialogs, CancelGivesNothingAndEmptiesThePath) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QtUiLoop loop;
  WhenShown<QFileDialog> cancel([&](QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  // Both path and chosen start with a value, so the checks below prove that cancelling cleared
  // them rather than left them untouched.
  WString path = u"old.cin";
  std::optional<WString> chosen = u"x";
  AskFromWorker(loop, [&] { chosen = ShowOpenFileDialog(path, folder.path().toStdU16String(), u"cin\0*.cin\0"s); });
  EXPECT_TRUE(cancel.Seen());
  EXPECT_FALSE(chosen.has_value());
  EXPECT_TRUE(path.empty());
}

TEST(QtFileDialogs, SeveralOpenedFilesComeAsTheirFolderAndNames) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Touch(folder.filePath(QStringLiteral("a.prn")));
  Touch(folder.filePath(QStringLiteral("b.prn")));
  QtUiLoop loop;
  platform::qt::QtPrompts backend;
  platform::ui::UiPrompts prompts(loop, backend);
  WhenShown<QFileDialog> type([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    // Quoted names with a space between them are how Qt's name field takes more than one file.
    TypeAndEnter(dialog, QStringLiteral("\"a.prn\" \"b.prn\""));
  });
  std::optional<WString> chosen;
  // The closing true asks for several files, which the callback sees as the ExistingFiles mode.
  const FilePromptRequest request{FilePromptRequest::Kind::Open, u"", folder.path().toStdU16String(),
                                  u"PRN\0*.prn\0"s, nullptr, 10240, false, true};
  AskFromWorker(loop, [&] { chosen = prompts.AskForFile(request); });
  ASSERT_TRUE(chosen.has_value());
  // The answer is the folder, a null, a.prn, a null, then b.prn, with no null at the end. The
  // comparison covers the whole length, so a missing or extra separator fails.
  EXPECT_EQ(*chosen, QDir(folder.path()).absolutePath().toStdU16String() + u"\0a.prn\0b.prn"s);
}

TEST(QtFileDialogs, ASaveChoiceLongerThanTheNameFieldIsRefused) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QtUiLoop loop;
  // 130 letters and the four of .csv make 134 characters, past the limit of 128 even before the
  // folder is added.
  const QString name = QString(130, QLatin1Char('n')) + QStringLiteral(".csv");
  WhenShown<QFileDialog> type([&](QFileDialog& dialog) { TypeAndEnter(dialog, name); });
  WString path = u"start.csv";
  // The dialog itself takes the name; the refusal comes afterwards and looks to the caller like a
  // cancel, with an empty path.
  AskFromWorker(loop, [&] { ShowSaveFileDialog(path, folder.path().toStdU16String(), u"CSV\0*.csv\0"s); });
  EXPECT_TRUE(type.Seen());
  EXPECT_TRUE(path.empty()) << "a path past 128 characters does not fit the caller's field";
}

TEST(QtFileDialogs, WithoutALoopNoDialogShowsAndTheAnswerIsCancel) {
  { QtUiLoop gone; }
  WString path = u"x.bin";
  EXPECT_FALSE(ShowOpenFileDialog(path, u"", u"bin\0*.bin\0"s).has_value());
  EXPECT_TRUE(path.empty());
}

}  // namespace
