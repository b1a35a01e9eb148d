// The open-file dialog with several files selectable answers in the form the job adder reads.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <ostream>

#include "QtTestSupport.h"
#include "mainwindow/joblist/JobAdder.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtUiLoop.h"

namespace {

using namespace std::string_literals;

struct Choice {
    // Several names are each put in double quotes, which keeps the space in "b c.prn" from parting
    // it.
    const char* typed;                   // what the operator types into the file name field
    // Must be listed in ascending order, since the test sorts the paths it gets before comparing.
    std::vector<std::string> expected;   // inside the folder
};

// GoogleTest finds this through the namespace of Choice and prints it for the parameter in place
// of raw bytes.
void PrintTo(const Choice& c, std::ostream* out) { *out << c.expected.size() << " files"; }

class SeveralFiles : public ::testing::TestWithParam<Choice> {};

TEST_P(SeveralFiles, TheAnswerGivesTheJobAdderEveryChosenPath)
{
    platform::qt::QtUiLoop loop;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The dialog accepts only files that exist. Each temporary stream closes its file at the end
    // of the statement, before the dialog opens.
    for (const char* name : {"a.prn", "b c.prn", "d.prn"}) std::ofstream(folder.filePath(name).toStdString()) << "x";
    const std::string base = folder.path().toStdString() + "/";

    // Set up before AskForFile, which returns only with the answer, so the dialog has to be worked
    // from this callback.
    qt_test::WhenShown<QFileDialog> choose([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromUtf8(GetParam().typed));
        // Queued so that the dialog is accepted from the event loop, after this callback has
        // returned.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    // The s suffix on the filter keeps its embedded NULs; without it the string would end after
    // "PRN".
    FilePromptRequest request{FilePromptRequest::Kind::Open,
                              u"",
                              folder.path().toStdU16String(),
                              u"PRN\0*.prn\0"s,
                              nullptr,
                              JobAdder::kSelectionChars,
                              false,
                              true};
    platform::qt::QtPrompts prompts;
    const auto answer = prompts.AskForFile(request);
    ASSERT_TRUE(answer.has_value());
    std::vector<std::string> expected;
    for (const std::string& name : GetParam().expected) expected.push_back(base + name);
    auto paths = JobAdder::SelectedPaths(*answer);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, expected);
}

// All three files, two with a space in one name, and a single unquoted name.
INSTANTIATE_TEST_SUITE_P(Choices, SeveralFiles,
                         ::testing::Values(Choice{"\"a.prn\" \"b c.prn\" \"d.prn\"", {"a.prn", "b c.prn", "d.prn"}},
                                           Choice{"\"b c.prn\" \"d.prn\"", {"b c.prn", "d.prn"}},
                                           Choice{"d.prn", {"d.prn"}}));

}  // namespace
