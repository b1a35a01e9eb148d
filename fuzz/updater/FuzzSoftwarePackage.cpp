// Software packages as anyone may hand them over: the extractor must refuse or unpack, and never
// write outside the staging folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "updater/ZipExtract.h"

namespace {

const std::string& WorkFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz-package-XXXXXX";
        if (::mkdtemp(name) == nullptr) __builtin_trap();
        return std::string(name) + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string work = WorkFolder();
    const std::string package = work + "p.sat";
    if (!platform::WriteFile(package, data, size)) return 0;
    platform::MakeDir(work + "stage");
    ExtractZipPackage(package, work + "stage/new");
    platform::RemoveTree(work + "stage");
    // Only the package and the staging folder may exist beside each other.
    std::vector<platform::DirEntry> entries;
    platform::ListDir(work, entries);
    for (const auto& e : entries)
        if (e.name != "p.sat") __builtin_trap();
    return 0;
}
