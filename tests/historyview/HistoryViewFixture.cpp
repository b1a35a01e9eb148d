#include "HistoryViewFixture.h"

#include <atomic>

#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/DialogControls.h"

namespace historyview_test {

using namespace platform::ui;

PrintHistoryRecord PrintRecord(const std::string& time, const std::string& name, double area) {
    PrintHistoryRecord r;
    r = Stamped(r, time);
    r.SetJobName(name);
    r.cancelMark = 'N';
    r.area = area;
    return r;
}

std::optional<std::u16string> RecordingPrompts::AskForFile(const FilePromptRequest& request) {
    skinSuspendedAtAsk.push_back(g_skinSuppressed.load());
    return ScriptedPrompts::AskForFile(request);
}

void HistoryViewTest::SetUp() {
    ProgramFolderTest::SetUp();
    prompts_ = std::make_unique<UiPrompts>(loop_, script_);
    SetFilePromptService(prompts_.get());
    store_ = std::make_unique<PrintHistoryAdministration>();
}

void HistoryViewTest::TearDown() {
    if (dialog_) dialog_->DestroyWindow();
    dialog_.reset();
    store_.reset();
    SetFilePromptService(nullptr);
    prompts_.reset();
    ProgramFolderTest::TearDown();
}

void HistoryViewTest::AddJobs(const std::vector<PrintHistoryRecord>& records) {
    for (const PrintHistoryRecord& r : records) ASSERT_TRUE(store_->AddRecord(r, true, "PrintHistory"));
}

CPrintHistoryDlg& HistoryViewTest::Open(const std::string& kind, DialogLanguage language) {
    if (dialog_) dialog_->DestroyWindow();
    dialog_ = std::make_unique<CPrintHistoryDlg>(loop_, 10.0, 6.0, 4.0, store_.get(), kind, nullptr, prompts_.get());
    dialog_->SetLanguage(language);
    EXPECT_TRUE(dialog_->Create());
    return *dialog_;
}

std::vector<std::string> HistoryViewTest::Row(int row) const {
    auto* list = dialog_->GetDlgItemAs<ReportListControl>(CPrintHistoryDlg::IDC_HISTORY_LIST);
    std::vector<std::string> out;
    for (int k = 0; k < list->GetColumnCount(); ++k)
        out.push_back(platform::Utf16ToUtf8(row < 0 ? list->GetColumn(k).text : list->GetItemText(row, k)));
    return out;
}

int HistoryViewTest::Rows() const {
    return dialog_->GetDlgItemAs<ReportListControl>(CPrintHistoryDlg::IDC_HISTORY_LIST)->GetItemCount();
}

std::vector<MessageBoxRequest> HistoryViewTest::Boxes() const {
    std::vector<MessageBoxRequest> out;
    for (const auto& shown : script_.Shown())
        if (shown.kind == ShownPrompt::Kind::MessageBox) out.push_back(shown.box);
    return out;
}

}  // namespace historyview_test
