#pragma once
// What the update tool did, left in "Brenvo.outcome" in the program folder for the program's next
// start, which shows it once and removes the file. Lines: "installed", or "failed" and the reason.
#include <optional>
#include <string>

inline constexpr const char kUpgradeOutcomeName[] = "Brenvo.outcome";

struct UpgradeOutcome {
    bool installed = false;
    std::string reason;  // why it failed; for the log
};

// Written aside and renamed, so the program never reads half of it.
bool WriteUpgradeOutcome(const std::string& programFolder, const UpgradeOutcome& outcome);

// At the program's start: removes the temporaries of replaced files that killed processes left
// in the program folder, recovers an install that a kill or a power loss cut short (its outcome
// is written), then takes the outcome file. Nothing when no upgrade ran since the last start, or
// while an update tool still installs.
std::optional<UpgradeOutcome> TakeUpgradeOutcomeAtStart(const std::string& programFolder);

// The box the program shows for it: caption and text in the current language.
std::string UpgradeOutcomeCaption(const UpgradeOutcome& outcome);
std::string UpgradeOutcomeText(const UpgradeOutcome& outcome);
