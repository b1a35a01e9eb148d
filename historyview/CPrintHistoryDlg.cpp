/*
 * Shows one kind of history in a report list and narrows the print jobs by date. OnInitDialog
 * finds the list, FillList lays it out and adds columns and rows, and OnSearch replaces the rows
 * alone. Print jobs are copied out of the store first, so the list is a snapshot that later jobs
 * do not change. ListHeaders and ListRows read the control back, so their result reflects a
 * search. list_ is null until OnInitDialog has found the control; InsertRow relies on its callers
 * having tested that.
 */
#include "historyview/CPrintHistoryDlg.h"

#include "history/PrintHistoryAdministration.h"
#include "historyview/HistorySearch.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DpiScale.h"

using namespace platform::ui;

CPrintHistoryDlg::CPrintHistoryDlg(UiLoop& loop, double bigVolume, double middleVolume, double smallVolume,
                                   PrintHistoryAdministration* store, const std::string& kind, Dialog* parent,
                                   UiPrompts* prompts)
    : Dialog(loop, kTemplateId, parent),
      prompts_(prompts),
      store_(store),
      bigVolume_(bigVolume),
      middleVolume_(middleVolume),
      smallVolume_(smallVolume),
      kind_(kind) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_EXPORT_EXCEL, [this] { OnExportExcel(); }),
        ON_BN_CLICKED(IDC_EXPORT_CSV, [this] { OnExportCsv(); }),
        ON_BN_CLICKED(IDC_SEARCH, [this] { OnSearch(); }),
        ON_MESSAGE(kWmSize,
                   [this](uintptr_t, intptr_t size) {
                       // The size packs the width in the low 16 bits and the height in the next
                       // 16: 0x01E00280 is 640 by 480.
                       OnSize(int(size & 0xFFFF), int((size >> 16) & 0xFFFF));
                       return intptr_t{0};
                   }),
    });
}

bool CPrintHistoryDlg::IsChinese() const { return GetLanguage() == DialogLanguage::Chinese; }

bool CPrintHistoryDlg::OnInitDialog() {
    list_ = GetDlgItemAs<ReportListControl>(IDC_HISTORY_LIST);
    // A missing list does not fail the dialog; the other methods then return early.
    if (list_ == nullptr) return true;
    list_->SetExtendedStyle(list_->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    FillList();
    return true;
}

double CPrintHistoryDlg::DisplayScale() const { return GetDpiScale(); }

// Sets 20 scaled pixels aside and splits the rest into 16 units, the sum both column layouts share
// out. A width of 820 at scale 1 gives 50.
int CPrintHistoryDlg::WidthUnit(int width) const { return (width - int(20 * DisplayScale())) / 16; }

void CPrintHistoryDlg::SetColumnWidths(int u) {
    if (list_ == nullptr) return;
    const int columns = list_->GetColumnCount();
    if (kind_ == kPrintHistoryKind) {
        // The nine widths add up to 16 units. Multiplying before dividing keeps the half units:
        // with u = 50, 6 * u / 4 is 75, where 6 / 4 alone would be 1.
        const int widths[] = {3 * u, 3 * u, u, u, 6 * u / 4, 6 * u / 4, 6 * u / 4, 2 * u, 6 * u / 4};
        // Bounded by the columns present as well as by the table, since OnSize can run before any
        // column is inserted.
        for (int i = 0; i < columns && i < 9; ++i) list_->SetColumnWidth(i, widths[i]);
        return;
    }
    // The first column takes 3 units and the others share 13. With a single column the division is
    // not reached, so columns - 1 is never a zero divisor.
    for (int i = 0; i < columns; ++i) list_->SetColumnWidth(i, i == 0 ? 3 * u : 13 * u / (columns - 1));
}

void CPrintHistoryDlg::OnSize(int cx, int cy) {
    if (list_ == nullptr) return;
    const double s = DisplayScale();
    // The margin of 10 pixels is not scaled, while the 30 pixels kept free above the list are.
    UiRect place{10, 10, cx - 10, cy - 10};
    SetColumnWidths(WidthUnit(place.Width()));
    place.top += int(30 * s);
    list_->MoveWindow(place);
}

void CPrintHistoryDlg::InsertRow(const HistoryRow& cells) {
    // The remaining cells go to the index InsertItem returns, not to an assumed one. A row without
    // cells still becomes a row, with an empty first cell.
    const int item = list_->InsertItem(list_->GetItemCount(), platform::Utf8ToUtf16(cells.empty() ? "" : cells[0]));
    for (size_t k = 1; k < cells.size(); ++k) list_->SetItemText(item, int(k), platform::Utf8ToUtf16(cells[k]));
}

void CPrintHistoryDlg::FillList() {
    if (list_ == nullptr) return;
    const UiRect client = GetClientRect();
    // Places the list first, because the unit below is taken from its resulting width.
    OnSize(client.Width(), client.Height());
    list_->DeleteAllItems();
    const int u = WidthUnit(list_->GetRect().Width());
    const std::vector<std::string> headers = HistoryHeaders(kind_, IsChinese());
    for (size_t i = 0; i < headers.size(); ++i)
        list_->InsertColumn(int(i), platform::Utf8ToUtf16(headers[i]), LVCFMT_LEFT, 0);
    // Widths are set after the loop because the share of a column depends on how many there are.
    SetColumnWidths(u);
    if (kind_ == kPrintHistoryKind) {
        std::vector<PrintHistoryRecord> records;
        if (store_ != nullptr) store_->CopyRecords(records);
        if (records.empty()) InsertRow({kNoHistoryText});
        // The store hands records over oldest first, so walking backwards puts the newest job on
        // top.
        for (auto it = records.rbegin(); it != records.rend(); ++it) InsertRow(PrintRecordCells(*it, bigVolume_));
    } else {
        const std::vector<HistoryRow> rows = ReadHistoryFileRows(kind_);
        if (rows.empty()) InsertRow({kNoHistoryText});
        // The other kinds keep the order in which ReadHistoryFileRows returns them.
        for (const HistoryRow& row : rows) InsertRow(row);
    }
    SetWindowText(platform::Utf8ToUtf16(kind_));
}

void CPrintHistoryDlg::OnSearch() {
    // The search works on store records, so the kinds read from their own files are left as they
    // are.
    if (list_ == nullptr || kind_ != kPrintHistoryKind) return;
    DialogDateTime start, end;
    auto* startPicker = GetDlgItemAs<DatePickerControl>(IDC_START_DATE);
    auto* endPicker = GetDlgItemAs<DatePickerControl>(IDC_END_DATE);
    if (startPicker == nullptr || endPicker == nullptr) return;
    startPicker->GetTime(start);
    endPicker->GetTime(end);
    std::vector<PrintHistoryRecord> records;
    // Starts from all records in the store and not from the rows shown, so a second search can
    // widen the range again.
    if (store_ != nullptr) store_->CopyRecords(records);
    list_->DeleteAllItems();
    // The no-history row stands for an empty store only; a search that matches nothing leaves the
    // list without rows.
    if (records.empty()) {
        InsertRow({kNoHistoryText});
        return;
    }
    const HistorySearchRange range = MakeSearchRange(start, end);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        HistoryRow cells = PrintRecordCells(*it, bigVolume_);
        // The range is tested against the text of the first cell, the same text the row displays.
        if (InSearchRange(range, cells[0])) InsertRow(cells);
    }
}

std::vector<std::string> CPrintHistoryDlg::ListHeaders() const {
    std::vector<std::string> out;
    if (list_ == nullptr) return out;
    for (int i = 0; i < list_->GetColumnCount(); ++i) out.push_back(platform::Utf16ToUtf8(list_->GetColumn(i).text));
    return out;
}

std::vector<HistoryRow> CPrintHistoryDlg::ListRows() const {
    std::vector<HistoryRow> out;
    if (list_ == nullptr) return out;
    const int columns = list_->GetColumnCount();
    for (int row = 0; row < list_->GetItemCount(); ++row) {
        HistoryRow cells;
        // Reads up to the column count for each row, including the no-history row, where only the
        // first cell was set.
        for (int k = 0; k < columns; ++k) cells.push_back(platform::Utf16ToUtf8(list_->GetItemText(row, k)));
        out.push_back(std::move(cells));
    }
    return out;
}
