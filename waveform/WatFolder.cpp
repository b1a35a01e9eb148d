#include "waveform/WatFolder.h"

#include "common/FileIO.h"
#include "common/Paths.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"

std::string GetWatFolder() { return GetExeDir() + "wat"; }

bool UnpackWatEntries(const WatPackage& package, const std::string& folder, std::vector<std::string>& paths) {
    paths.clear();
    // The names were checked when the package was read; check again before any file is written.
    for (const WatEntry& e : package.entries)
        if (!e.name.empty() && !IsPlainWatName(e.name)) return false;
    // Whatever stays in the way (a link that cannot be removed) ends the unpacking.
    if (!platform::RemoveTree(folder) && (platform::IsDirectory(folder) || platform::IsFile(folder))) return false;
    if (!platform::MakeDir(folder)) return false;
    bool ok = true;
    for (const WatEntry& e : package.entries) {
        if (e.name.empty()) {
            paths.emplace_back();
            continue;
        }
        const std::string path = folder + "/" + e.name;
        ok = WriteBinaryFile(path, e.bytes.data(), int32_t(e.bytes.size())) && ok;
        paths.push_back(path);
    }
    return ok;
}
