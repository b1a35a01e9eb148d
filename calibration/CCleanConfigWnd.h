#pragma once
// Page 3 of the setup wizard: the cleaning procedures of the main window's table, their steps,
// editing, reordering, copying procedures, running one step, saving the table to the main board
// (posted by a short worker) and ".cin" import and export through the main dialog.
//
// Choice: every selection change in the procedure list (a click or the keyboard) shows that
// procedure's steps, so Add, Paste and Run always act on the procedure shown as selected.
#include <string>
#include <thread>

#include "boardlink/cleaning/CleanTable.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "shell/CMessageInfoBase.h"

class CCleanConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 168;
    enum : int {
        IDC_MODE = 1135, IDC_PROCEDURES = 1136, IDC_STEPS = 1137,
        IDC_COPY = 3300, IDC_PASTE = 3302,
        IDC_ADD = 1139, IDC_REMOVE = 1141, IDC_UP = 1142, IDC_DOWN = 1011, IDC_RUN = 1144,
        IDC_SAVE = 1241, IDC_LOAD = 1240,
    };

    CCleanConfigWnd(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts, int pumpCount,
                    platform::ui::Dialog* parent = nullptr);
    ~CCleanConfigWnd();

    void SetTable(CleanProcedureTable* table) { table_ = table; }
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }
    void OnCancel() override {}

    void FillStepList();
    void EditStep(const std::string& typeName, CleanStep& step);
    void RunStep();
    int GetCurrentProcedure() const { return currentProcedure_; }
    int GetCopySource() const { return copySource_; }

private:
    void OnSelectProcedure();
    void OnAddStep();
    void OnEditStepRow();
    void OnRemoveStep();
    void MoveStep(int from, int to);
    void OnCopyProcedure();
    void OnPasteProcedure();
    void OnSave();
    void OnImportCin();
    void OnExportCin();
    CleanProcedure* Current();
    // The marked step row when it is a step of the current procedure, else -1.
    int MarkedStep() const;
    void ShowStepText(int row, CleanStep& step);
    bool English() const;

    platform::ui::UiPrompts* prompts_;
    int pumpCount_;
    int currentProcedure_ = 0;
    int copySource_ = -1;
    CleanProcedureTable* table_ = nullptr;
    std::thread saver_;
};
