#pragma once
// Small helpers of the settings pages: check boxes bound to fields, lists filled from a ';' list.
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogComboBox.h"

class CMessageInfoBase;

namespace settings {

// Checked when the field (scale 1, truncated) is 1, unchecked for every other value.
void ShowCheckValue(CMessageInfoBase& base, platform::ui::Dialog& dialog, int id, const std::string& parameter,
                    const std::string& messageName);
// The box state (0, 1, 2) is written when it differs from the field.
void WriteCheckValue(CMessageInfoBase& base, platform::ui::Dialog& dialog, int id, const std::string& parameter,
                     const std::string& messageName);
// Replaces the items with the ';'-separated list (blanks around an item dropped, empty items
// skipped) unless the list is already there; the first item is selected after a refill.
void FillComboFromList(platform::ui::ComboBoxControl* combo, const std::string& list);
bool IsEnglish(const platform::ui::Dialog& dialog);
// A message box of the page (its prompts, else the shell's), error icon, top-most.
void ShowPageMessage(platform::ui::Dialog& dialog, platform::ui::UiPrompts* prompts, const std::string& chinese,
                     const std::string& english);

}  // namespace settings
