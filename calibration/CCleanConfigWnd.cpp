/*
 * Edits a table of cleaning procedures, each a list of steps. Selecting a procedure makes it the
 * current one and fills the step list from it; adding, editing, removing and moving change the
 * table directly, so row n of the list must stay step n of the procedure. The table belongs to
 * someone else and is reached through a pointer that may be null, hence the checks in Current and
 * MarkedStep. Running, saving, importing and exporting are requests to the owner window.
 */
#include "calibration/CCleanConfigWnd.h"

#include <atomic>
#include <utility>

#include "calibration/CleanInkSuctionConfig.h"
#include "calibration/CleanMotorMoveConfig.h"
#include "calibration/CleanPTDevice.h"
#include "calibration/CleanSparyConfig.h"
#include "calibration/CleanStepsTypeSelect.h"
#include "calibration/CleanWaitConfig.h"
#include "common/CleanStepNames.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogReportList.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/COperationProgress.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
std::u16string U16(const std::string& text) { return platform::Utf8ToUtf16(text); }

// The chooser lists the names in the dialog's language, which need not be the program's.
int TypeOfName(const std::string& name) {
    for (int type : CleanStepTypeOrder())
        if (name == GetCleanStepName(type, true) || name == GetCleanStepName(type, false)) return type;
    return -1;
}
}  // namespace

CCleanConfigWnd::CCleanConfigWnd(UiLoop& loop, UiPrompts* prompts, int pumpCount, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), prompts_(prompts), pumpCount_(pumpCount) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_ADD, [this] { OnAddStep(); }),
        ON_BN_CLICKED(IDC_REMOVE, [this] { OnRemoveStep(); }),
        ON_BN_CLICKED(IDC_UP, [this] { MoveStep(MarkedStep(), MarkedStep() - 1); }),
        ON_BN_CLICKED(IDC_DOWN, [this] { MoveStep(MarkedStep(), MarkedStep() + 1); }),
        ON_BN_CLICKED(IDC_RUN, [this] { RunStep(); }),
        ON_BN_CLICKED(IDC_COPY, [this] { OnCopyProcedure(); }),
        ON_BN_CLICKED(IDC_PASTE, [this] { OnPasteProcedure(); }),
        ON_BN_CLICKED(IDC_SAVE, [this] { OnExportCin(); }),
        ON_BN_CLICKED(IDC_LOAD, [this] { OnImportCin(); }),
        ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROCEDURES, [this](NotifyHeader* header, intptr_t*) {
            // The list reports every state change, including lost selection and focus. Only a row
            // that goes from unselected to selected counts, so one click leads to one switch.
            const auto* change = static_cast<const ListViewNotify*>(header);
            if ((change->newState & LVIS_SELECTED) != 0 && (change->oldState & LVIS_SELECTED) == 0) {
                // OnSelectProcedure reads the selection mark, so the mark is moved to the new row
                // first.
                if (auto* list = GetDlgItemAs<ReportListControl>(IDC_PROCEDURES)) list->SetSelectionMark(change->item);
                OnSelectProcedure();
            }
        }),
        ON_NOTIFY(NM_DBLCLK, IDC_STEPS, [this](NotifyHeader*, intptr_t*) { OnEditStepRow(); }),
    });
}

// Destroying a std::thread that is still joinable ends the program, so the last save thread is
// joined here.
CCleanConfigWnd::~CCleanConfigWnd() {
    if (saver_.joinable()) saver_.join();
}

bool CCleanConfigWnd::English() const { return settings::IsEnglish(*this); }

bool CCleanConfigWnd::OnInitDialog() {
    copySource_ = -1;
    auto* mode = GetDlgItemAs<ComboBoxControl>(IDC_MODE);
    settings::FillComboFromList(mode, English() ? "Auto" : "自动");
    auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS);
    auto* procedures = GetDlgItemAs<ReportListControl>(IDC_PROCEDURES);
    if (steps == nullptr || procedures == nullptr) return true;
    const int width = steps->GetRect().Width() - 20;
    steps->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The two columns share the width as 15 and 64 parts of 79: a width of 790 gives 150 and 640.
    steps->InsertColumn(0, English() ? u"Name" : u"名称", LVCFMT_CENTER, width * 15 / 79);
    steps->InsertColumn(1, English() ? u"Content" : u"内容", LVCFMT_LEFT, width * 64 / 79);
    procedures->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    procedures->InsertColumn(0, English() ? u"Name" : u"名称", LVCFMT_LEFT, width);
    // A group count that is not set is taken as 1.
    const auto names = LoadCleanStepNames(pumpCount_, GetGroupCount() > 0 ? GetGroupCount() : 1);
    // Element 1 holds the English names and element 0 the Chinese ones.
    const std::vector<std::string>& shown = names.at(English() ? 1 : 0);
    for (size_t i = 0; i < shown.size(); ++i) procedures->InsertItem(int(i), U16(shown[i]));
    // An empty table gets one empty procedure per name, so each row has an entry. A table that
    // already has entries keeps its size, which may differ from the number of names.
    if (table_ != nullptr && table_->empty()) table_->resize(shown.size());
    // Set before the row is selected: the notification then finds the procedure already current
    // and does nothing, and the step list is filled once below.
    currentProcedure_ = 0;
    procedures->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    procedures->SetSelectionMark(0);
    GotoDlgCtrl(procedures);
    FillStepList();
    for (int id : {int(IDOK), int(IDC_SAVE), int(IDC_LOAD), int(IDC_RUN), int(IDC_DOWN), int(IDC_UP), int(IDC_REMOVE), int(IDC_ADD), int(IDC_PASTE), int(IDC_COPY)})
        RegisterControl(GetDlgItem(id));
    // False tells the dialog that the focus was already set, here on the procedure list.
    return false;
}

// The pointer leads into the table's own storage, so it must be fetched again after anything that
// may resize or replace the table.
CleanProcedure* CCleanConfigWnd::Current() {
    if (table_ == nullptr || currentProcedure_ < 0 || size_t(currentProcedure_) >= table_->size()) return nullptr;
    return &(*table_)[size_t(currentProcedure_)];
}

// The resolution is stored in the step before Describe builds the text, so the step is changed and
// cannot be const.
void CCleanConfigWnd::ShowStepText(int row, CleanStep& step) {
    step.xResolution = GetXResolutionDpi();
    if (auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS)) steps->SetItemText(row, 1, U16(step.Describe(pumpCount_)));
}

// Rebuilds all rows from the current procedure. Without one, the list is left empty.
void CCleanConfigWnd::FillStepList() {
    auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS);
    if (steps == nullptr) return;
    steps->DeleteAllItems();
    CleanProcedure* procedure = Current();
    if (procedure == nullptr) return;
    for (size_t i = 0; i < procedure->size(); ++i) {
        steps->InsertItem(int(i), U16((*procedure)[i].stepName));
        ShowStepText(int(i), (*procedure)[i]);
    }
}

// Returns the marked row only if it is also a valid step: a mark of 4 in a procedure of 3 steps
// gives -1. A result of 0 or more therefore also guarantees that the step list and Current()
// exist, which the callers rely on.
int CCleanConfigWnd::MarkedStep() const {
    const auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS);
    const CleanProcedure* procedure =
        table_ != nullptr && currentProcedure_ >= 0 && size_t(currentProcedure_) < table_->size()
            ? &(*table_)[size_t(currentProcedure_)] : nullptr;
    if (steps == nullptr || procedure == nullptr) return -1;
    const int mark = steps->GetSelectionMark();
    return mark >= 0 && size_t(mark) < procedure->size() ? mark : -1;
}

void CCleanConfigWnd::OnSelectProcedure() {
    auto* procedures = GetDlgItemAs<ReportListControl>(IDC_PROCEDURES);
    int row = procedures != nullptr ? procedures->GetSelectionMark() : 0;
    // A row without an entry in the table falls back to the first procedure.
    if (table_ == nullptr || row < 0 || size_t(row) >= table_->size()) row = 0;
    if (row == currentProcedure_) return;
    currentProcedure_ = row;
    FillStepList();
}

// Sets the step's name and type, then opens the editor for that type. An unknown name is still
// stored, but the type stays as it was and no editor opens.
void CCleanConfigWnd::EditStep(const std::string& typeName, CleanStep& step) {
    step.stepName = typeName;
    const int type = TypeOfName(typeName);
    if (type < 0) return;
    step.stepType = uint8_t(type);
    // The editors are unrelated types, so the shared part is a generic lambda. DoModal returns
    // only when the editor is closed, so the pointer to the step is needed no longer than the step
    // exists.
    auto run = [&](auto& editor) {
        editor.SetLanguage(GetLanguage());
        editor.DoModal();
    };
    switch (type) {
        case kCleanSleep: {
            CCleanWaitConfig editor(Loop(), this);
            editor.SetStep(&step);
            run(editor);
            break;
        }
        case kCleanXMoveLeft: case kCleanXMoveRight: case kCleanM4MoveUp: case kCleanM5MoveUp:
        case kCleanM5MoveDown: case kCleanZMoveUp: case kCleanS2MoveUp: {
            CCleanMotorMoveConfig editor(Loop(), this);
            editor.SetStep(&step);
            // Unlike the other editors, this one also gets the owner window and the messages.
            editor.SetRequestWindow(GetOwnerWindow());
            editor.BindMessages(GetCodec(), GetMessageMap());
            run(editor);
            break;
        }
        case kCleanSuckInk: {
            CCleanInkSuctionConfig editor(Loop(), pumpCount_, this);
            editor.SetStep(&step);
            run(editor);
            break;
        }
        case kCleanFlash: {
            CCleanSparyConfig editor(Loop(), this);
            editor.SetStep(&step);
            run(editor);
            break;
        }
        case kCleanDeviceDriver: {
            CCleanPTDevice editor(Loop(), this);
            editor.SetStep(&step);
            run(editor);
            break;
        }
        default:
            break;  // the origin moves have nothing to edit
    }
}

void CCleanConfigWnd::OnAddStep() {
    CCleanStepsTypeSelect chooser(Loop(), this);
    chooser.SetLanguage(GetLanguage());
    chooser.DoModal();
    const std::string name = chooser.GetSelectedType();
    CleanProcedure* procedure = Current();
    auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS);
    // No chosen type means nothing is added. The checks come before the row is inserted, so list
    // and table cannot drift apart here.
    if (name.empty() || procedure == nullptr || steps == nullptr) return;
    const int row = steps->InsertItem(steps->GetItemCount(), U16(name));
    CleanStep step;
    step.procedureIndex = currentProcedure_;
    // The step is stored before it is edited, so that the editor works on the table's own copy. It
    // is reached through back() afterwards, because push_back may move the elements.
    procedure->push_back(step);
    EditStep(name, procedure->back());
    ShowStepText(row, procedure->back());
}

void CCleanConfigWnd::OnEditStepRow() {
    const int row = MarkedStep();
    auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS);
    if (row < 0 || steps == nullptr) return;
    CleanStep& step = (*Current())[size_t(row)];
    // The type is looked up from the name in column 0, so an edit keeps the step's type.
    EditStep(platform::Utf16ToUtf8(steps->GetItemText(row, 0)), step);
    ShowStepText(row, step);
}

void CCleanConfigWnd::OnRemoveStep() {
    const int row = MarkedStep();
    if (row < 0) return;
    // The same index is removed from the table and the list, which keeps them aligned without a
    // refill.
    Current()->erase(Current()->begin() + row);
    GetDlgItemAs<ReportListControl>(IDC_STEPS)->DeleteItem(row);
}

// Swaps two steps. The buttons pass MarkedStep() and its neighbour: with nothing marked, from is
// -1, and at either end to falls outside the procedure; both cases do nothing.
void CCleanConfigWnd::MoveStep(int from, int to) {
    CleanProcedure* procedure = Current();
    if (from < 0 || procedure == nullptr || to < 0 || size_t(to) >= procedure->size()) return;
    std::swap((*procedure)[size_t(from)], (*procedure)[size_t(to)]);
    FillStepList();
    auto* steps = GetDlgItemAs<ReportListControl>(IDC_STEPS);
    // Refilling removed the selection. Marking the moved step again lets repeated presses carry it
    // further.
    steps->SetItemState(to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    steps->SetSelectionMark(to);
    GotoDlgCtrl(steps);
}

// Remembers only the index, so a paste takes the steps as they are at that time, including changes
// made after the copy.
void CCleanConfigWnd::OnCopyProcedure() {
    if (Current() != nullptr) copySource_ = currentProcedure_;
}

// Replaces the current procedure with the copied one. With nothing copied, it offers to empty the
// current procedure instead.
void CCleanConfigWnd::OnPasteProcedure() {
    CleanProcedure* procedure = Current();
    if (procedure == nullptr) return;
    if (copySource_ < 0 || size_t(copySource_) >= table_->size()) {
        const std::u16string text = U16(English() ? "Empty the current options cleaning steps?" : "清空当前选项的清洗步骤?");
        const std::u16string caption = U16(English() ? "Warning" : "警告");
        const uint32_t flags = MB_OKCANCEL | MB_TOPMOST;
        // The prompt object is optional; without one the shell's message box asks.
        const int answer = prompts_ != nullptr ? prompts_->MessageBox(text, caption, flags, GetSafeHwnd())
                                               : shell::ShellMessageBox(text, caption, flags, GetSafeHwnd());
        if (answer == IDOK) {
            procedure->clear();
            FillStepList();
        }
    } else if (copySource_ != currentProcedure_) {
        *procedure = (*table_)[size_t(copySource_)];
        FillStepList();
    }
    // A copy serves one paste. The next paste without a new copy asks about emptying.
    copySource_ = -1;
}

void CCleanConfigWnd::RunStep() {
    // Static, because the progress window is given its address and must be able to read it for as
    // long as it lives.
    static const std::atomic<double> kNoProgress{0.0};
    COperationProgress progress(Loop(), 0, this);
    progress.SetOwnerWindow(GetOwnerWindow());
    progress.SetProgressSource(&kNoProgress);
    progress.Create(this);
    progress.SetTexts(U16(English() ? "Perform the cleaning procedure" : "执行清洗步骤"),
                      U16(English() ? "Perform the cleaning procedure successfully" : "执行清洗步骤完毕!"));
    progress.ShowWindow(SW_SHOW);  // the template is not visible by itself
    const int row = MarkedStep();
    // Sent rather than posted: the address of the step stays valid during the call, and the
    // progress window is removed only after the owner has handled it.
    if (row >= 0 && GetOwnerWindow() != 0)
        Loop().SendMessage(GetOwnerWindow(), request::kCleanStep, reinterpret_cast<uintptr_t>(&(*Current())[size_t(row)]));
    progress.DestroyWindow();
}

// Joins an earlier save thread first, since assigning to a joinable std::thread ends the program.
// The new thread captures only locals, so it does not touch the page. The message carries the
// table's address, so the table must live until the owner has handled it.
void CCleanConfigWnd::OnSave() {
    if (saver_.joinable()) saver_.join();
    const WindowHandle owner = GetOwnerWindow();
    if (owner == 0 || table_ == nullptr) return;
    UiLoop* loop = &Loop();
    CleanProcedureTable* table = table_;
    // The page does not wait: the main dialog writes the table with its own progress window.
    saver_ = std::thread([loop, owner, table] {
        loop->PostMessage(owner, request::kCleanTableSave, reinterpret_cast<uintptr_t>(table));
    });
}

void CCleanConfigWnd::OnImportCin() {
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kImportCin);
    // The import may have changed the steps, so the list is read again from the table once the
    // request returns.
    FillStepList();
}

void CCleanConfigWnd::OnExportCin() {
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kExportCin);
}
