#pragma once
// Small helpers of the settings pages: lists filled from a ';' list, the language, messages.
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogComboBox.h"

namespace settings {

// Replaces the items with the ';'-separated list (blanks around an item dropped, empty items
// skipped) unless the list is already there; the first item is selected after a refill.
void FillComboFromList(platform::ui::ComboBoxControl* combo, const std::string& list);
bool IsEnglish(const platform::ui::Dialog& dialog);
// A message box of the page (its prompts, else the shell's), error icon, top-most.
void ShowPageMessage(platform::ui::Dialog& dialog, platform::ui::UiPrompts* prompts, const std::string& chinese,
                     const std::string& english);

}  // namespace settings
