/*
 * Reads numbered switches from the system's config file. Every query reads and splits the file
 * anew, so an edit takes effect at the next call.
 */
#include "common/SwitchFile.h"

#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/Paths.h"
#include "common/Split.h"

std::string SystemConfigFilePath() { return GetSystemDrive() + "temp/config"; }

int ReadSystemConfigFlag(int n) {
    if (n < 0) return 0;
    const auto entries = SplitLine(ReadTextFile(SystemConfigFilePath()), '$');
    // With "1$0$5$" there are three entries: n = 2 reads 5, and n = 3 gives 0, which counts as
    // off.
    if (entries.size() < size_t(n) + 1) return 0;
    return LeadingInt(entries[size_t(n)]);
}

bool IsSystemConfigFlagOff(int n) { return ReadSystemConfigFlag(n) == 0; }

bool IsSystemConfigFlag9Off() { return IsSystemConfigFlagOff(9); }
