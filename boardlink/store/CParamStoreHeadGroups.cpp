// Joining stacked head groups and side-by-side heads: group overlaps, grille spacing, the nozzle
// mapping across groups and the ink sequences of the heads' nozzle rows.
#include <cmath>
#include <cstdio>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/StoreHelpers.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {
constexpr double kMmPerInch = 25.4;
constexpr int kNozzlesPerRow = 800;
constexpr int kRowsPerHead = 4;

std::string Key(const char* pattern, int a) { return pattern + std::to_string(a); }

// Here the pattern is a real format string and needs two integer places, whereas Key simply
// appends its number. "m_grille_spacel%d%d" with 1 and 2 gives "m_grille_spacel12".
std::string Key2(const char* pattern, int a, int b)
{
    char key[64];
    std::snprintf(key, sizeof key, pattern, a, b);
    return key;
}
}  // namespace

// Values beyond 10 in either direction count as no offset; 10 and -10 themselves are kept.
double CParamStore::GetGroupSpacingOffset()
{
    const double v = Setting("group_spacing_offset");
    return std::fabs(v) > 10.0 ? 0.0 : v;
}

int CParamStore::GetOverlapOffset()
{
    const double v = Setting("overlap_offset");
    return std::fabs(v) > 10.0 ? 0 : ToInt(v);
}

// Type 1 is folded into 0, as are values outside 0 to 200.
int CParamStore::GetOverlapType()
{
    const int v = ToInt(Setting("m_overlap_type"));
    return v < 0 || v > 200 || v == 1 ? 0 : v;
}

int CParamStore::GetGroupOverlap(int n)
{
    if (n < 0)
        return 0;
    const int v = ToInt(Setting(Key("m_group_overlap", n)));
    if (v < 0 || v > 1600)
        return 0;
    return IsPrinterType8C1G() && !IsCalibrationPrint() ? EvenTowardZero(v) : v;
}

// The setting is stored in tenths: 25 gives 2.5. Negative values give 0, and there is no upper
// limit.
double CParamStore::GetOverlapLeft(int n)
{
    const double v = Setting(Key("m_overlapl", n));
    return v < 0.0 ? 0.0 : v / 10.0;
}

double CParamStore::GetOverlapRight(int n)
{
    const double v = Setting(Key("m_overlapr", n));
    return v < 0.0 ? 0.0 : v / 10.0;
}

// The overlap at position s. The first g - 1 positions have none and give 0; what follows depends
// on the printer type, and calibration prints skip both special cases.
double CParamStore::GetOverlapT(int s)
{
    const int g = GetGroupCount();
    if (s < g - 1)
        return 0.0;
    if (IsPrinterType8C1G() && !IsCalibrationPrint()) {
        if (s == 0)
            return EvenTowardZero(ToInt(Setting(Key("m_overlapt", 0))));
        // 64-bit: blank cells read as very large values.
        const auto even = [](int64_t x) { return x - x % 2; };
        int64_t sum = 0;
        // Adds up the earlier overlaps in the same column, which are g positions apart. With g = 2
        // and s = 5 these are positions 1 and 3.
        for (int k = s % g; k <= s - 1; k += g)
            sum += ToInt(Setting(Key("m_overlapt", k)));
        const int64_t v = ToInt(Setting(Key("m_overlapt", s)));
        // Rounds the running totals, not the single overlap, so that rounding losses do not pile
        // up along a column. With an earlier sum of 5 and v = 3 the result is 8 - 4 = 4, and the
        // total of the results stays 8.
        return static_cast<double>(even(v + sum) - even(sum));
    }
    if (s < 0)
        return 0.0;
    double v = Setting(Key("m_overlapt", s));
    if (v < 0.0 || v > 800.0)
        v = 0.0;
    if (IsPrinterType8C4G() && !IsCalibrationPrint()) {
        const int half = GetModelHeadCount() / 2;
        // Only the two positions on either side of the middle are corrected: with 8 heads, 3 and
        // 4. This comes after the range check, so the result may be below 0.
        if (s == half || s + 1 == half)
            v -= GetOverlapOffset();
    }
    return v;
}

double CParamStore::GetGrilleSpaceLeft(int head, int set)
{
    // The key takes the set first and then the head, the reverse of the parameter order.
    double v = Setting(Key2("m_grille_spacel%d%d", set, head));
    if (IsPrinterType8C4G() && !IsCalibrationPrint() && head >= GetModelHeadCount() / 2)
        v -= GetGroupSpacingOffset() / GetXPrintResolution() * kMmPerInch;
    return v;
}

double CParamStore::GetGrilleSpaceRight(int head, int set)
{
    double v = Setting(Key2("m_grille_spacer%d%d", set, head));
    if (IsPrinterType8C4G() && !IsCalibrationPrint() && head >= GetModelHeadCount() / 2)
        v -= GetGroupSpacingOffset() / GetXPrintResolution() * kMmPerInch;
    return v;
}

double CParamStore::GetHeadGrilleSpaceLeft(int head) { return GetGrilleSpaceLeft(head, GetCurrentVsdIndex()); }

double CParamStore::GetHeadGrilleSpaceRight(int head) { return GetGrilleSpaceRight(head, GetCurrentVsdIndex()); }

// Turns a nozzle number counted across the joined groups into one that counts every head's 800
// nozzles in full. With g = 1, three working heads from index 0 and overlaps of 10, nozzle 1000
// lies in the second group, which starts after 790, and becomes 1000 - 790 + 800 = 1010.
int CParamStore::MapNozzleAcrossGroups(int n)
{
    if (n <= kNozzlesPerRow)
        return n;
    const int g = GetGroupCount();
    const int end = GetFirstHeadIndex() + GetWorkHeadCount();
    int sum = 0;
    int m = 0;
    for (int e = g; e < end; e += g) {
        sum = ToInt(sum + kNozzlesPerRow - GetOverlapT(e - 1));
        ++m;
        // Stops at the group whose own range holds n. If none does, the last group's sum and m are
        // used, and if the loop never runs n comes back unchanged.
        if (sum < n && n <= sum + kNozzlesPerRow - GetOverlapT(e + g - 1))
            break;
    }
    // 64-bit: unchecked overlap settings can make the sum very large.
    return static_cast<int>(int64_t{n} - sum + int64_t{m} * g * kNozzlesPerRow);
}

void CParamStore::GetGrilleSpacing(double* right, double* left, int count)
{
    if (!right || !left)
        return;
    // The first element is cleared whatever count is, so both arrays need room for at least one
    // value even when count is 0.
    right[0] = 0.0;
    left[0] = 0.0;
    for (int i = 0; i < count; ++i) {
        right[i] = GetHeadGrilleSpaceRight(i) / kMmPerInch;
        left[i] = GetHeadGrilleSpaceLeft(i) / kMmPerInch;
    }
}

void CParamStore::GetGrilleSpacingInHeadOrder(double* right, double* left, int count)
{
    if (!right || !left)
        return;
    right[0] = 0.0;
    left[0] = 0.0;
    ScopedLock guard(&lock_);  // the order table is refilled by every caller
    const uint8_t* order = GetHeadInterleaveTable();
    // The head order table has 128 places.
    for (int i = 0; i < count && i < kHeadTableSize; ++i) {
        right[i] = GetHeadGrilleSpaceRight(order[i]) / kMmPerInch;
        left[i] = GetHeadGrilleSpaceLeft(order[i]) / kMmPerInch;
    }
}

namespace {
// Keeps the low eight bits and reads them as signed, so a stored 255 becomes -1, the value
// FillInkSequence tests for as blank.
int8_t AsByte(int v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)); }
}  // namespace

// Tells a setting that is absent from one stored as 0, which the value alone would not show. A
// missing message or codec counts as absent.
bool CParamStore::HasSetting(const std::string& key)
{
    ScopedLock guard(&lock_);
    _Message* msg = FindMessage(kSettingsMessage);
    return msg != nullptr && codec_ != nullptr && codec_->getIndex(msg, key) >= 0;
}

int8_t CParamStore::InkSequenceEntry(int index)
{
    const std::string key = Key("m_ink_sequence", index);
    // Read as 0, a row without an entry would print channel 0 (Y) whatever its head carries.
    if (index < 0 || !HasSetting(key))
        return static_cast<int8_t>(((index % kRowsPerHead) + kRowsPerHead) % kRowsPerHead);
    return AsByte(ToInt(Setting(key)));
}

// With an order table the rows move in blocks of four: if order[0] is 2, the first four places
// come from entries 8 to 11. With blankToRow a -1 is replaced by the row's own number within its
// head; without it the -1 reaches the caller.
void CParamStore::FillInkSequence(int8_t* buffer, int count, bool blankToRow, const uint8_t* order)
{
    for (int i = 0; i < count; ++i) {
        const int index = order ? kRowsPerHead * order[i / kRowsPerHead] + i % kRowsPerHead : i;
        int8_t v = InkSequenceEntry(index);
        if (blankToRow && v == -1)
            v = static_cast<int8_t>(i % kRowsPerHead);
        buffer[i] = v;
    }
}

void CParamStore::GetInkSequence(int8_t* buffer, int h)
{
    if (buffer)
        FillInkSequence(buffer, kRowsPerHead * h, true, nullptr);
}

void CParamStore::GetInkSequenceInHeadOrder(int8_t* buffer, int h)
{
    if (!buffer)
        return;
    ScopedLock guard(&lock_);  // the order table is refilled by every caller
    const uint8_t* order = GetHeadInterleaveTable();
    // The head order table has 128 places.
    const int heads = h < kHeadTableSize ? h : kHeadTableSize;
    FillInkSequence(buffer, kRowsPerHead * heads, true, order);
}

// Writes the same sequence twice, so the buffer needs 8 * h places. Blank entries stay -1 here,
// unlike in GetInkSequence.
void CParamStore::GetInkSequenceTwice(int8_t* buffer, int h)
{
    if (!buffer)
        return;
    const int half = kRowsPerHead * h;
    FillInkSequence(buffer, half, false, nullptr);
    if (half > 0)
        FillInkSequence(buffer + half, half, false, nullptr);
}

namespace {
// Entries lie in blocks of eight; g moves on by whole blocks and rowOffset picks the first or
// second four. For i = 5, g = 1 and rowOffset = 4 the index is 8 + 8 + 4 + 1 = 21.
int GroupRowIndex(int i, int g, int rowOffset) { return 8 * (i / 4) + 8 * g + rowOffset + i % 4; }
}  // namespace

void CParamStore::GetInkSequenceForGroup(int8_t* buffer, int h, int g)
{
    if (!buffer)
        return;
    const int half = kRowsPerHead * h;
    // With eight such channels the settings and g play no part: each head gets 0, 1, 2, 3 in the
    // first half of the buffer and 3, 2, 1, 0 in the second.
    if (HasEightSpChannels()) {
        for (int i = 0; i < half; ++i) {
            buffer[i] = static_cast<int8_t>(i % 4);
            buffer[half + i] = static_cast<int8_t>(3 - i % 4);
        }
        return;
    }
    for (int i = 0; i < half; ++i) {
        const int8_t v = InkSequenceEntry(GroupRowIndex(i, g, 0));
        buffer[i] = v;
        buffer[half + i] = v;
    }
}

// The first half of the buffer takes the first four entries of each block and the second half the
// other four, so 8 * h places are written.
void CParamStore::GetGroupInkSequenceHalves(int8_t* buffer, int h, int g)
{
    if (!buffer)
        return;
    const int half = kRowsPerHead * h;
    for (int i = 0; i < half; ++i) {
        buffer[i] = InkSequenceEntry(GroupRowIndex(i, g, 0));
        buffer[half + i] = InkSequenceEntry(GroupRowIndex(i, g, 4));
    }
}

void CParamStore::GetInkSequenceByGroup(int8_t* buffer, int h, int g)
{
    if (!buffer)
        return;
    // The halves must be filled first, because the reduction then works on the same 8 * h places.
    GetGroupInkSequenceHalves(buffer, h, g);
    ReduceInkSequenceModulo4(buffer, 8 * h);
}
