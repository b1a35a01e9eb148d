/*
 * Checks that the open and save dialog functions pass their request to the installed prompt
 * service and write the outcome back into the caller's path. The fixture tests queue scripted
 * answers in the order the dialogs will ask for them, then compare the recorded requests. The last
 * test removes the service and expects a cancel.
 */
#include <gtest/gtest.h>

#include "platform/ui/FileDialogs.h"

namespace {

class FileDialogsTest : public testing::Test {
protected:
    // The installed service outlives a single test, so the replaced one is kept and put back;
    // otherwise it would still point at this fixture's destroyed member.
    void SetUp() override { m_previous = SetFilePromptService(&prompts); }
    void TearDown() override { SetFilePromptService(m_previous); }
    ScriptedFilePrompts prompts;

private:
    FilePromptService* m_previous = nullptr;
};

// The explicit length keeps the embedded nulls, where a plain literal would end after "Parameter
// files". 15 + 1 + 5 + 1 + 1 gives 23, and the literal's own terminator makes 24.
const WString kFilter(u"Parameter files\0*.par\0\0", 24);

}  // namespace

TEST_F(FileDialogsTest, OpenDialogOkAndCancel) {
    prompts.Answer(WString(u"/home/op/params/a.par"));
    prompts.Answer(std::nullopt);
    WString path = u"start.par";
    auto chosen = ShowOpenFileDialog(path, u"/home/op", kFilter);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(u"/home/op/params/a.par", *chosen);
    EXPECT_EQ(u"/home/op/params/a.par", path);

    // A cancel also empties the caller's path, so the earlier choice does not survive it.
    EXPECT_FALSE(ShowOpenFileDialog(path, u"/home/op", kFilter));
    EXPECT_EQ(u"", path);

    const auto shown = prompts.Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(FilePromptRequest::Kind::Open, shown[0].kind);
    EXPECT_EQ(u"start.par", shown[0].path);
    EXPECT_EQ(u"/home/op", shown[0].initialFolder);
    EXPECT_EQ(kFilter, shown[0].filter);
    EXPECT_FALSE(shown[0].confirmOverwrite);
}

TEST_F(FileDialogsTest, SaveDialogAsksBeforeReplacingAndLimitsThePath) {
    prompts.Answer(WString(u"/tmp/out.csv"));
    prompts.Answer(WString(130, u'a'));  // longer than the file name field
    // 128 characters still come back whole, while the 130 above give an empty path, just like a
    // cancel.
    prompts.Answer(WString(128, u'b'));
    WString path = u"history.csv";
    int owner = 0;
    ShowSaveFileDialog(path, u"/tmp", kFilter, &owner);
    EXPECT_EQ(u"/tmp/out.csv", path);
    ShowSaveFileDialog(path, u"/tmp", kFilter);
    EXPECT_EQ(u"", path);
    ShowSaveFileDialog(path, u"/tmp", kFilter);
    EXPECT_EQ(WString(128, u'b'), path);
    ShowSaveFileDialog(path, u"/tmp", kFilter);  // script used up: Cancel
    EXPECT_EQ(u"", path);

    const auto shown = prompts.Shown();
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ(FilePromptRequest::Kind::Save, shown[0].kind);
    EXPECT_TRUE(shown[0].confirmOverwrite);
    EXPECT_EQ(&owner, shown[0].owner);
    EXPECT_EQ(u"history.csv", shown[0].path);
}

TEST(FileDialogs, WithoutServiceEveryDialogCancels) {
    FilePromptService* previous = SetFilePromptService(nullptr);
    WString path = u"x";
    EXPECT_FALSE(ShowOpenFileDialog(path, u"", u""));
    EXPECT_EQ(u"", path);
    path = u"y";
    ShowSaveFileDialog(path, u"", u"");
    EXPECT_EQ(u"", path);
    SetFilePromptService(previous);
}
