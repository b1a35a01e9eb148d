#pragma once
// Fills a combo box from a ";"-separated list unless it already holds exactly that list, so a
// dialog that refills its choices keeps the user's selection. Works with any combo box type that
// offers the usual members: GetCount(), GetLBText(int, CString&), ResetContent(),
// AddString(const CString&) and SetCurSel(int).

#include "common/TextSplit.h"
#include "platform/os/WideString.h"

template <typename ComboBox>
void FillComboFromList(ComboBox& combo, const CString& list) {
    CString current;
    const int count = combo.GetCount();
    for (int i = 0; i < count; ++i) {
        CString item;
        combo.GetLBText(i, item);
        if (i > 0) current += u';';
        current += item;
    }
    if (current == list) return;
    combo.ResetContent();
    for (const CString& item : SplitCString(list, u";")) combo.AddString(item);
    combo.SetCurSel(0);
}
