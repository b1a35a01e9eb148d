#pragma once
// The history dialog on a headless UI loop: a fresh program folder and data root, the print-job
// store, scripted save dialogs and message boxes, and records written by the history writers
// with chosen time stamps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CriticalSection.h"
#include "history/AlignedAppend.h"
#include "history/HistoryRecords.h"
#include "history/PrintHistoryAdministration.h"
#include "historyview/CPrintHistoryDlg.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/common/ProgramFolderFixture.h"

namespace historyview_test {

// A print-job record stamped `time` ("%Y-%m-%d %H:%M:%S").
PrintHistoryRecord PrintRecord(const std::string& time, const std::string& name, double area = 0);

template <class Record>
Record Stamped(Record record, const std::string& time) {
    std::fill(std::begin(record.time), std::end(record.time), '\0');
    time.copy(record.time, sizeof record.time - 1);
    return record;
}

// Writes a record with the time it carries at the end of a history file (the append functions
// stamp the time of the write).
template <class Record>
bool PutRecord(const std::string& path, const Record& record) {
    static CriticalSection lock;
    return WriteRecordAligned(path, &record, sizeof record, lock);
}

// Remembers whether the control skin was held off while the save dialog was up.
class RecordingPrompts : public platform::ui::ScriptedPrompts {
public:
    std::optional<std::u16string> AskForFile(const FilePromptRequest& request) override;
    std::vector<bool> skinSuspendedAtAsk;
};

class HistoryViewTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds print-job records through the store, as the print thread does at a job start.
    void AddJobs(const std::vector<PrintHistoryRecord>& records);
    // Opens the dialog of a kind in a language (big-drop volume 10 pL).
    CPrintHistoryDlg& Open(const std::string& kind, platform::ui::DialogLanguage language =
                                                        platform::ui::DialogLanguage::English);
    // The list's column texts: row -1 for the headers.
    std::vector<std::string> Row(int row) const;
    int Rows() const;
    std::vector<platform::ui::MessageBoxRequest> Boxes() const;

    platform::ui::PlainUiLoop loop_;
    RecordingPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<PrintHistoryAdministration> store_;
    std::unique_ptr<CPrintHistoryDlg> dialog_;
};

}  // namespace historyview_test
