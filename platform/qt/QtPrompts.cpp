/*
 * Turns each prompt request into a Qt dialog on the stack, blocks in exec until it closes, and
 * converts the outcome back to the caller's terms. Message boxes map flag bits to buttons and the
 * clicked button to its answer code. The file and folder dialogs return paths, or nothing when
 * cancelled.
 */
#include "platform/qt/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <vector>

#include "platform/os/ThreadLanguage.h"
#include "platform/ui/ControlSkinFlag.h"

namespace platform::qt {
namespace {

using namespace platform::ui;

// The length is passed along, so zero characters inside the text do not cut it short.
QString ToQt(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQt(const QString& text) { return text.toStdU16String(); }

// A box's buttons speak the language its text is in: the program's, once the start set it.
bool English() {
  const uint16_t program = platform::GetProgramUILanguage();
  // A program language of zero counts as not set, and only then does the thread's language decide.
  return (program != 0 ? program : platform::GetThreadUILanguage()) == 1033;
}

// Holds g_skinSuppressed for the life of a plain-looking dialog and gives back the earlier value.
class PlainLook {
 public:
  // exchange sets the flag and fetches the earlier value in one step. Nested holders work too: the
  // inner one finds true and puts true back.
  PlainLook() : previous_(g_skinSuppressed.exchange(true)) {}
  ~PlainLook() { g_skinSuppressed = previous_; }
  PlainLook(const PlainLook&) = delete;
  PlainLook& operator=(const PlainLook&) = delete;

 private:
  bool previous_;
};

struct BoxButton {
  int answer;
  const char16_t* english;
  const char16_t* chinese;
  QMessageBox::ButtonRole role;
};

// The order matters: ShowMessageBox makes the first button the default one. A button set not
// listed here gets a single OK.
std::vector<BoxButton> ButtonsOf(uint32_t flags) {
  const BoxButton ok{IDOK, u"OK", u"确定", QMessageBox::AcceptRole};
  const BoxButton cancel{IDCANCEL, u"Cancel", u"取消", QMessageBox::RejectRole};
  const BoxButton yes{IDYES, u"&Yes", u"是(&Y)", QMessageBox::YesRole};
  const BoxButton no{IDNO, u"&No", u"否(&N)", QMessageBox::NoRole};
  switch (flags & kButtonMask) {
    case MB_OKCANCEL:
      return {ok, cancel};
    case MB_YESNOCANCEL:
      return {yes, no, cancel};
    case MB_YESNO:
      return {yes, no};
    default:
      return {ok};
  }
}

QMessageBox::Icon IconOf(uint32_t flags) {
  // The icon is a number within these bits, not separate flags, so the masked value is compared
  // whole: flags 0x31 give 0x30, the warning icon, and the 1 belongs to the buttons.
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

// Two pairs such as "Text\0*.txt\0All\0*.*\0" become "Text (*.txt);;All (*.*)". An empty
// description ends the list, and a description with no zero after it is dropped.
QString FileDialogFilter(const std::u16string& pairs) {
  QStringList filters;
  size_t at = 0;
  while (at < pairs.size()) {
    const size_t descEnd = pairs.find(u'\0', at);
    if (descEnd == std::u16string::npos || descEnd == at) break;
    const size_t patternEnd = pairs.find(u'\0', descEnd + 1);
    // The last pattern may lack its ending zero. For "Text\0*.txt", descEnd is 4 and stop is 10,
    // so the five characters from 5 on are taken.
    const size_t stop = patternEnd == std::u16string::npos ? pairs.size() : patternEnd;
    QString patterns = ToQt(pairs.substr(descEnd + 1, stop - descEnd - 1));
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt takes the patterns from the last parentheses of a line.
    filters << ToQt(pairs.substr(at, descEnd - at)) + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    if (patternEnd == std::u16string::npos) break;
    at = patternEnd + 1;
  }
  return filters.join(QStringLiteral(";;"));
}

int QtPrompts::ShowMessageBox(const MessageBoxRequest& request) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(ToQt(request.caption));
  box.setText(ToQt(request.text));
  // Keeps Qt from reading markup in the text, so "<b>" is shown as typed.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(IconOf(request.flags));
  if (request.flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const bool english = English();
  std::vector<std::pair<QAbstractButton*, int>> answers;
  QPushButton* cancel = nullptr;
  for (const BoxButton& button : ButtonsOf(request.flags)) {
    QPushButton* made = box.addButton(ToQt(english ? button.english : button.chinese), button.role);
    answers.emplace_back(made, button.answer);
    if (button.answer == IDCANCEL) cancel = made;
  }
  if (answers.size() == 1) cancel = static_cast<QPushButton*>(answers.front().first);  // Esc closes an OK box
  box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
  // Esc and the close box give the dismiss answer (No in a Yes/No box, which Qt finds itself).
  if (cancel != nullptr) box.setEscapeButton(cancel);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, answer] : answers) {
    if (button == clicked) return answer;
  }
  // Reached when the box closed without a button being clicked, as when code rejects the dialog.
  return DismissAnswer(request.flags);
}

std::optional<std::u16string> QtPrompts::AskForFile(const FilePromptRequest& request) {
  // Declared before the dialog, so the flag stays set until the dialog has been destroyed.
  PlainLook plain;
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const bool save = request.kind == FilePromptRequest::Kind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool several = !save && request.multiSelect;
  // Saving accepts a name that does not exist yet and ignores multiSelect; opening requires
  // existing files.
  dialog.setFileMode(save ? QFileDialog::AnyFile : several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.initialFolder.empty()) dialog.setDirectory(ToQt(request.initialFolder));
  const QString filter = FileDialogFilter(request.filter);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  // Comes after the initial folder because a full path moves the dialog to its own folder and so
  // wins over it.
  if (!request.path.empty()) dialog.selectFile(ToQt(request.path));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // A single file is returned as its full path, even when several could have been picked.
  if (chosen.size() == 1) return FromQt(chosen.front());
  // Several files: their folder, then each name, separated by zero characters.
  std::u16string answer = FromQt(QFileInfo(chosen.front()).absolutePath());
  // Files a.bmp and b.bmp in C:/pics give "C:/pics\0a.bmp\0b.bmp", with no zero added at the end.
  for (const QString& file : chosen) answer += u'\0' + FromQt(QFileInfo(file).fileName());
  return answer;
}

std::optional<std::u16string> QtPrompts::AskForFolder(const FolderPromptRequest& request) {
  PlainLook plain;
  QFileDialog dialog(QApplication::activeWindow(), ToQt(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  // Lists folders only, leaving out the files in them.
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (!request.initialFolder.empty()) dialog.setDirectory(ToQt(request.initialFolder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQt(dialog.selectedFiles().front());
}

}  // namespace platform::qt
