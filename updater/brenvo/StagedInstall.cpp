/*
 * Walks the staging folder recursively and brings each entry into the program folder, with the
 * journal told of a change before it is made. InstallStagedTree owns the journal and drives the
 * order: Begin, the walk, then Commit, or RollBack when the walk fails. The helpers below undo
 * nothing in the program folder themselves; they fill in the reason and return false, and the
 * first failure stops the whole walk.
 */
#include "updater/brenvo/StagedInstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/os/Folders.h"
#include "updater/brenvo/InstallJournal.h"
#include "updater/brenvo/UpgradeOutcome.h"

namespace {

// Reads errno, so call it right after the failed call, before another one can overwrite the value.
std::string Reason(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// Copies the bytes, the permissions and the modification time.
bool CopyToTemporary(const std::string& source, const std::string& temporary)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info{};
    ::fstat(in, &info);
    ::unlink(temporary.c_str());
    // The unlink above clears a leftover temporary, and O_EXCL then makes sure that the file
    // written here is a new one. The mask 07777 keeps the permission bits and drops the file type
    // that st_mode also carries.
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // A write may take fewer bytes than asked. With n = 65536 and a first write of 40000, the
        // next round writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // The mode given to open is cut by the umask, so the full permissions are set again here.
    if (ok) ok = ::fchmod(out, info.st_mode & 07777) == 0;
    // Set after the last write, since writing would change the modification time again.
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (ok) ok = ::futimens(out, times) == 0;
    // The bytes must be on disk before the caller renames this file onto the target; otherwise a
    // power loss could leave the target's name on incomplete data.
    if (ok) ok = ::fsync(out) == 0;
    // A late write error can show up at close, so it counts as a failed copy too.
    if (::close(out) != 0) ok = false;
    ::close(in);
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// Each change is in the journal before it is made; a failure leaves the undo to the journal.
bool InstallFile(const std::string& source, const std::string& target, InstallJournal& journal, std::string& why)
{
    struct stat existing{};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        // lstat succeeded, so errno is set by hand to give Reason a fitting text.
        errno = EISDIR;
        why = Reason("cannot replace", target);
        return false;
    }
    // A kept copy no journal names is left over from an install that was recovered.
    if (exists) ::unlink((target + kOldSuffix).c_str());
    // The step tells the undo what to do: a Replaced target gets its kept copy back, a File target
    // did not exist before and is removed.
    if (!journal.Note(exists ? InstallJournal::Step::Replaced : InstallJournal::Step::File, target)) {
        why = Reason("cannot write the journal for", target);
        return false;
    }
    // Beside the target, so that the rename below stays within one file system, where it is
    // atomic.
    const std::string temporary = target + kNewSuffix;
    if (!CopyToTemporary(source, temporary)) {
        why = Reason("cannot copy to", temporary);
        return false;
    }
    // The old file is kept for a roll-back by a second link (a copy where the file system has
    // none), and the new one replaces it in one rename: the target is never missing, so a kill
    // here never leaves the program folder without its program.
    const std::string kept = target + kOldSuffix;
    if (exists && ::link(target.c_str(), kept.c_str()) != 0 && !CopyToTemporary(target, kept)) {
        why = Reason("cannot keep the old", target);
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        why = Reason("cannot rename onto", target);
        return false;
    }
    return true;
}

// Takes the target first and the source second, the reverse of InstallFile. Both need a trailing
// '/', because entry names are appended directly.
bool InstallFolder(const std::string& target, const std::string& source, InstallJournal& journal, std::string& why)
{
    struct stat existing{};
    if (::lstat(target.c_str(), &existing) != 0) {
        // Noted before the folder's contents, so the newest-first undo removes the files before
        // the folder. A folder that was already there is not noted, and a roll-back leaves it in
        // place.
        if (!journal.Note(InstallJournal::Step::Folder, target)) {
            why = Reason("cannot write the journal for", target);
            return false;
        }
        if (::mkdir(target.c_str(), 0755) != 0) {
            why = Reason("cannot create", target);
            return false;
        }
    } else if (!S_ISDIR(existing.st_mode)) {
        errno = ENOTDIR;
        why = Reason("cannot make a folder of", target);
        return false;
    }
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(source, entries)) {
        why = Reason("cannot read", source);
        return false;
    }
    for (const auto& entry : entries) {
        const std::string from = source + entry.name;
        const std::string to = target + entry.name;
        const bool ok = entry.isDir ? InstallFolder(to + "/", from + "/", journal, why)
                                    : InstallFile(from, to, journal, why);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool InstallStagedTree(const std::string& programFolder, const std::string& staging, std::string& why)
{
    InstallJournal journal(programFolder);
    // Holds `why` by reference, so the outcome gets the reason as it stands when this runs, not as
    // it was here.
    auto failed = [&] { WriteUpgradeOutcome(programFolder, {false, why}); };
    // Nothing in the tree has been changed yet, so there is nothing to roll back.
    if (!journal.Begin(why)) {
        failed();
        return false;
    }
    if (!InstallFolder(programFolder, staging, journal, why)) {
        journal.RollBack(failed);
        return false;
    }
    const std::string commitFailed = Reason("cannot commit the journal in", programFolder);
    // On a failed commit the second callback must set `why` before calling failed(), which writes
    // it into the outcome.
    if (!journal.Commit([&] { WriteUpgradeOutcome(programFolder, {true, ""}); }, [&] {
            why = commitFailed;
            failed();
        })) {
        why = commitFailed;
        return false;
    }
    return true;
}
