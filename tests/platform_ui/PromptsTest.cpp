/*
 * Checks that message boxes, file dialogs and the folder browser reach the scripted prompts
 * through the UI loop, whichever thread asks. A test queues answers, asks through UiPrompts, and
 * then compares what the script recorded, including the thread it was shown on. Where no answer is
 * queued, or the loop has ended, the caller gets the dismiss answer instead.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/FileDialogs.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UiThread.h"

namespace {

using namespace platform::ui;

struct DismissCase {
  uint32_t flags;
  int answer;
};

// Nothing is queued in the script here, so the button flags alone decide the answer. A box with a
// Cancel button gives IDCANCEL, a Yes/No box gives IDNO, and a plain OK box can only give IDOK;
// the topmost and icon flags must not change that.
class PromptDismiss : public ::testing::TestWithParam<DismissCase> {};

TEST_P(PromptDismiss, UnscriptedBoxGetsItsDismissAnswer) {
  PlainUiLoop loop;
  ScriptedPrompts script;
  UiPrompts prompts(loop, script);
  EXPECT_EQ(prompts.MessageBox(u"text", u"caption", GetParam().flags), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PromptDismiss,
                         ::testing::Values(DismissCase{MB_OK, IDOK}, DismissCase{MB_OKCANCEL | MB_TOPMOST, IDCANCEL},
                                           DismissCase{MB_YESNO | MB_TOPMOST | MB_ICONWARNING, IDNO},
                                           DismissCase{MB_YESNOCANCEL, IDCANCEL}));

TEST(Prompts, WorkerMessageBoxIsShownOnTheUiThreadAndTheWorkerGetsTheAnswer) {
  UiThread ui;
  ScriptedPrompts script;
  script.AnswerMessageBox(IDYES);
  UiPrompts prompts(ui.Loop(), script);
  std::thread::id uiThread;
  // Send returns only after the task has run, so the id is set before the worker starts.
  ui.Loop().Send([&] { uiThread = std::this_thread::get_id(); });

  int answer = 0;
  std::thread worker(
      [&] { answer = prompts.MessageBox(u"是否移除全部任务？", u"打印软件", MB_YESNO | MB_TOPMOST, 9); });
  // The join makes the worker's write to the plain int visible here.
  worker.join();

  EXPECT_EQ(answer, IDYES);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, ShownPrompt::Kind::MessageBox);
  EXPECT_EQ(shown[0].box.text, u"是否移除全部任务？");
  EXPECT_EQ(shown[0].box.caption, u"打印软件");
  EXPECT_EQ(shown[0].box.flags, MB_YESNO | MB_TOPMOST);
  EXPECT_EQ(shown[0].box.owner, 9u);
  EXPECT_EQ(shown[0].thread, uiThread);
}

TEST(Prompts, FileDialogsOfCommonGoThroughTheUiThread) {
  UiThread ui;
  ScriptedPrompts script;
  script.AnswerFile(u"/jobs/a.prn");
  script.AnswerFile(std::nullopt);
  UiPrompts prompts(ui.Loop(), script);
  FilePromptService* previous = SetFilePromptService(&prompts);

  WString path = u"start.prn";
  // Length 11 keeps the embedded nulls: 3 + 1 + 5 + 1, plus the literal's own terminator.
  auto chosen = ShowOpenFileDialog(path, u"/jobs", std::u16string(u"PRN\0*.prn\0", 11));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(path, u"/jobs/a.prn");
  ShowSaveFileDialog(path, u"/out", u"");
  EXPECT_EQ(path, u"");  // cancelled
  // The service is put back before the local prompts object goes out of scope, so no pointer to it
  // stays installed.
  SetFilePromptService(previous);

  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, ShownPrompt::Kind::File);
  EXPECT_EQ(shown[0].file.kind, FilePromptRequest::Kind::Open);
  EXPECT_EQ(shown[0].file.path, u"start.prn");
  EXPECT_EQ(shown[0].file.initialFolder, u"/jobs");
  EXPECT_EQ(shown[1].file.kind, FilePromptRequest::Kind::Save);
  EXPECT_NE(shown[0].thread, std::this_thread::get_id());
}

// One answer is queued for two questions: the first takes it and the second counts as cancelled,
// yet both are recorded as shown.
TEST(Prompts, FolderBrowserTakesScriptedAnswersThenCancels) {
  PlainUiLoop loop;
  ScriptedPrompts script;
  script.AnswerFolder(u"/hot");
  UiPrompts prompts(loop, script);
  EXPECT_EQ(prompts.BrowseForFolder({u"Hot folder", u"/", 0}), std::optional<std::u16string>(u"/hot"));
  EXPECT_EQ(prompts.BrowseForFolder({u"Hot folder", u"/", 0}), std::nullopt);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[1].folder.title, u"Hot folder");
}

TEST(Prompts, AskingAfterTheUiLoopEndedGivesTheDismissAnswer) {
  PlainUiLoop loop;
  ScriptedPrompts script;
  // The queued Yes must stay unused. With IDNO expected, a box that still reached the script would
  // be noticed by its answer as well as by the record.
  script.AnswerMessageBox(IDYES);
  UiPrompts prompts(loop, script);
  loop.Quit();
  int answer = 0;
  std::thread worker([&] { answer = prompts.MessageBox(u"q", u"c", MB_YESNO); });
  worker.join();
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(script.Shown().empty());
}

}  // namespace
