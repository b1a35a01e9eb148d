/*
 * Checks what the Qt prompts show and what they answer: message boxes, file dialogs and the folder
 * browser. A prompt blocks its caller, so a test that shows one first sets a WhenShown watcher,
 * whose callback runs inside the prompt's modal loop, records what it sees and closes it. The
 * expectations come after the call has returned. The prompts are called directly on the GUI
 * thread, except in one test that asks from a worker through UiPrompts while the loop runs. The UI
 * language outlives a test, so tests that change it put it back.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "QtTestSupport.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/qt/ControlSkin.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/qt/SkinLook.h"
#include "platform/ui/ControlSkinFlag.h"

namespace {

using namespace platform::ui;
using namespace std::string_literals;
using platform::qt::QtPrompts;
using platform::qt::QtUiLoop;
using qt_test::WhenShown;

// The GUI thread's UI language for the life of a scope.
class LanguageScope {
 public:
  // The old language is read in the initializer, before the body sets the new one; the other way
  // round the destructor would restore the wrong value.
  explicit LanguageScope(uint16_t language) : previous_(platform::GetThreadUILanguage()) {
    platform::SetThreadUILanguage(language);
  }
  // Runs also when a failed ASSERT leaves the test early, so the language does not leak into the
  // next test. The scope must end on the thread that opened it.
  ~LanguageScope() { platform::SetThreadUILanguage(previous_); }

 private:
  uint16_t previous_;
};

// Compares the whole text, mnemonic mark included, so Yes has to be asked for as "&Yes". Gives
// null when no button matches or the match is not a push button.
QPushButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) return qobject_cast<QPushButton*>(button);
  }
  return nullptr;
}

TEST(QtPrompts, AWorkersMessageBoxShowsOnTheGuiThreadAndItsAnswerReturns) {
  LanguageScope chinese(2052);
  QtUiLoop loop;
  QtPrompts backend;
  UiPrompts prompts(loop, backend);
  // The test body runs on the GUI thread, so its own id is the one the callback is compared with.
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id shownOn;
  QString caption, text;
  WhenShown<QMessageBox> answer([&](QMessageBox& box) {
    shownOn = std::this_thread::get_id();
    caption = box.windowTitle();
    text = box.text();
    ASSERT_NE(ButtonWithText(box, QStringLiteral("否(&N)")), nullptr);
    ButtonWithText(box, QStringLiteral("是(&Y)"))->click();
  });
  std::atomic<int> result{0};
  std::thread worker([&] {
    // The worker waits here until the callback has clicked. Quit comes only after the answer,
    // since quitting drops requests that still wait.
    result = prompts.MessageBox(u"继续打印?", u"Zorvik", MB_YESNO | MB_ICONQUESTION);
    loop.Quit();
  });
  loop.Run();
  worker.join();
  EXPECT_TRUE(answer.Seen());
  EXPECT_EQ(shownOn, gui);
  EXPECT_EQ(result, IDYES);
  EXPECT_EQ(caption, QStringLiteral("Zorvik"));
  EXPECT_EQ(text, QStringLiteral("继续打印?"));
}

TEST(QtPrompts, ClosingABoxGivesItsDismissAnswer) {
  struct Case {
    uint32_t flags;
    int answer;
  };
  // A box with Cancel answers IDCANCEL, Yes and No alone answer IDNO, and a lone OK still answers
  // IDOK.
  for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDCANCEL}, Case{MB_YESNO, IDNO}, Case{MB_YESNOCANCEL, IDCANCEL}}) {
    QtPrompts backend;
    // close() ends the box without a click on any button, as closing its window does.
    WhenShown<QMessageBox> dismiss([](QMessageBox& box) { box.close(); });
    EXPECT_EQ(backend.ShowMessageBox({u"Text", u"Caption", c.flags, 0}), c.answer) << c.flags;
  }
}

TEST(QtPrompts, ChineseMessageBoxIsSkinnedWithASpacedOk) {
  LanguageScope chinese(2052);
  QtPrompts backend;
  QRgb ground = 0, face = 0;
  int buttonHeight = 0, inkWidth = 0;
  platform::qt::SkinProc boxProc{}, buttonProc{};
  QString buttonText;
  WhenShown<QMessageBox> look([&](QMessageBox& box) {
    // The button is found by its plain text: the space between the two characters exists only in
    // the drawing, and text() stays unspaced.
    QPushButton* ok = ButtonWithText(box, QStringLiteral("确定"));
    ASSERT_NE(ok, nullptr);
    boxProc = platform::qt::AppliedSkinProc(box);
    buttonProc = platform::qt::AppliedSkinProc(*ok);
    buttonText = ok->text();
    buttonHeight = ok->height();
    // Everything is measured inside the callback while the box is on screen. Rgb drops the alpha
    // byte, so the colours compare as six hex digits.
    ground = qt_test::Rgb(qt_test::Grab(box), 2, 2);
    const QImage image = qt_test::Grab(*ok);
    face = qt_test::Rgb(image, 3, 3);
    // The area is drawn in by 3 pixels on each side to keep the button's border from counting as
    // ink, with the face colour as the ground.
    const auto [left, right] = qt_test::InkColumns(image, image.rect().adjusted(3, 3, -3, -3), 0xE1E1E1);
    // Both columns belong to the ink, hence the + 1: columns 10 to 35 are 26 wide. A left of -1
    // means no ink at all and gives 0.
    inkWidth = left < 0 ? 0 : right - left + 1;
    ok->click();
  });
  EXPECT_EQ(backend.ShowMessageBox({u"打印完成", u"Zorvik", MB_OK | MB_ICONINFORMATION, 0}), IDOK);
  EXPECT_EQ(boxProc, platform::qt::SkinProc::Dialog);
  EXPECT_EQ(ground, 0xF7F5F6u);
  EXPECT_EQ(buttonProc, platform::qt::SkinProc::PushButton);
  EXPECT_EQ(buttonText, QStringLiteral("确定"));
  EXPECT_EQ(buttonHeight, 24);
  EXPECT_EQ(face, 0xE1E1E1u);
  // The ink spans the spaced caption, not the plain one.
  const QFontMetrics metrics(platform::qt::skin::SkinFont());
  const int spaced = metrics.boundingRect(QStringLiteral("确 定")).width();
  const int plain = metrics.boundingRect(QStringLiteral("确定")).width();
  // The check below allows 2 pixels either way, so the two widths must differ by more than that to
  // be told apart. With 24 plain and 28 spaced, plain ink would be 4 off and fail.
  ASSERT_GT(spaced, plain + 2);
  EXPECT_NEAR(inkWidth, spaced, 2);
}

TEST(QtPrompts, EnglishBoxesSayOkAndCancel) {
  LanguageScope english(1033);
  QtPrompts backend;
  QStringList texts;
  WhenShown<QMessageBox> look([&](QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) texts << button->text();
    ButtonWithText(box, QStringLiteral("OK"))->click();
  });
  EXPECT_EQ(backend.ShowMessageBox({u"Save?", u"Zorvik", MB_OKCANCEL, 0}), IDOK);
  // Sorting makes the comparison independent of the order in which the box lists its buttons.
  texts.sort();
  EXPECT_EQ(texts, QStringList({QStringLiteral("Cancel"), QStringLiteral("OK")}));
}

// The buttons speak the program's language (the one its windows and texts were built in), also
// when the thread's own language has since been set to another (the next start's); before the
// start sets one, the thread's.
TEST(QtPrompts, ButtonsFollowTheProgramsLanguageOverTheThreads) {
  struct Case {
    uint16_t program, thread;
    const char* yes;
  };
  // LanguageScope covers only the thread's language, so the program's is saved here and put back
  // after the loop.
  const uint16_t before = platform::GetProgramUILanguage();
  // In the first two cases the languages disagree and the program's wins. A program language of 0
  // means none is set, and the thread's decides.
  for (const Case& c : {Case{1033, 2052, "&Yes"}, Case{2052, 1033, "是(&Y)"}, Case{0, 1033, "&Yes"}, Case{0, 2052, "是(&Y)"}}) {
    platform::SetProgramUILanguage(c.program);
    LanguageScope thread(c.thread);
    QtPrompts backend;
    QStringList texts;
    WhenShown<QMessageBox> look([&](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) texts << button->text();
      box.close();
    });
    // The answer does not matter here; the call is made for the button texts the callback
    // collects.
    backend.ShowMessageBox({u"Exit?", u"Zorvik", MB_YESNO, 0});
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.yes))) << c.program << " " << c.thread << ": "
                                                          << texts.join(QStringLiteral(" | ")).toStdString();
  }
  platform::SetProgramUILanguage(before);
}

TEST(QtPrompts, FileDialogFiltersComeFromDescriptionAndPatternPairs) {
  struct Case {
    std::u16string pairs;
    QString filter;
  };
  // Pairs are joined by two semicolons, and a semicolon inside a pattern becomes a space:
  // *.bmp;*.png gives (*.bmp *.png). The Tables case leaves out the closing null, and an empty
  // list gives an empty filter.
  const Case cases[] = {
      {u"PRN files\0*.prn\0All files\0*.*\0"s, QStringLiteral("PRN files (*.prn);;All files (*.*)")},
      {u"Pictures\0*.bmp;*.png\0"s, QStringLiteral("Pictures (*.bmp *.png)")},
      {u"Tables\0*.csv"s, QStringLiteral("Tables (*.csv)")},
      {u"", QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::qt::FileDialogFilter(c.pairs), c.filter);
}

TEST(QtPrompts, FileDialogKeepsThePlainLookAndGivesTheChosenFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("job.prn"));
  // The file must exist before the dialog opens, as an open dialog accepts only files it can find.
  std::ofstream(file.toStdString()) << "x";
  QtPrompts backend;
  // This and proc start at the opposite of what is expected, so a callback that never ran cannot
  // pass for a good result.
  bool suppressedMeanwhile = false;
  platform::qt::SkinProc proc = platform::qt::SkinProc::Dialog;
  QStringList filters;
  WhenShown<QFileDialog> choose([&](QFileDialog& dialog) {
    suppressedMeanwhile = g_skinSuppressed.load();
    proc = platform::qt::AppliedSkinProc(dialog);
    filters = dialog.nameFilters();
    dialog.selectFile(file);
    // accept is not public in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  FilePromptRequest request{FilePromptRequest::Kind::Open, u"", folder.path().toStdU16String(),
                            u"PRN files\0*.prn\0"s, nullptr, 1040, false, false};
  const auto chosen = backend.AskForFile(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QString::fromStdU16String(*chosen), file);
  EXPECT_TRUE(suppressedMeanwhile);
  // The suppression must end with the dialog, or windows made later would lose their skin too.
  EXPECT_FALSE(g_skinSuppressed.load());
  EXPECT_EQ(proc, platform::qt::SkinProc::None);
  EXPECT_EQ(filters, QStringList({QStringLiteral("PRN files (*.prn)")}));
}

TEST(QtPrompts, CancelledFolderBrowserGivesNothing) {
  QtPrompts backend;
  QString title;
  // The folder browser is a QFileDialog as well, so the same watcher finds it; reject() stands for
  // Cancel and must come back as no value.
  WhenShown<QFileDialog> cancel([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    dialog.reject();
  });
  EXPECT_FALSE(backend.AskForFolder({u"Choose the backup folder", u"/tmp", 0}).has_value());
  EXPECT_EQ(title, QStringLiteral("Choose the backup folder"));
}

}  // namespace
