/*
 * Passes the result of an install from the update tool to the program's next start through a small
 * text file. At the start, an interrupted install is settled first, which may write a new outcome,
 * and then the file is read and removed.
 */
#include "updater/brenvo/UpgradeOutcome.h"

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/ReplaceFile.h"
#include "updater/UpgradeTexts.h"
#include "updater/brenvo/InstallJournal.h"

bool WriteUpgradeOutcome(const std::string& programFolder, const UpgradeOutcome& outcome)
{
    std::string text = outcome.installed ? "installed\n" : "failed\n";
    if (!outcome.installed) {
        std::string reason = outcome.reason;
        // Line breaks become spaces to keep the reason on one line: "failed\ndisk full\n".
        for (char& c : reason)
            if (c == '\n' || c == '\r') c = ' ';
        text += reason + "\n";
    }
    return platform::ReplaceFileAtomically(programFolder + kUpgradeOutcomeName, text.data(), text.size());
}

std::optional<UpgradeOutcome> TakeUpgradeOutcomeAtStart(const std::string& programFolder)
{
    platform::RemoveStaleTemporaries(programFolder);
    switch (RecoverInterruptedInstall(programFolder)) {
        // The outcome file stays untouched for a later start.
        case RecoveryResult::Running:
            return std::nullopt;
        case RecoveryResult::RolledBack:
            WriteUpgradeOutcome(programFolder, {false, "the install was cut short; the old files were put back"});
            break;
        case RecoveryResult::Finished:
            WriteUpgradeOutcome(programFolder, {true, ""});
            break;
        case RecoveryResult::Nothing:
            break;
    }
    const std::string path = programFolder + kUpgradeOutcomeName;
    std::string text;
    if (!platform::ReadFile(path, text)) return std::nullopt;
    // Removed before it is parsed, so even an unreadable text is taken just once.
    platform::RemoveFile(path);
    UpgradeOutcome outcome;
    const size_t end = text.find('\n');
    // Without a line break `end` is npos and the whole text is compared. Text other than
    // "installed" counts as a failure.
    outcome.installed = text.substr(0, end) == "installed";
    if (!outcome.installed) {
        outcome.reason = end == std::string::npos ? "" : text.substr(end + 1);
        while (!outcome.reason.empty() && outcome.reason.back() == '\n') outcome.reason.pop_back();
    }
    return outcome;
}

std::string UpgradeOutcomeCaption(const UpgradeOutcome& outcome)
{
    return outcome.installed ? UpgradeSuccessText() : UpgradeFailureCaption();
}

// The reason is not part of the box's text.
std::string UpgradeOutcomeText(const UpgradeOutcome& outcome)
{
    return outcome.installed ? UpgradeSuccessText() : UpgradeFailedText();
}
