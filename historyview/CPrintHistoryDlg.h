#pragma once
// The history dialog (dialog 182): one kind of history as a report list - the print jobs from the
// store, the other kinds from their record files - a date-range search of the print jobs, and the
// CSV and XLSX exports of exactly what the list shows (HistoryExport.cpp).
#include <string>
#include <vector>

#include "historyview/HistoryTable.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"

class PrintHistoryAdministration;

namespace platform::ui {
class ReportListControl;
}

class CPrintHistoryDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 182;
    enum : int {
        IDC_HISTORY_LIST = 1217,
        IDC_EXPORT_EXCEL = 1294,
        IDC_EXPORT_CSV = 1295,
        IDC_SEARCH = 1296,
        IDC_START_DATE = 1275,
        IDC_END_DATE = 1276,
    };
    // The dialog model has no sizing messages of its own; a host that resizes sends this one.
    static constexpr uint32_t kWmSize = 0x0005;

    // Volumes in picolitres (only the big one feeds the ink column). `prompts` shows the save
    // dialog's outcome; without it the outcome is only left unshown.
    CPrintHistoryDlg(platform::ui::UiLoop& loop, double bigVolume, double middleVolume, double smallVolume,
                     PrintHistoryAdministration* store, const std::string& kind, Dialog* parent = nullptr,
                     platform::ui::UiPrompts* prompts = nullptr);

    bool OnInitDialog() override;
    void FillList();
    void OnSearch();
    // New client size in pixels: re-places the list and resets the column widths.
    void OnSize(int cx, int cy);
    void OnExportCsv();
    void OnExportExcel();

    const std::string& Kind() const { return kind_; }
    bool IsChinese() const;
    // What the list shows: its header texts and every row's cells, UTF-8.
    std::vector<std::string> ListHeaders() const;
    std::vector<HistoryRow> ListRows() const;

private:
    double DisplayScale() const;
    // The width unit of the columns for a list `width` pixels wide.
    int WidthUnit(int width) const;
    void SetColumnWidths(int unit);
    void InsertRow(const HistoryRow& cells);
    // The save dialog with the proposed name; the chosen path with `extension` ensured, or empty.
    std::string AskExportPath(const char* extension, const char16_t* filter, size_t filterChars);
    void ShowOutcome(bool ok, const std::string& path);

    platform::ui::UiPrompts* prompts_;
    PrintHistoryAdministration* store_;
    double bigVolume_;
    [[maybe_unused]] double middleVolume_;  // kept for the opener, as given
    [[maybe_unused]] double smallVolume_;
    platform::ui::ReportListControl* list_ = nullptr;
    std::string kind_;
};
