#pragma once
// Installing the staged tree over the program folder as one step: every file is written under a
// temporary name beside its target and renamed over it, the replaced file kept aside; when any
// file fails, every replaced file is put back and every new file and folder removed again. The
// changes are journaled on disk first (InstallJournal.h), so a kill mid-install is undone too.
#include <string>

// True when every file of staging is in programFolder (both with a trailing '/'); else false with
// the reason, and the program folder as it was. The outcome ("Brenvo.outcome") is written before
// the journal is removed, so a kill never leaves an install that the next start cannot tell.
bool InstallStagedTree(const std::string& programFolder, const std::string& staging, std::string& why);
