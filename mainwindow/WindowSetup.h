#pragma once
// Pieces of the main window's set-up: the combos' contents, the adapter field's text and the
// start-up check of the job list.
#include <string>
#include <vector>

#include "boardlink/records/JobList.h"
#include "platform/ui/UiCombo.h"

inline constexpr const char* kFeatherItemsEnglish =
    "None; Weak; Medium; Strong; Ultra; Uniform; Customize; Mode 1; Mode 2; Mode 3; Mode 4; Mode 5; Mode 6; "
    "Mode 7; Mode 8; Mode 9; Mode 10; Mode 11; Mode 12; Mode 13";
inline constexpr const char* kFeatherItemsChinese =
    "无;弱;中;强;超;均匀;自定义;模式1;模式2;模式3;模式4;模式5;模式6;模式7;模式8;模式9;模式10;模式11;模式12;模式13";

// "YMCK", "Y", "M", "C", "K", then the '$'-separated names of "sp.txt" when there are more than
// three, else the four default spot channel names of the language.
std::vector<std::u16string> ChannelItems(const std::string& spText, bool english);
// "Mac" for 18 or a value above 255 taken as unsigned (one board: -1); else the value.
std::u16string MacText(int value);
// Empties the combo, adds one item per ';'-piece, selects item 0 (UI thread).
void FillComboFromString(platform::ui::UiCombo& combo, const std::u16string& text);
// The same with a split that stops at the first empty piece.
void FillComboFromText(platform::ui::UiCombo& combo, const std::u16string& text);
// The three print directions of the language (strings 215, 214, 213).
std::vector<std::u16string> DirectionItems();
// Removes the jobs whose PRN file is gone or whose header tag is unknown, then renumbers the
// rest (removal renumbers them); the number removed.
int DropUnreadableJobs(JobList& jobs);
