#pragma once
// The install's journal on disk, "Brenvo.journal" in the program folder. Every change to the
// program folder is written (and synced) to it before it is made, so an install cut short by a
// kill or a power loss is rolled back - or, once it was committed, finished - at the next start of
// the update tool or of the program. While an install runs, its journal is locked: a recovery
// never touches an install that is still running.
#include <functional>
#include <string>
#include <vector>

inline constexpr const char kInstallJournalName[] = "Brenvo.journal";
inline constexpr const char kNewSuffix[] = ".brenvo-new";
inline constexpr const char kOldSuffix[] = ".brenvo-old";

class InstallJournal {
public:
    enum class Step { Folder, File, Replaced };

    explicit InstallJournal(std::string programFolder);
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Creates and locks an empty journal; false with the reason.
    bool Begin(std::string& why);
    // Records a change before it is made (path inside the program folder); false when the record
    // could not be made durable: the change must then not be made.
    bool Note(Step step, const std::string& path);
    // Undoes every recorded change, newest first, runs `undone` and removes the journal: what
    // `undone` leaves (the outcome) is there before the journal goes.
    void RollBack(const std::function<void()>& undone = {});
    // Records the commit, runs `committed`, removes the kept old files and then the journal. False
    // when the commit could not be recorded; the install is then rolled back (with `undone`).
    bool Commit(const std::function<void()>& committed = {}, const std::function<void()>& undone = {});

private:
    bool Append(const std::string& line);

    std::string folder_;
    int fd_ = -1;
};

enum class RecoveryResult { Nothing, Running, RolledBack, Finished };

// Looks for the journal of an install that did not end: rolls it back or, when it was committed,
// finishes it. Running when another process holds the journal (its install goes on).
RecoveryResult RecoverInterruptedInstall(const std::string& programFolder);
