/*
 * Helpers shared by the settings pages: they fill a combo box from a text list and show a page
 * message in the dialog's language. Texts arrive as UTF-8 and are converted to UTF-16 for the
 * controls and message boxes.
 */
#include "settings/PageControls.h"

#include <vector>

#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace settings {

void FillComboFromList(ComboBoxControl* combo, const std::string& list) {
    if (combo == nullptr) return;
    std::vector<std::u16string> items;
    size_t start = 0;
    // The test includes start == size, so an empty list or one ending in ';' gives one last empty
    // item, which is skipped. After the final item start becomes size + 1 and the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        const size_t first = item.find_first_not_of(' ');
        const size_t last = item.find_last_not_of(' ');
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        if (!item.empty()) items.push_back(platform::Utf8ToUtf16(item));
        start = end + 1;
    }
    // Count and order must both match. Returning early keeps the user's selection, which a refill
    // would set back to the first item.
    bool same = combo->GetCount() == int(items.size());
    for (int i = 0; same && i < combo->GetCount(); ++i) same = combo->GetLBText(i) == items[size_t(i)];
    if (same) return;
    combo->ResetContent();
    for (const std::u16string& item : items) combo->AddString(item);
    combo->SetCurSel(0);
}

bool IsEnglish(const Dialog& dialog) { return dialog.GetLanguage() == DialogLanguage::English; }

void ShowPageMessage(Dialog& dialog, UiPrompts* prompts, const std::string& chinese, const std::string& english) {
    const std::u16string text = platform::Utf8ToUtf16(IsEnglish(dialog) ? english : chinese);
    const uint32_t flags = MB_ICONERROR | MB_OK | MB_TOPMOST;
    if (prompts != nullptr)
        prompts->MessageBox(text, std::u16string(), flags, dialog.GetSafeHwnd());
    else
        shell::ShellMessageBox(text, std::u16string(), flags, dialog.GetSafeHwnd());
}

}  // namespace settings
