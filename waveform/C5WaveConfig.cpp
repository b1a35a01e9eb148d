/*
 * Builds a waveform package from five waveform files and unpacks one back into the five rows. The
 * edit controls hold the paths and numbers, while rows_ holds the table last loaded for each row.
 * Browsing and unpacking both put a path into the row's edit and then call LoadWfmRow, which reads
 * it from there. Generating needs a table in all five rows, and takes the tables from rows_ but
 * the raw file bytes from disk again.
 */
#include "waveform/C5WaveConfig.h"

#include <cstdio>
#include <vector>

#include "common/FileIO.h"
#include "common/FlagGuard.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/WaveformFile.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/FileDialogs.h"
#include "waveform/WatFolder.h"
#include "waveform/WatPackage.h"

using namespace platform::ui;

namespace {

const char16_t kWatFilter[] = u"WAT(*.wat)\0*.wat\0";
const char16_t kWfmFilter[] = u"WFM(*.wfm)\0*.wfm\0";
const char16_t kBoxCaption[] = u"Zorvik";

// `size` counts the array with its closing null, which is dropped; the nulls inside are kept. The
// WAT filter has 18 elements and gives 17 characters, where a string built from the pointer alone
// would end after the first 10.
std::u16string Filter(const char16_t* text, size_t size) { return std::u16string(text, size - 1); }

// The part of a path after its last folder separator.
std::string BaseName(const std::string& path) {
    // Takes both kinds of separator: "a/b\\c.wfm" gives "c.wfm". A path that ends in a separator
    // gives an empty name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

C5WaveConfig::C5WaveConfig(UiLoop& loop, Dialog* parent, UiPrompts* prompts)
    : Dialog(loop, kTemplateId, parent), prompts_(prompts) {
    MessageMap map = {
        ON_BN_CLICKED(IDC_LOAD_WAT, [this] { LoadWat(); }),
        ON_BN_CLICKED(IDC_GENERATE, [this] { GenerateWat(); }),
        ON_BN_CLICKED(IDC_CANCEL, [this] { OnCancel(); }),
    };
    // The browse buttons have consecutive ids, 3301 to 3305. The row is captured by value because
    // the loop variable is gone when a click arrives.
    for (int row = 0; row < 5; ++row)
        map.push_back(ON_BN_CLICKED(IDC_BROWSE_FIRST + row, [this, row] { BrowseRow(row); }));
    AddMessageMap(std::move(map));
}

void C5WaveConfig::OnCancel() { EndDialog(IDCANCEL); }

std::string C5WaveConfig::EditText(int id) const { return platform::Utf16ToUtf8(GetDlgItemText(id)); }

void C5WaveConfig::SetEditText(int id, const std::string& text) { SetDlgItemText(id, platform::Utf8ToUtf16(text)); }

void C5WaveConfig::ShowBox(const std::string& chinese, const std::string& english) {
    FlagGuard plain(&g_skinSuppressed, true, false);
    if (prompts_ != nullptr)
        prompts_->MessageBox(platform::Utf8ToUtf16(PickLangString(chinese, english)), kBoxCaption, MB_OK, GetSafeHwnd());
}

// Reads the path from the row's edit, so set the edit first. An empty path is no error and changes
// nothing; on a failed load the row keeps its earlier table and version.
bool C5WaveConfig::LoadWfmRow(int row) {
    if (row < 0 || row >= 5) return false;
    const std::string path = EditText(kPathEdits[size_t(row)]);
    if (path.empty()) return true;
    const std::vector<Waveform> tables = LoadWaveforms(path);
    if (tables.empty()) return false;
    rows_[row] = tables.front();
    char version[8];
    // Four hex digits with leading zeros: 0x12 is shown as "0012".
    std::snprintf(version, sizeof version, "%04X", unsigned(WaveWord(tables.front(), 3)));
    SetEditText(kVersionEdits[size_t(row)], version);
    return true;
}

// When no file is picked, the edit keeps its path and the row is loaded from it again.
void C5WaveConfig::BrowseRow(int row) {
    if (row < 0 || row >= 5) return;
    {
        FlagGuard plain(&g_skinSuppressed, true, false);
        WString picked;
        if (ShowOpenFileDialog(picked, u"", Filter(kWfmFilter, sizeof kWfmFilter / sizeof(char16_t))))
            SetDlgItemText(kPathEdits[size_t(row)], picked);
    }
    if (!LoadWfmRow(row)) ShowBox("波形错误", "Waveform error");
}

void C5WaveConfig::GenerateWat() {
    FlagGuard plain(&g_skinSuppressed, true, false);
    WString chosen = platform::Utf8ToUtf16(GetTimestampSuffix() + ".wat");
    ShowSaveFileDialog(chosen, u"", Filter(kWatFilter, sizeof kWatFilter / sizeof(char16_t)), this);
    if (chosen.empty()) return;
    std::string path = platform::Utf16ToUtf8(chosen);
    if (path.find(".wat") == std::string::npos) path += ".wat";
    const uint16_t id = ParseWatId(EditText(IDC_USER_ID));
    const uint16_t version = ParseWatVersion(EditText(IDC_WAVE_VERSION));
    // LoadWfmRow stores under keys 0 to 4 only, so five entries mean that each row has been loaded
    // once.
    if (rows_.size() < 5) {
        ShowBox("波形数量不足!", "Not enough waveforms!");
        return;
    }
    std::array<Waveform, kWatTables> tables;
    std::vector<WatEntry> entries;
    for (int row = 0; row < 5; ++row) {
        // Runs before the table is copied into `tables`, so the copy has the changes made for this
        // ID.
        PrepareWatTable(rows_[row], id);
        tables[size_t(row)] = rows_[row];
        WatEntry entry;
        const std::string file = EditText(kPathEdits[size_t(row)]);
        entry.name = BaseName(file);
        std::string bytes;
        // A file that can't be read still gets its entry, with a name and no bytes, so entries and
        // tables stay aligned by row.
        if (!file.empty() && platform::ReadFile(file, bytes)) entry.bytes.assign(bytes.begin(), bytes.end());
        entries.push_back(std::move(entry));
    }
    std::vector<uint8_t> package;
    if (!BuildWatPackage(id, version, tables, entries, package)) {
        // Only a package of at most 40,000 bytes with names under 256 bytes can be loaded again.
        ShowBox("WAT文件过大", "WAT file too large");
        return;
    }
    WriteBinaryFile(path, package.data(), int32_t(package.size()));
}

void C5WaveConfig::LoadWat() {
    {
        FlagGuard plain(&g_skinSuppressed, true, false);
        WString picked;
        if (ShowOpenFileDialog(picked, u"", Filter(kWatFilter, sizeof kWatFilter / sizeof(char16_t))))
            SetDlgItemText(IDC_WAT_PATH, picked);
    }
    const std::string path = EditText(IDC_WAT_PATH);
    if (path.empty()) return;
    WatPackage package;
    // Starts as an error, so a missing, oversized or unreadable file ends in the message below
    // without being parsed.
    WatStatus status = WatStatus::TooLarge;
    const int64_t size = platform::FileSize(path);
    std::string bytes;
    // The size is checked before reading, so an oversized file is not loaded into memory.
    if (size >= 0 && size_t(size) <= kWatMaxBytes && platform::ReadFile(path, bytes))
        status = ReadWatPackage(std::vector<uint8_t>(bytes.begin(), bytes.end()), package);
    std::vector<std::string> paths;
    // Unpacking runs only for a package that was read as Ok. Until both succeed, the ID, version
    // and row edits stay as they were.
    if (status != WatStatus::Ok || !UnpackWatEntries(package, GetWatFolder(), paths)) {
        ShowBox("WAT文件错误", "WAT file error");
        return;
    }
    // The ID is shown in decimal, the version below in hex.
    SetEditText(IDC_USER_ID, std::to_string(package.header.id));
    char version[8];
    std::snprintf(version, sizeof version, "%04X", unsigned(package.header.version));
    SetEditText(IDC_WAVE_VERSION, version);
    // Stops at the shorter of five rows and the unpacked paths. A bad file is reported for its row
    // and the loop goes on with the next.
    for (int row = 0; row < 5 && size_t(row) < paths.size(); ++row) {
        SetEditText(kPathEdits[size_t(row)], paths[size_t(row)]);
        if (!LoadWfmRow(row)) ShowBox("波形错误", "Waveform error");
    }
}
