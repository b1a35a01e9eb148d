// Software packages as anyone may hand them over: the extractor must refuse or unpack, never write
// outside the staging folder (a name that climbs several folders up included), and a package it
// accepts must be staged byte for byte as the archive holds it.
#include <minizip/unzip.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "updater/ZipEntryName.h"
#include "updater/ZipExtract.h"

namespace {

// The package and its staging folder lie this many folders below the root of the work folder, so
// a name that climbs up to that many levels out of the staging folder still lands where it is seen.
constexpr int kDepth = 6;

struct Work {
    std::string root;  // with a trailing '/'
    std::string here;  // root + "d/d/.../", where the package and "stage/" go
};

const Work& WorkFolders()
{
    static const Work work = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-package-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr) __builtin_trap();
        Work w{name + "/", name + "/"};
        for (int i = 0; i < kDepth; ++i) w.here += "d/";
        if (!platform::MakeDirs(w.here)) __builtin_trap();
        return w;
    }();
    return work;
}

// Every path below the folder (folders with a trailing '/').
void ListTree(const std::string& folder, const std::string& prefix, std::vector<std::string>& out)
{
    std::vector<platform::DirEntry> entries;
    platform::ListDir(folder, entries);
    for (const auto& e : entries) {
        out.push_back(prefix + e.name + (e.isDir ? "/" : ""));
        if (e.isDir) ListTree(folder + e.name + "/", prefix + e.name + "/", out);
    }
}

// What an accepted package must have staged: each file entry's bytes at its path, a name held
// twice moving the earlier bytes under "old/". Empty when the archive cannot be read whole here or
// its names overlap in ways this check does not follow (a file where a folder goes, "old/").
bool ExpectedFiles(const std::string& package, std::map<std::string, std::string>& files)
{
    unzFile zip = unzOpen(package.c_str());
    if (zip == nullptr) return false;
    bool ok = true;
    for (int step = unzGoToFirstFile(zip); ok && step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info info{};
        char name[260] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return unzClose(zip), false;
        ZipEntryPath path;
        if (!ParseZipEntryName(std::string(name, info.size_filename), (info.flag & 0x800) != 0, path)) ok = false;
        if (!ok || path.isFolder || ((info.version >> 8) == 3 && ((info.external_fa >> 16) & 0170000) == 0040000))
            continue;
        std::string relative;
        for (const std::string& part : path.parts) relative += (relative.empty() ? "" : "/") + part;
        std::string bytes;
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        char buffer[4096];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
        if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0) ok = false;
        if (files.count(relative) != 0) files["old/" + relative] = files[relative];
        files[relative] = bytes;
    }
    unzClose(zip);
    if (!ok) return false;
    for (const auto& [path, bytes] : files) {
        if (path.rfind("old/", 0) == 0 && files.count(path.substr(4)) == 0) return false;
        // A file whose path is a folder of another file.
        const auto after = files.lower_bound(path + "/");
        if (after != files.end() && after->first.rfind(path + "/", 0) == 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Work& work = WorkFolders();
    const std::string package = work.here + "p.sat";
    if (!platform::WriteFile(package, data, size)) return 0;
    const std::string stage = work.here + "stage/";
    platform::MakeDir(stage);
    const bool accepted = ExtractZipPackage(package, stage + "new");

    if (accepted) {
        std::map<std::string, std::string> expected;
        if (ExpectedFiles(package, expected)) {
            for (const auto& [path, bytes] : expected) {
                std::string staged;
                if (!platform::ReadFile(stage + "new/" + path, staged) || staged != bytes) __builtin_trap();
            }
        }
    }
    // The staging folder holds "new/" alone: one level up is already outside it.
    std::vector<std::string> staged;
    ListTree(stage, "", staged);
    for (const std::string& path : staged)
        if (path.rfind("new/", 0) != 0) __builtin_trap();
    platform::RemoveTree(stage);
    // Nothing but the package and the folders down to it may exist anywhere in the work folder.
    std::vector<std::string> tree;
    ListTree(work.root, "", tree);
    for (const std::string& path : tree) {
        bool ok = path == work.here.substr(work.root.size()) + "p.sat";
        for (int i = 1; !ok && i <= kDepth; ++i) {
            std::string folder;
            for (int k = 0; k < i; ++k) folder += "d/";
            ok = path == folder;
        }
        if (!ok) __builtin_trap();
    }
    return 0;
}
