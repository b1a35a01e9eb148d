#pragma once
// The nozzle discard page: pick a nozzle row, tick its discarded nozzles. Changes are saved by a
// 100 ms timer on the flags' own worker (many clicks, one save), at once by "Print" (which then
// asks the main dialog to print the discard pattern, 1168) and cleared by "Empty".
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "settings/NozzleDiscard.h"
#include "shell/CMessageInfoBase.h"

class CNozzleDiscardDlg : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 184;
    static constexpr uintptr_t kSaveTimer = 0;
    static constexpr uint32_t kSaveMs = 100;
    static constexpr uint32_t kPrintPatternRequest = platform::ui::WM_USER + 144;  // 1168
    static constexpr int kFirstNozzleId = 50001;
    enum : int { IDC_ROW = 1221, IDC_PRINT = 3300, IDC_SELECT_ALL = 1272, IDC_EMPTY = 3301, IDC_SAVE = 3302, IDC_GROUP = 1113 };

    CNozzleDiscardDlg(platform::ui::UiLoop& loop, int headCount, platform::ui::Dialog* parent = nullptr);
    // Waits for the saves it started.
    ~CNozzleDiscardDlg() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    NozzleDiscardTable GetDiscardTable() const { return flags_->GetDiscardTable(); }
    bool SaveToJson() { return flags_->SaveToJson(); }
    NozzleDiscardFlags& Flags() { return *flags_; }

private:
    void OnRowSelected();
    void OnNozzleClicked(int id);
    void OnSelectAll();
    void OnPrint();
    void OnEmpty();
    std::string SelectedRow() const;

    std::unique_ptr<NozzleDiscardFlags> flags_;
    bool saveRequested_ = false;
};
