/*
 * Records the changes of an install on disk, so that one cut short can be undone and a committed
 * one finished. Begin creates and locks the journal, Note adds a line per change and must come
 * before the change itself, and the "committed" line written by Commit is the turning point:
 * before it the entries are undone, after it only the kept old copies are removed.
 * RecoverInterruptedInstall makes the same choice for a journal left behind. The lock lives as
 * long as the descriptor, which is closed only after the journal is unlinked.
 */
#include "updater/brenvo/InstallJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr char kCommitted[] = "committed";

struct Entry {
    InstallJournal::Step step;
    std::string path;  // relative to the program folder
};

// These words are the file format that ReadEntries matches; with one changed, journals already on
// disk would lose those entries.
const char* StepName(InstallJournal::Step step)
{
    switch (step) {
        case InstallJournal::Step::Folder: return "folder";
        case InstallJournal::Step::File: return "file";
        case InstallJournal::Step::Replaced: return "replaced";
    }
    return "";
}

// File names may hold any byte but '/' and 0: line ends and '%' are escaped.
std::string Escape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        // '%' must be escaped as well: a file really named "a%0A" is written as "a%250A",
        // otherwise it would come back with a line end in its name.
        if (c == '%') out += "%25";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            if (code == "25") out += '%';
            else if (code == "0A") out += '\n';
            else if (code == "0D") out += '\r';
            else out += text.substr(i, 3);
            // Together with the loop's own step this passes the '%' and both code characters. An
            // unknown code is kept as it stands.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A journal path never leaves the program folder, whatever the file holds.
bool IsInside(const std::string& path)
{
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Whole parts are compared, so "..x" is accepted while "a/../b" is not.
        if (part == ".." || part == ".") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link counts as existing even when its target is gone.
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entries of the journal and whether it was committed. A line cut by the crash that wrote it
// is the last one and names a change that was never made: it is ignored.
std::vector<Entry> ReadEntries(int fd, bool& committed)
{
    committed = false;
    std::string text;
    char buffer[8192];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    std::vector<Entry> entries;
    size_t start = 0;
    // Only text closed by a line end becomes an entry: "folder a", a line end and then "file b"
    // without one gives just the folder.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line == kCommitted) {
            committed = true;
            continue;
        }
        // The first space ends the step word; later ones belong to the path, as in "file my
        // notes.txt".
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string name = line.substr(0, space);
        const std::string path = Unescape(line.substr(space + 1));
        if (!IsInside(path)) continue;
        if (name == "folder") entries.push_back({InstallJournal::Step::Folder, path});
        else if (name == "file") entries.push_back({InstallJournal::Step::File, path});
        else if (name == "replaced") entries.push_back({InstallJournal::Step::Replaced, path});
    }
    return entries;
}

// Steps already undone do no harm when repeated, so a recovery that is itself cut short can run
// again from the same journal.
void UndoEntries(const std::string& folder, const std::vector<Entry>& entries)
{
    // Newest first: files placed in a new folder must go before the folder, because rmdir removes
    // only an empty one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string target = folder + it->path;
        switch (it->step) {
            case InstallJournal::Step::Folder:
                ::rmdir(target.c_str());
                break;
            case InstallJournal::Step::File:
                ::unlink((target + kNewSuffix).c_str());
                ::unlink(target.c_str());
                break;
            case InstallJournal::Step::Replaced:
                ::unlink((target + kNewSuffix).c_str());
                // Without the kept copy the target was never replaced: it is still the old file.
                // The copy is a second link: before the replace it is the target itself, which a
                // rename leaves as it is, so the link is removed after it.
                if (Exists(target + kOldSuffix)) {
                    std::rename((target + kOldSuffix).c_str(), target.c_str());
                    ::unlink((target + kOldSuffix).c_str());
                }
                break;
        }
    }
}

void FinishEntries(const std::string& folder, const std::vector<Entry>& entries)
{
    // New folders and files already stand at their final names, so only the kept copies of
    // replaced files are left to remove.
    for (const Entry& e : entries)
        if (e.step == InstallJournal::Step::Replaced) ::unlink((folder + e.path + kOldSuffix).c_str());
}

void SyncFolder(const std::string& folder)
{
    // Syncing a file does not guarantee that its name in the folder is on disk; the folder needs
    // its own fsync. A failure here is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

InstallJournal::InstallJournal(std::string programFolder) : folder_(std::move(programFolder)) {}

InstallJournal::~InstallJournal()
{
    if (fd_ >= 0) ::close(fd_);
}

bool InstallJournal::Begin(std::string& why)
{
    const std::string path = folder_ + kInstallJournalName;
    // Opened without O_TRUNC, as the content of an earlier journal must survive until the size
    // check below.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct stat info{};
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &info) != 0) {
        why = "cannot start the journal " + path;
        return false;
    }
    // The journal of an install that did not end is recovered first, never overwritten.
    if (info.st_size != 0) {
        why = "an earlier install was not recovered: " + path;
        return false;
    }
    SyncFolder(folder_);
    return true;
}

bool InstallJournal::Append(const std::string& line)
{
    if (fd_ < 0) return false;
    const std::string bytes = line + "\n";
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    // True means that the line has been synced, so the caller may now make the change it names.
    return ::fdatasync(fd_) == 0;
}

bool InstallJournal::Note(Step step, const std::string& path)
{
    // With the folder "/opt/app/", the path "/opt/app/lib/x" is noted as "lib/x". The folder needs
    // its trailing slash, since undoing simply joins the two again.
    if (path.compare(0, folder_.size(), folder_) != 0) return false;
    return Append(std::string(StepName(step)) + " " + Escape(path.substr(folder_.size())));
}

void InstallJournal::RollBack(const std::function<void()>& undone)
{
    if (fd_ < 0) return;
    bool committed = false;
    UndoEntries(folder_, ReadEntries(fd_, committed));
    // Runs while the journal still exists and is locked, so a kill in here leads to another
    // rollback at the next start.
    if (undone) undone();
    ::unlink((folder_ + kInstallJournalName).c_str());
    ::close(fd_);
    fd_ = -1;
}

bool InstallJournal::Commit(const std::function<void()>& committedStep, const std::function<void()>& undone)
{
    if (!Append(kCommitted)) {
        RollBack(undone);
        return false;
    }
    // A kill from here on is finished by the next start, which tells the install as done.
    if (committedStep) committedStep();
    bool committed = false;
    // The kept copies go only after the committed line is on disk; until then each replaced file
    // can still be restored.
    FinishEntries(folder_, ReadEntries(fd_, committed));
    ::unlink((folder_ + kInstallJournalName).c_str());
    ::close(fd_);
    fd_ = -1;
    return true;
}

RecoveryResult RecoverInterruptedInstall(const std::string& programFolder)
{
    const std::string path = programFolder + kInstallJournalName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return RecoveryResult::Nothing;
    // A held lock means that another run is using this journal, so it is left untouched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return RecoveryResult::Running;
    }
    bool committed = false;
    const std::vector<Entry> entries = ReadEntries(fd, committed);
    if (committed) FinishEntries(programFolder, entries);
    else UndoEntries(programFolder, entries);
    ::unlink(path.c_str());
    ::close(fd);
    // An empty journal, left by a run that ended before its first Note, also counts as RolledBack.
    return committed ? RecoveryResult::Finished : RecoveryResult::RolledBack;
}
