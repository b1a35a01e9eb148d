#pragma once
// The error log "error.txt" in Log/ beside the program. Each entry is
// "_YYYY-MM-DD-hh-mm-ss-mmm: <code> <text>" and CR LF, appended to the file and to the text of
// this run kept in memory. When that text passes 200,000 characters it keeps only its last
// 200,000 and the file is rewritten with them. The main window owns one.
#include <cstddef>
#include <string>

#include "common/CriticalSection.h"

class ErrorLog {
public:
    static constexpr size_t kMaxCharacters = 200000;
    static constexpr const char kFileName[] = "error.txt";

    // An empty text writes nothing (no folder, no file, no entry).
    void Write(int code, const std::string& text);

    // GetLogDir() + "error.txt".
    static std::string FilePath();
    // Characters (UTF-16 units) of the text in memory.
    size_t MemoryLength();

private:
    CriticalSection entryLock_;  // one whole entry
    CriticalSection fileLock_;   // the file while it is written
    std::u16string text_;
};
