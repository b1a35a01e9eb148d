// The history dialog's exports: CSV and XLSX of exactly what the list shows.
#include "common/FlagGuard.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "historyview/CPrintHistoryDlg.h"
#include "historyview/HistoryCsv.h"
#include "historyview/HistoryXlsx.h"
#include "historyview/XlsxBook.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/FileDialogs.h"

using namespace platform::ui;

namespace {

// A filter is a label and a pattern, each ended by a zero. With zeros inside, its length cannot be
// found by searching for the terminator, so the callers pass sizeof in characters less one, which
// keeps the written final zero and drops the one the literal adds.
const char16_t kCsvFilter[] = u"csv files(*.csv)\0*.csv\0";
const char16_t kXlsxFilter[] = u"xlsx files(*.xlsx)\0*.xlsx\0";

}  // namespace

// Offers a timestamp as the file name and returns the chosen path in UTF-8. An empty result means
// that nothing was chosen, and both exports then stop without a message.
std::string CPrintHistoryDlg::AskExportPath(const char* extension, const char16_t* filter, size_t filterChars) {
    WString chosen = platform::Utf8ToUtf16(GetTimestampSuffix() + extension);
    ShowSaveFileDialog(chosen, u"", WString(filter, filterChars), this);
    if (chosen.empty()) return "";
    std::string path = platform::Utf16ToUtf8(chosen);
    if (path.find(extension) == std::string::npos) path += extension;
    return path;
}

void CPrintHistoryDlg::ShowOutcome(bool ok, const std::string& path) {
    if (prompts_ == nullptr) return;
    const bool zh = IsChinese();
    const std::string text = ok ? (zh ? "已导出到 " : "Exported to ") + path
                                : (zh ? "导出失败: " : "Export failed: ") + path;
    prompts_->MessageBox(platform::Utf8ToUtf16(text), GetWindowText(), ok ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONERROR,
                         GetSafeHwnd());
}

void CPrintHistoryDlg::OnExportCsv() {
    // Declared before the dialog opens, so the guard lives through the save dialog and the outcome
    // message and ends on either return.
    FlagGuard plain(&g_skinSuppressed, true, false);
    const std::string path = AskExportPath(".csv", kCsvFilter, sizeof kCsvFilter / sizeof(char16_t) - 1);
    if (path.empty()) return;
    const std::string text = HistoryCsvText(ListHeaders(), ListRows());
    ShowOutcome(platform::WriteFile(path, text.data(), text.size()), path);
}

void CPrintHistoryDlg::OnExportExcel() {
    FlagGuard plain(&g_skinSuppressed, true, false);
    const std::string path = AskExportPath(".xlsx", kXlsxFilter, sizeof kXlsxFilter / sizeof(char16_t) - 1);
    if (path.empty()) return;
    XlsxBook book(GetExeDir() + "T");
    // A new book has no sheet selected and refuses writes until this call. Index 0 exists even
    // without a template, because the constructor adds one sheet in either case.
    book.SelectSheet(0);
    WriteHistoryBook(book, ListHeaders(), ListRows());
    ShowOutcome(book.Save(path), path);
}
