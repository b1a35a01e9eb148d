// The printer type, work-printer range, head and group selection and picture position of the
// print command page; all but the printer type live in option files beside the program.
#include <string>
#include <vector>

#include "boardlink/store/ChannelNames.h"
#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "settings/CAdvancedSetupWnd.h"
#include "settings/PageControls.h"
#include "settings/PrinterTypeLists.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {

// A null read result becomes empty text, so callers cannot tell an unreadable option file from an
// empty one.
std::string ReadOptionText(const char* name) {
    const std::unique_ptr<char[]> data = ReadTextFileRaw(GetExeDir() + name);
    return data ? std::string(data.get()) : std::string();
}

void WriteOptionText(const char* name, const std::string& text) {
    WriteTextFile(GetExeDir() + name, text.data(), int32_t(text.size()));
}

}  // namespace

// The new items must be in the box before ShowCombo runs, because the stored type can only be
// selected from entries that exist.
void CAdvancedSetupWnd::FillPrinterTypeList() {
    ComboBoxControl* combo = Combo(IDC_PRINTER_TYPE);
    if (combo == nullptr) return;
    std::string table;
    if (const std::unique_ptr<char[]> data = ReadWholeFile(GetExeDir() + "printerdef.txt")) table = data.get();
    // The store's rule, so the page lists the entries the store looks up.
    table = PutInChannelNameText(table, ReadTextFile(GetExeDir() + "sp.txt"));
    combo->ResetContent();
    const std::vector<std::u16string> items = printertype::PrinterTypeItems(table);
    for (size_t i = 0; i < items.size(); ++i) combo->InsertString(int(i), items[i]);
    ShowCombo(IDC_PRINTER_TYPE, "m_printer_type");
}

// The range list depends on the head and group counts of the current layout, so a change of
// printer type has to refresh the layout before calling this. Refilling drops the selection; the
// last step restores it from the option file.
void CAdvancedSetupWnd::FillPrinterSelectList() {
    ComboBoxControl* combo = Combo(IDC_PRINTER_SELECT);
    if (combo == nullptr) return;
    const int heads = GetHeadCount();
    const int groups = GetLayoutGroupCount();
    const std::vector<std::string> items = printertype::PrinterSelectItems(heads, groups, English());
    // No heads or no groups in the printer type: the list stays empty, and the log says why.
    if (items.empty()) {
        AppendLogLine("work-printer range list left empty: " + std::to_string(heads) + " heads in " +
                          std::to_string(groups) + " groups",
                      nullptr);
    }
    std::string list;
    for (const std::string& item : items) list += item + ";";
    combo->ResetContent();
    settings::FillComboFromList(combo, list);
    LoadPrinterSelectMode();
}

void CAdvancedSetupWnd::LoadPrinterSelectMode() {
    ComboBoxControl* combo = Combo(IDC_PRINTER_SELECT);
    if (combo == nullptr) return;
    const int index = LeadingInt(ReadOptionText(kPrinterSelectFile));
    // The file holds a list position, not a text. With 3 items in the list, a saved 2 selects the
    // last one, while a saved 5 or -1 leaves the box without a selection. The file itself is not
    // corrected here.
    combo->SetCurSel(index >= 0 && index < combo->GetCount() ? index : -1);
}

// Without any values in the file, each box is checked, so everything counts as selected until a
// choice is saved. A file shorter than the box list leaves the remaining boxes as they are: values
// 1 and 0 check box 0, clear box 1 and do not touch boxes 2 and 3.
void CAdvancedSetupWnd::LoadFlagBoxes(const char* file, const std::array<int, 4>& boxes) {
    const std::vector<int> values = printertype::FlagFileValues(ReadOptionText(file));
    for (size_t k = 0; k < boxes.size(); ++k) {
        ButtonControl* box = Button(boxes[k]);
        if (box == nullptr) continue;
        if (values.empty())
            box->SetCheck(BST_CHECKED);
        else if (k < values.size())
            box->SetCheck(values[k] != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CAdvancedSetupWnd::LoadWorkPrinters() { LoadFlagBoxes(kWorkPrinterFile, kHeadBoxes); }
void CAdvancedSetupWnd::LoadWorkGroups() { LoadFlagBoxes(kWorkGroupFile, kGroupBoxes); }

// Hides the boxes from index n upward: a count of 2 hides 15796 and 15802, and 0 hides all four. A
// negative count or one of 4 and more changes nothing. Boxes are never shown again here, so the
// count has to be set before this runs.
void CAdvancedSetupWnd::ShowGroupBoxes() {
    const int32_t n = headGroupCount_;
    if (n >= 4 || n < 0) return;
    for (int k = n; k < 4; ++k)
        if (DialogControl* box = GetDlgItem(kGroupBoxes[size_t(k)])) box->ShowWindow(SW_HIDE);
}

// All four boxes of each row are read, including group boxes hidden by ShowGroupBoxes, so the
// position in a file always matches the box index that LoadFlagBoxes uses.
void CAdvancedSetupWnd::SaveHeadGroupSelection() {
    std::array<int, 4> heads{};
    std::array<int, 4> groups{};
    for (size_t k = 0; k < 4; ++k) {
        heads[k] = IsDlgButtonChecked(kHeadBoxes[k]);
        groups[k] = IsDlgButtonChecked(kGroupBoxes[k]);
    }
    WriteOptionText(kWorkPrinterFile, printertype::FlagFileText(heads));
    WriteOptionText(kWorkGroupFile, printertype::FlagFileText(groups));
}

// The order matters: the new type is written first, ReadHeadLayout then renews the layout, and
// only then is the range list rebuilt from the new counts. The owner is asked to apply the
// settings before it hears of the type change.
void CAdvancedSetupWnd::OnCbnSelchangePrinterType() {
    WriteCombo(IDC_PRINTER_TYPE, "m_printer_type");
    ReadHeadLayout();
    FillPrinterSelectList();
    if (GetOwnerWindow() == 0) return;
    Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
    Loop().SendMessage(GetOwnerWindow(), request::kPrinterTypeChanged);
}

void CAdvancedSetupWnd::OnCbnSelchangePrinterSelect() {
    ComboBoxControl* combo = Combo(IDC_PRINTER_SELECT);
    if (combo == nullptr) return;
    // With nothing selected this stores -1, which LoadPrinterSelectMode reads back as no
    // selection. The choice lives only in this file, so no apply request is sent.
    WriteOptionText(kPrinterSelectFile, std::to_string(combo->GetCurSel()));
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kPrinterTypeChanged);
}

void CAdvancedSetupWnd::LoadPicturePosition() {
    ComboBoxControl* combo = Combo(IDC_PICTURE_POSITION);
    if (combo == nullptr) return;
    combo->ResetContent();
    // Both languages list the positions in the same order, so a saved index keeps its meaning when
    // the language changes: 0 is right, 1 centre, 2 left.
    settings::FillComboFromList(combo, English() ? "Right;Center;Left" : "右;居中;左");
    const int index = LeadingInt(ReadTextFile(GetExeDir() + kCenterFile));
    combo->SetCurSel(index >= 0 && index < combo->GetCount() ? index : -1);
}

void CAdvancedSetupWnd::SavePicturePosition() {
    ComboBoxControl* combo = Combo(IDC_PICTURE_POSITION);
    if (combo == nullptr) return;
    WriteOptionText(kCenterFile, std::to_string(combo->GetCurSel()));
}
