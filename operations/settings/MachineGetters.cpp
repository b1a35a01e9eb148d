/*
 * Turns stored settings into bounded values for callers: masks, a band height, list texts and
 * prices. Dryer settings and the VSD position pass through one filter for non-finite numbers, then
 * get their own range rule. Pass height and pass-count text use the same head-group rule, so the
 * two must change together.
 */
#include "operations/settings/MachineGetters.h"

#include <cmath>
#include <cstdlib>

#include "boardlink/store/CParamStore.h"
#include "codec/Decode.h"
#include "common/IniFile.h"
#include "common/LangText.h"
#include "common/Paths.h"
#include "platform/os/TextCodec.h"

namespace {

constexpr int kNozzleRows = 800;
constexpr int kMinPassHeight = 150;
constexpr int kMaxDryLevel = 10;

double Setting(CParamStore& store, const char* key)
{
    // NaN and infinity become 0 because callers cast the result to int, which is undefined for
    // them.
    const double v = store.GetValue(key);
    return std::isfinite(v) ? v : 0.0;
}

uint16_t LevelMask(double value)
{
    // Truncation goes toward zero: 3.7 gives level 3 and mask 8, 12 falls back to level 0 and mask
    // 1.
    int n = int(std::trunc(value));
    if (n > kMaxDryLevel)
        n = 0;
    if (n < 0)
        return 0;  // a shift by a negative count is no level
    return uint16_t(1u << n);
}

double InkValue(const InkCountSource& source, const char* key)
{
    if (source.store.AreAllBoardsConnected() && source.board0Info != nullptr)
        return source.codec.getParmentValue(source.board0Info, key);
    const std::string text = ReadConfigIniValue("config.ini", "YMCK_Ink_droplet_size");
    return std::atof(text.c_str());
}

}  // namespace

uint8_t GetDryMode(CParamStore& store)
{
    const int v = int(std::trunc(Setting(store, "m_dry_mode")));
    return v > 2 || v < 0 ? 0 : uint8_t(v);
}

uint16_t GetDryLevelMask(CParamStore& store) { return LevelMask(Setting(store, "m_dry_level")); }

uint16_t GetDryAirVolumeMask(CParamStore& store) { return LevelMask(Setting(store, "m_dry_air_volume")); }

int GetPassHeight(CParamStore& store, int passIndex)
{
    const int groups = store.GetGroupCount();
    if (store.GetMaterialCount() > 1 && groups == 1)
        return kNozzleRows;
    const int base = passIndex >= 0 ? passIndex : int(store.GetStepCalibrationPass());
    // With one group an index stands for one more pass: index 0 means 2 passes, otherwise 1.
    const int passes = groups == 1 ? base + 2 : base + 1;
    const int first = store.GetFirstHeadIndex();
    const int end = first + store.GetWorkHeadCount();
    int rows = 0;
    // Steps through the heads of one group, adding 800 rows less the overlap at each joint. One
    // group of two heads overlapping by 20 gives 780 + 800 = 1580 rows, so 3 passes get 526.
    // Without the groups test a step of 0 would loop forever.
    if (groups > 0)
        for (int g = first + groups; g < end; g += groups)
            rows = int(rows + kNozzleRows - store.GetOverlapT(g - 1));
    rows += kNozzleRows;
    int height = passes > 0 ? rows / passes : rows;
    if (height < kMinPassHeight)
        height = kMinPassHeight;
    // Takes 100 rows off when the mapped height lies 0 to 99 past a multiple of 800, as 850 does;
    // a single pass is exempt.
    if (store.MapNozzleAcrossGroups(height) % kNozzleRows < 100 && passes != 1)
        height -= 100;
    return height;
}

std::string FormatPassCountText(CParamStore& store, int index)
{
    const int groups = store.GetGroupCount();
    if (store.GetMaterialCount() > 1 && groups == 1)
        return platform::Utf16ToUtf8(PickLangText(CString(u"普通;"), "Nomal;"));
    return std::to_string(groups == 1 ? index + 2 : index + 1);
}

std::string GetPrintVsdName(CParamStore& store)
{
    if (store.GetVsdEntryCount() == 0)
        store.LoadVsdTable();
    // Counted again since the load may have filled the table; the clamp below needs at least one
    // entry.
    const int count = store.GetVsdEntryCount();
    if (count == 0)
        return std::string();
    int position = int(std::trunc(Setting(store, "m_print_vsd")));
    if (position >= count)
        position = count - 1;
    if (position < 0)
        position = 0;
    return store.GetVsdNameAt(position);
}

std::string ReadConfigIniValue(const std::string& fileName, const std::string& key)
{
    const CString value = ReadIniString(CString(u"Config"), platform::Utf8ToUtf16(key), CString(), GetExeDir() + fileName);
    return platform::Utf16ToUtf8(value);
}

double GetBigDropsPerLitre(const InkCountSource& source) { return InkValue(source, "m_big_count_per_L"); }
double GetMiddleDropsPerLitre(const InkCountSource& source) { return InkValue(source, "m_middle_count_per_L"); }
double GetSmallDropsPerLitre(const InkCountSource& source) { return InkValue(source, "m_small_count_per_L"); }
double GetInkPrice(const InkCountSource& source) { return InkValue(source, "m_ink_price"); }

void WriteInkCountSettings(_Message* board0Info, const WriteParameterFn& write)
{
    for (const char* name : {"m_big_count_per_L", "m_middle_count_per_L", "m_small_count_per_L", "m_ink_price"})
        write(board0Info, name);
}

void WriteAccountId(_Message* board0Info, const WriteParameterFn& write) { write(board0Info, "m_accountid"); }

bool IsSelectedJobPrinting(bool printJobRunning, int selectedListIndex, int printingListIndex)
{
    // The test for 0 or above keeps two indexes of -1 from counting as a match.
    return printJobRunning && selectedListIndex >= 0 && selectedListIndex == printingListIndex;
}
