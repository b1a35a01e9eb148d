#include "updater/ZipExtract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <minizip/unzip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "updater/ZipEntryName.h"

namespace {

constexpr size_t kNameBuffer = 260;
constexpr size_t kReadChunk = 4096;
constexpr unsigned kUtf8Flag = 0x800;
constexpr unsigned kHostUnix = 3;

// What stays free on the disk after a package is staged: the program folder and its logs need
// room after the upgrade too.
constexpr uint64_t kFreeDiskMargin = 16ull << 20;

// Bytes a package may still write under the folder; 0 when the disk is unknown or too full.
uint64_t WritableBytes(const std::string& folder)
{
    struct statvfs disk{};
    if (::statvfs(folder.c_str(), &disk) != 0) return 0;
    const uint64_t free = uint64_t(disk.f_bavail) * uint64_t(disk.f_frsize);
    return free > kFreeDiskMargin ? free - kFreeDiskMargin : 0;
}

struct EntryKind {
    bool refused = false;
    mode_t permissions = 0;  // 0: none recorded
    bool folder = false;
};

// Only archives made on Unix carry a file type and permissions in the high external bits.
EntryKind KindOf(const unz_file_info& info)
{
    EntryKind kind;
    if ((info.version >> 8) != kHostUnix) return kind;
    const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
    const mode_t type = mode & S_IFMT;
    if (type != 0 && type != S_IFREG && type != S_IFDIR) kind.refused = true;  // links, devices
    kind.folder = type == S_IFDIR;
    kind.permissions = mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    return kind;
}

// DOS date and time are local time.
timespec DosTime(const tm_unz& date)
{
    std::tm t{};
    t.tm_year = static_cast<int>(date.tm_year) - 1900;
    t.tm_mon = static_cast<int>(date.tm_mon);
    t.tm_mday = static_cast<int>(date.tm_mday);
    t.tm_hour = static_cast<int>(date.tm_hour);
    t.tm_min = static_cast<int>(date.tm_min);
    t.tm_sec = static_cast<int>(date.tm_sec);
    t.tm_isdst = -1;
    return timespec{std::mktime(&t), 0};
}

struct CurrentFileCloser {
    unzFile zip;
    bool open = false;
    // The CRC is only known at the close: a damaged entry fails here.
    bool Close()
    {
        if (!open) return true;
        open = false;
        return unzCloseCurrentFile(zip) == UNZ_OK;
    }
    ~CurrentFileCloser() { Close(); }
};

bool WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ExtractCurrentZipEntry(unzFile zip, const std::string& destination)
{
    unz_file_info info{};
    char name[kNameBuffer] = {};
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // A name the buffer cut would land under another name.
    if (info.size_filename >= kNameBuffer) return false;
    const EntryKind kind = KindOf(info);
    if (kind.refused) return false;
    ZipEntryPath path;
    if (!ParseZipEntryName(std::string(name, info.size_filename), (info.flag & kUtf8Flag) != 0, path)) return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    CurrentFileCloser closer{zip, true};

    const bool folderEntry = path.isFolder || kind.folder;
    std::string target = destination;
    const size_t folders = folderEntry ? path.parts.size() : path.parts.size() - 1;
    for (size_t i = 0; i < folders; ++i) {
        target += path.parts[i] + "/";
        platform::MakeDir(target);
    }
    if (folderEntry) return closer.Close();

    target += path.parts.back();
    struct stat existing{};
    if (::lstat(target.c_str(), &existing) == 0) {
        // A name held twice: the first copy goes to the same path under "old/".
        std::string backup = destination + "old/";
        platform::MakeDir(backup);
        for (size_t i = 0; i + 1 < path.parts.size(); ++i) {
            backup += path.parts[i] + "/";
            platform::MakeDir(backup);
        }
        std::rename(target.c_str(), (backup + path.parts.back()).c_str());
    }

    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<char> buffer(kReadChunk);
    // minizip checks the CRC only when the data runs exactly to the declared size: the bytes are
    // counted and summed here, and either differing refuses the entry.
    bool ok = info.uncompressed_size <= WritableBytes(destination);
    uint64_t count = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (ok) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        count += static_cast<uint64_t>(n);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
        if (count > info.uncompressed_size || !WriteAll(fd, buffer.data(), static_cast<size_t>(n))) ok = false;
    }
    if (ok && (count != info.uncompressed_size || crc != info.crc)) ok = false;
    if (ok && kind.permissions != 0) ok = ::fchmod(fd, kind.permissions) == 0;
    if (ok) {
        const timespec when = DosTime(info.tmu_date);
        const timespec times[2] = {when, when};
        ok = ::futimens(fd, times) == 0;
    }
    if (::close(fd) != 0) ok = false;
    if (!closer.Close()) ok = false;
    if (!ok) std::remove(target.c_str());  // a damaged file never stays staged
    return ok;
}

bool ExtractZipPackage(const std::string& archivePath, const std::string& destination)
{
    unzFile zip = unzOpen(archivePath.c_str());
    if (!zip) return false;
    struct Closer {
        unzFile zip;
        ~Closer() { unzClose(zip); }
    } closer{zip};
    unz_global_info global{};
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) return false;
    platform::MakeDir(destination);
    const std::string folder = platform::WithSlash(destination);
    // The declared sizes together must fit the disk before anything is written; each entry is
    // held to its declared size while it is written.
    uint64_t total = 0;
    for (uLong i = 0; i < global.number_entry; ++i) {
        unz_file_info info{};
        if ((i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) != UNZ_OK) return false;
        if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        total += info.uncompressed_size;
    }
    if (total > WritableBytes(folder)) return false;
    if (global.number_entry > 0 && unzGoToFirstFile(zip) != UNZ_OK) return false;
    for (uLong i = 0; i < global.number_entry; ++i) {
        if (!ExtractCurrentZipEntry(zip, folder)) return false;
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) return false;
    }
    return true;
}
