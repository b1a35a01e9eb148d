// The horizontal calibration lists of the job's working heads, and the two-pass mode switch.
#include <algorithm>
#include <cstdio>

#include "boardlink/store/CParamStore.h"
#include "common/ScopedLock.h"

namespace {

// Fills one list: values 0-3 of every working head in position order, then values 4-7.
template <typename Place>
void FillList(CParamStore& store, double* list, int direction, int32_t headCount,
              const std::vector<int32_t>& working, Place place)
{
    // A caller may pass null for a list it does not need.
    if (list == nullptr)
        return;
    size_t i = 0;
    for (int half = 0; half < 2; ++half) {
        for (int32_t p = 0; p < headCount; ++p) {
            if (std::find(working.begin(), working.end(), p) == working.end())
                continue;
            const auto [group, head] = place(p);
            for (int v = half * 4; v < half * 4 + 4; ++v) {
                char key[16];
                // The hexadecimal digit keeps the head to one character: direction 1, head 10 and
                // value 5 give "1A5".
                std::snprintf(key, sizeof key, "%d%X%d", direction, unsigned(head) & 0xF, v);
                // The index moves on only for working heads, so the list has no gaps. With heads 0
                // and 2 working, places 0-3 and 4-7 hold their values 0-3, and places 8-15 their
                // values 4-7. The list needs eight places per working head.
                list[i++] = store.GetHorCalibration(key, group);
            }
        }
    }
}

}  // namespace

void CParamStore::GetHorCalibrationLists(double* listA, double* listB, int32_t headCount,
                                         std::vector<int32_t> workingHeads)
{
    // Sixteen heads make a group: position 18 is head 2 of group 1.
    auto place = [](int32_t p) { return std::pair<int, int>(p / 16, p % 16); };
    FillList(*this, listA, 0, headCount, workingHeads, place);
    FillList(*this, listB, 1, headCount, workingHeads, place);
}

void CParamStore::GetHorCalibrationListsInterleaved(double* listA, double* listB, int32_t headCount,
                                                    std::vector<int32_t> workingHeads)
{
    ScopedLock guard(&lock_);  // the table is refilled by every caller
    const uint8_t* table = GetHeadInterleaveTable();
    // Here the table entry, not the position, is split into group and head. Positions from 128 on
    // lie outside the table and use entry 0, that is group 0, head 0.
    auto place = [table](int32_t p) {
        const uint8_t entry = p < 128 ? table[p] : 0;
        return std::pair<int, int>(entry / 16, entry % 16);
    };
    FillList(*this, listA, 0, headCount, workingHeads, place);
    FillList(*this, listB, 1, headCount, workingHeads, place);
}

uint16_t CParamStore::Get2PassMode() { return GetValue("m_2pass_mode") == 1.0 ? 1 : 0; }
