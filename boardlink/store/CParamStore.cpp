// The store itself: construction and its files, binding, value access, the board list, the head
// order table, the VSD tables and the current print settings.
#include "boardlink/store/CParamStore.h"

#include <json/json.h>

#include <cmath>
#include <limits>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/ChannelNames.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/LocalConfig.h"
#include "common/Paths.h"
#include "common/ScopedLock.h"

CParamStore::CParamStore()
{
    LoadMaterialList();

    int32_t length = 0;
    // A file that is missing or empty leaves both tables as they were, that is empty at this
    // point.
    if (auto data = ReadBinaryFile(GetExeDir() + "printerdef.txt", length); data && length > 0) {
        typeTableAsRead_.assign(data.get(), static_cast<size_t>(length));
        typeTable_ = typeTableAsRead_;
    }
    // Only typeTable_ receives the channel names; typeTableAsRead_ keeps the bytes of the file.
    typeTable_ = PutInChannelNameText(typeTable_, FileText("sp.txt"));

    singleEeprom_ = LeadingInt(FileText("single_eeprom.txt")) == 1;
    multiBoard_ = LeadingInt(FileText("board.txt")) >= 2;
    keyboardPanel_ = LeadingInt(FileText("key_board.txt")) == 1;
    colorStripText_ = FileText("marknew.txt");
}

std::string CParamStore::FileText(const std::string& name) { return ReadTextFile(GetExeDir() + name); }

// Both pointers change under one lock, so a reader does not pair the new map with the old codec.
// The store keeps the pointers only, so both objects must stay alive while it uses them.
void CParamStore::SetCodec(const MessageMap* messages, Decode* codec)
{
    ScopedLock guard(&lock_);
    messages_ = messages;
    codec_ = codec;
}

void CParamStore::SetBoardList(const std::vector<Cwinpcap*>& boards)
{
    ScopedLock guard(&lock_);
    boards_ = boards;
}

void CParamStore::LoadMaterialList()
{
    ScopedLock guard(&lock_);
    materials_.clear();
    const Json::Value list = ReadLocalConfig("materialdef");
    if (list.isArray()) {
        for (const Json::Value& item : list) {
            // Objects and arrays have no text form; they are left out.
            if (item.isString() || item.isNumeric() || item.isBool())
                materials_.push_back(item.asString());
        }
    }
    // The list is never left empty, so position 0 exists even without a usable "materialdef".
    if (materials_.empty())
        materials_.push_back("pp");
}

_Message* CParamStore::FindMessage(const std::string& name) const
{
    ScopedLock guard(&lock_);
    if (!messages_)
        return nullptr;
    const auto it = messages_->find(name);
    return it == messages_->end() ? nullptr : it->second;
}

// FindMessage and GetMessageValue take lock_ again while it is held here, so the lock has to be
// recursive.
double CParamStore::GetValue(const std::string& key, const std::string& messageName)
{
    ScopedLock guard(&lock_);
    return GetMessageValue(key, FindMessage(messageName));
}

// A missing message, an unset codec and a value that is not finite all give 0.0, so the caller
// cannot tell them from a stored 0.
double CParamStore::GetMessageValue(const std::string& key, _Message* msg)
{
    ScopedLock guard(&lock_);
    if (!msg || !codec_)
        return 0.0;
    const double v = codec_->getParmentValue(msg, key);
    return std::isfinite(v) ? v : 0.0;
}

double CParamStore::FieldUpperLimit(const std::string& key)
{
    ScopedLock guard(&lock_);
    _Message* msg = FindMessage(kSettingsMessage);
    if (!msg || !codec_)
        return 0.0;
    return codec_->getparamUpperLimit(msg, codec_->getIndex(msg, key));
}

int CParamStore::ToInt(double v)
{
    const double t = std::trunc(v);
    // Fractions are cut towards zero: 8.9 gives 8 and -8.9 gives -8. Casting a double that does
    // not fit is undefined, so 2147483648 gives the smallest int instead. The negated test also
    // catches NaN, for which both comparisons are false.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// Goes through int64_t so that values wrap modulo 2^32: -1 gives 4294967295 and 4294967297 gives
// 1. NaN and values outside the 64-bit range give 0. The upper bound is exclusive because 2^63
// itself does not fit.
uint32_t CParamStore::ToUint32Wrapped(double v)
{
    const double t = std::trunc(v);
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(t));
}

bool CParamStore::IsSingleEepromMode()
{
    ScopedLock guard(&lock_);
    // With exactly one board the mode is off whatever the file says; with an empty list the file's
    // value still counts.
    return boards_.size() == 1 ? false : singleEeprom_;
}

int CParamStore::GetHeadBoardType()
{
    ScopedLock guard(&lock_);
    if (boards_.empty() || !boards_[0])
        return 0;
    return ToInt(GetMessageValue("HeaderType", boards_[0]->GetMessage("头板信息")));
}

const uint8_t* CParamStore::GetHeadInterleaveTable()
{
    ScopedLock guard(&lock_);
    // Entries from the head count upward stay 0.
    headTable_.fill(0);
    const int w = workHeadCount_.load();
    const int mode = interleaveMode_.load();
    for (int i = 0; i < w && i < kHeadTableSize; ++i) {
        int entry;
        // With 8 heads, mode 4 gives 0, 1, 4, 5, 2, 3, 6, 7: pairs that alternate between the
        // lower and the upper half. Mode 2 takes the next branch and gives 0, 4, 1, 5, 2, 6, 3, 7.
        if (mode == 4)
            entry = (i % 2) + 2 * (i / 4) + ((i & 2) ? w / 2 : 0);
        else if (mode > 0)
            entry = i / mode + (i % mode) * (w / mode);
        else
            entry = i;  // no interleave
        headTable_[static_cast<size_t>(i)] = static_cast<uint8_t>(entry);
    }
    // Points into the member table, which the next call fills anew.
    return headTable_.data();
}

// The file is read on each call, so a change to it takes effect without a restart.
bool CParamStore::IsContinuePrint() const { return LeadingInt(FileText("bool_continue_print.txt")) == 1; }

bool CParamStore::IsPassDisplayEnabled() const { return FileText("PASSDISPLAY.txt") == "1"; }

// Replaces all three forms together. If two entries share a name, vsdByName_ keeps the numbers of
// the later one, while vsdByPosition_ and the joined text, such as "a;b;c", keep both.
void CParamStore::StoreVsdEntries(const std::vector<VsdEntry>& entries)
{
    ScopedLock guard(&lock_);
    vsdByName_.clear();
    vsdByPosition_.clear();
    vsdNames_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        vsdByName_[entries[i].name] = entries[i].numbers;
        vsdByPosition_[static_cast<int32_t>(i)] = entries[i].numbers;
        if (i > 0)
            vsdNames_ += ';';
        vsdNames_ += entries[i].name;
    }
}

int CParamStore::GetVsdEntryCount()
{
    ScopedLock guard(&lock_);
    return static_cast<int>(vsdByPosition_.size());
}

// The position counts in the order of vsdByName_, not in the order the entries were stored.
// Positions outside it give an empty text.
std::string CParamStore::GetVsdNameAt(int position)
{
    ScopedLock guard(&lock_);
    if (position < 0 || static_cast<size_t>(position) >= vsdByName_.size())
        return std::string();
    auto it = vsdByName_.begin();
    std::advance(it, position);
    return it->first;
}

std::string CParamStore::GetAuxText()
{
    ScopedLock guard(&lock_);
    return vsdNames_;
}

std::string CParamStore::GetCurrentVsdName()
{
    ScopedLock guard(&lock_);
    return currentVsdName_;
}

// In a calibration print, speed and material come from the calibration settings and the name is
// looked up by index; otherwise the caller supplies the name. The lock is held throughout, so the
// current values change as one set.
void CParamStore::LoadCurrentPrintSettings(const std::string& vsdName)
{
    ScopedLock guard(&lock_);
    compensateAdvanced_ = GetCompensateAdvancedMode();
    int speed, vsd, material;
    std::string name;
    if (calibrationPrint_) {
        speed = GetCalibrationPrintSpeed();
        vsd = GetPrintVsdIndex();
        name = GetVsdNameAt(vsd);
        material = GetCalibrationMaterialType();
    } else {
        speed = GetPrintSpeed();
        name = vsdName;
        vsd = GetPrintVsdIndex();
        material = GetPrintMaterialType();
    }
    int resolution = GetXPrintResolutionIndex();
    // 255 is taken as level or index 0 for speed, VSD and resolution; the material index is passed
    // on unchanged.
    if (speed == 255)
        speed = 0;
    if (vsd == 255)
        vsd = 0;
    if (resolution == 255)
        resolution = 0;
    currentSpeedLevel_ = speed;
    currentVsdIndex_ = vsd;
    currentResolutionIndex_ = resolution;
    currentMaterialIndex_ = material;
    currentVsdName_ = name;
    currentTrim_ = GetTrim(material);
    // The fine-tune entry is one below the pass count: 4 passes read entry 3.
    currentFineTune_ = ReadStepFineTune(GetStepCalibrationPassCount() - 1, material);
}
