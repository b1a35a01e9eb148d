// The machine table files of the parameter store: VSD table, data-socket map, colour index,
// warning light; the parsing rules are in MachineTables.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MachineTables.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/Paths.h"
#include "common/ScopedLock.h"
#include "common/TextConvert.h"

// Returns 0 when the user's own table is chosen and -1 when a built-in one stands in. The maps are
// cleared first because the parsed entries replace the old ones entirely.
int CParamStore::LoadVsdTable()
{
    ScopedLock guard(&lock_);
    vsdByName_.clear();
    vsdByPosition_.clear();
    vsdNames_.clear();
    int result = 0;

    Cwinpcap* board = boards_.empty() ? nullptr : boards_[0];
    char userId[32];
    std::snprintf(userId, sizeof userId, "%d", board ? ToInt(board->GetParamValue("板卡信息", "m_user_id")) : 0);
    const std::string version = FormatHeadBoardVersionA();
    const std::string userPath = GetExeDir() + "VSD/" + userId + "/" + version + ".txt";
    vsdText_ = AnsiToWide(std::string(".../VSD/") + userId + "/" + version + ".txt");

    std::string path;
    // The tests run left to right, so the head board version is asked for only when the file
    // exists and there is a board. A version whose low 16 bits are 0 counts as not known, and the
    // built-in table is taken.
    if (FileExists(userPath) && board != nullptr && (WaitHeadBoardVersion() & 0xFFFF) != 0) {
        path = userPath;
    } else {
        vsdText_ = AnsiToWide(PickLangString("无VSD文件", "No VSD file"));
        result = -1;
        path = GetExeDir() + DefaultVsdFileName(GetGroupCount(), IsTestPrintMode(), GetTotalHeadCount());
    }
    std::string text = ReadTextFile(path);
    // An empty or unreadable table of either kind ends at "vsd.txt"; result keeps the value set
    // above.
    if (text.empty()) {
        path = GetExeDir() + "vsd.txt";
        text = ReadTextFile(path);
    }
    vsdPath_ = path;

    // Keyed by entry, so the settings' VSD index names an entry whatever blank or short lines the
    // file holds; each entry keeps the numbers its name had after its line.
    const VsdTable table = ParseVsdTable(text);
    vsdByName_ = table.byName;
    int32_t position = 0;
    for (const auto& [line, numbers] : table.byLine) vsdByPosition_[position++] = numbers;
    vsdNames_ = table.names;
    return result;
}

double CParamStore::GetVsdValue(std::string name)
{
    ScopedLock guard(&lock_);
    auto it = vsdByName_.find(name);
    // -1.0 stands for an unknown name. The table is not loaded here, so before LoadVsdTable has
    // run every name is unknown.
    if (it == vsdByName_.end() || it->second.empty()) return -1.0;
    return it->second[0];
}

double CParamStore::GetCurrentVsdValue()
{
    ScopedLock guard(&lock_);
    // Loads the table on first use. A negative index is corrected in the stored member too, while
    // an index past the last entry is left alone and reads as 0.0.
    if (vsdByPosition_.empty()) LoadVsdTable();
    int index = currentVsdIndex_.load();
    if (index < 0) {
        index = 0;
        currentVsdIndex_ = 0;
    }
    auto it = vsdByPosition_.find(index);
    return it == vsdByPosition_.end() || it->second.empty() ? 0.0 : it->second[0];
}

double CParamStore::GetXPrintSpeedHz()
{
    int level = IsCalibrationPrint() ? GetCalibrationPrintSpeed() : GetPrintSpeed();
    if (level < 0 || level > 3) level = 0;
    ScopedLock guard(&lock_);
    auto it = vsdByName_.find(currentVsdName_);
    double hz = 0.0;
    // The number at index 0 is the one GetVsdValue returns, so level 0 to 3 takes index 1 to 4, in
    // thousands: a 12 there gives 12000. The size test covers entries that are too short, and a
    // missing or non-positive speed becomes 8000.
    if (it != vsdByName_.end() && it->second.size() > size_t(level + 1)) hz = it->second[size_t(level + 1)] * 1000.0;
    return hz > 0.0 ? hz : 8000.0;
}

std::string CParamStore::GetVsdName()
{
    ScopedLock guard(&lock_);
    if (vsdByName_.empty()) LoadVsdTable();
    if (vsdByName_.empty()) return std::string();
    double vsd = GetPrintVsd();
    // Written as a negated test so that a NaN becomes 0 as well as a negative value. The
    // comparison with the map size comes before the cast, which keeps the cast in range: with
    // three names, 7 selects the third.
    if (!(vsd > 0.0)) vsd = 0.0;
    const size_t steps = vsd >= double(vsdByName_.size()) ? vsdByName_.size() - 1 : size_t(vsd);
    auto it = vsdByName_.begin();
    std::advance(it, std::min(steps, vsdByName_.size() - 1));
    return it->first;
}

// Counts in name order, the order GetVsdName steps through, not in the file order of
// vsdByPosition_. An unknown name gives the number of entries, one past the last position, and not
// -1.
int CParamStore::FindVsdIndex(const std::string& name)
{
    ScopedLock guard(&lock_);
    int position = 0;
    for (const auto& entry : vsdByName_) {
        if (entry.first == name) return position;
        ++position;
    }
    return position;
}

WString CParamStore::GetVsdPathText()
{
    ScopedLock guard(&lock_);
    return vsdText_;
}

std::string CParamStore::GetVsdFilePath()
{
    ScopedLock guard(&lock_);
    return vsdPath_;
}

int CParamStore::GetDataSocketMapEntry(int i)
{
    char key[40];
    std::snprintf(key, sizeof key, "data_socket_map%d", i);
    return ToInt(GetValue(key));
}

std::vector<int32_t> CParamStore::GetDataSocketMap()
{
    ScopedLock guard(&lock_);
    const std::string text = ReadTableFile(DataSocketMapFileName(GetModelHeadCount()));
    // The callback reads the stored entries only if the file lists too few sockets. It runs inside
    // this call, so capturing this is enough.
    return BuildDataSocketMap(text, GetTotalHeadCount(), IsTwoHead(), [this](int i) { return GetDataSocketMapEntry(i); });
}

std::vector<int32_t> CParamStore::LoadColorIndex() { return ReadColorIndex(); }

bool CParamStore::GetWarnLight(int) { return ReadWarnLight(); }

void CParamStore::SetParam(const std::string& name, double value, std::vector<std::string>& changes,
                           const std::string& messageName)
{
    _Message* msg = FindMessage(messageName);
    if (codec_ != nullptr && msg != nullptr) codec_->setValue(msg, name, value);
    changes.push_back(name);
}

double CParamStore::GetTwoWayAdjust(int index)
{
    char key[40];
    std::snprintf(key, sizeof key, "adjusted_two_way%d", index);
    return GetValue(key);
}
