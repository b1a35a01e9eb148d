// The work-printer range: the list of selectable head ranges, the selection stored beside the
// program, and the head-group counts of the model and of the selected range.
#include "boardlink/store/CParamStore.h"
#include "common/LangText.h"
#include "common/LeadingNumber.h"
#include "common/ScopedLock.h"
#include "common/Split.h"
#include "common/TextConvert.h"
#include "common/TextReplace.h"

void CParamStore::LoadPrinterSelectMode()
{
    workPrinterSelection_ = LeadingInt(FileText("m_printer_select_mode.txt"));
}

// GetPrinterTypeString is called for its side effect of filling entryFields_. The fourth field
// starts with the number, so "4G8C" gives 4; with fewer than four fields the result is 0, which
// UpdateHeadGroups replaces by half the heads.
int CParamStore::HeadsPerGroupOfModel()
{
    ScopedLock guard(&lock_);
    GetPrinterTypeString();
    return entryFields_.size() >= 4 ? LeadingInt(entryFields_[3]) : 0;
}

// Splits the model's heads into groups: 8 heads with 4 per group make 2 groups. The nested calls
// take lock_ again, so it has to be re-entrant.
void CParamStore::UpdateHeadGroups()
{
    ScopedLock guard(&lock_);
    const int heads = GetModelHeadCount();
    int perGroup = HeadsPerGroupOfModel();
    // Capping at the head count keeps the division below from giving 0 groups on a model that has
    // heads.
    if (perGroup > heads)
        perGroup = heads;
    if (perGroup == 0)
        perGroup = heads / 2;
    // A model of 0 or 1 heads, or a negative field, still has one head per group and one group.
    if (perGroup < 1)
        perGroup = 1;
    const int groups = heads / perGroup;
    headsPerGroup_ = perGroup;
    groupCount_ = groups < 1 ? 1 : groups;
}

void CParamStore::UpdateHeadGroupsForWorkRange()
{
    ScopedLock guard(&lock_);
    UpdateHeadGroups();
    // The number of groups stays that of the model and only the heads per group shrink: 4 selected
    // heads in 2 groups leave 2 each. UpdateHeadGroups has to run first, as it sets groupCount_ to
    // at least 1 and so makes the division valid.
    const int perGroup = workHeadCount_.load() / groupCount_.load();
    headsPerGroup_ = perGroup < 1 ? 1 : perGroup;
}

// Lists the ranges that start and end on steps of the group count, longest first for each start.
// With 4 heads and 2 groups that is H1 to H4, H1 to H2, H3 to H4. Entry 0 is therefore the whole
// machine, and groupCount_ must be up to date before the call.
void CParamStore::BuildWorkPrinterChoices()
{
    ScopedLock guard(&lock_);
    workPrinterChoices_.clear();
    const int heads = GetModelHeadCount();
    const int g = groupCount_.load() < 1 ? 1 : groupCount_.load();
    const std::string to = PickLangString("到", " to ");
    for (int a = 1; a <= heads; a += g) {
        for (int b = heads; b > 0 && b >= a; b -= g) {
            std::string entry = "H" + std::to_string(a);
            if (b != a)
                entry += to + "H" + std::to_string(b);
            workPrinterChoices_.push_back(entry);
        }
    }
}

int CParamStore::ApplyWorkPrinter()
{
    ScopedLock guard(&lock_);
    LoadPrinterSelectMode();
    workPrinterText_.clear();
    workHeadCount_ = GetModelHeadCount();
    firstHead_ = 0;
    const int selection = workPrinterSelection_.load();
    // Selection 0, or one outside the list, keeps the whole model set above. The list must have
    // been built before for any other selection to take effect.
    if (selection > 0 && static_cast<size_t>(selection) < workPrinterChoices_.size()) {
        const std::string& entry = workPrinterChoices_[static_cast<size_t>(selection)];
        workPrinterText_ = AnsiToWide(entry);
        std::string range = entry;
        // Both separators are replaced because the list may have been built in either language.
        // "H3 to H4" becomes "3,4", giving first head 2 (counted from 0) and 2 heads; "H3" alone
        // has one field and so counts as 1 head.
        ReplaceAll(range, "到", ",");
        ReplaceAll(range, " to ", ",");
        ReplaceAll(range, "H", "");
        const std::vector<std::string> fields = SplitLine(range, ',');
        workHeadCount_ = static_cast<int32_t>(fields.size());
        if (!fields.empty())
            firstHead_ = LeadingInt(fields[0]) - 1;
        if (fields.size() == 2)
            workHeadCount_ = LeadingInt(fields[1]) - LeadingInt(fields[0]) + 1;
    }
    // Has to come last, since it divides the workHeadCount_ just set.
    UpdateHeadGroupsForWorkRange();
    return selection;
}

WString CParamStore::GetWorkPrinterText()
{
    ScopedLock guard(&lock_);
    return workPrinterText_;
}

std::vector<std::string> CParamStore::GetWorkPrinterChoices()
{
    ScopedLock guard(&lock_);
    return workPrinterChoices_;
}
