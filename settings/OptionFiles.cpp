/*
 * Reads and replaces the small option files beside the program and the title settings list. Reads
 * go through the common text readers and, for lists, are split at '$'; JoinEntries builds the
 * matching text and ReplaceFile puts it on disk. BreaksEntry tells beforehand whether a text would
 * survive that round trip.
 */
#include "settings/OptionFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/Paths.h"
#include "common/Split.h"
#include "common/SwitchFile.h"

namespace optionfiles {

bool ReplaceFile(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target(path);
    // A failure to create the folder is not tested here; it shows when the temporary file cannot
    // be opened.
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), error))
        fs::create_directories(target.parent_path(), error);
    // The process id keeps two running programs off each other's temporary file, and staying in
    // the target's folder lets the rename replace the old file in one step.
    const fs::path temporary = target.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Buffered bytes are pushed out before the test below, otherwise a full disk could go
        // unnoticed and the rename would install a short file.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

std::string ExeFile(const char* name) { return GetExeDir() + name; }

int ReadNumber(const char* name) { return LeadingInt(ReadTextFile(ExeFile(name))); }

std::string ReadRaw(const char* name, bool* exists) {
    int32_t length = 0;
    const std::unique_ptr<char[]> raw = ReadTextFileRaw(ExeFile(name), &length);
    if (exists != nullptr) *exists = raw != nullptr;
    return raw != nullptr ? std::string(raw.get()) : std::string();
}

std::vector<std::string> ReadChannelNames() {
    std::vector<std::string> names = SplitLine(ReadTextFile(ExeFile(kChannelNames)), '$');
    // A short list is dropped as a whole: five stored names give "SP1" to "SP8", not five names
    // plus three defaults. Longer lists are cut to eight below.
    if (names.size() < size_t(kChannelCount)) {
        names.assign(size_t(kChannelCount), std::string());
        for (int k = 0; k < kChannelCount; ++k) names[size_t(k)] = "SP" + std::to_string(k + 1);
    }
    names.resize(size_t(kChannelCount));
    return names;
}

std::string JoinEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) out += entry + "$";
    return out;
}

std::string TitleSettingsPath() { return SystemConfigFilePath(); }

std::vector<std::string> ReadTitleEntries() { return SplitLine(ReadTextFile(TitleSettingsPath()), '$'); }

bool BreaksEntry(const std::string& text) { return text.find_first_of("$\r\n") != std::string::npos; }

}  // namespace optionfiles
