#include "printjob/records/ErrorLog.h"

#include <cstdio>

#include "common/LogFile.h"
#include "common/ScopedLock.h"
#include "platform/os/Folders.h"
#include "platform/os/ReplaceFile.h"
#include "platform/os/TextCodec.h"

namespace {

// The bytes as they are: the entry already ends with CR LF.
void AppendBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return;  // the entry stays in memory
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string ErrorLog::FilePath() { return GetLogDir() + kFileName; }

size_t ErrorLog::MemoryLength()
{
    ScopedLock entry(&entryLock_);
    return text_.size();
}

void ErrorLog::Write(int code, const std::string& text)
{
    if (text.empty()) return;
    ScopedLock entry(&entryLock_);
    const std::string line = GetTimestampSuffix() + ": " + std::to_string(code) + " " + text + "\r\n";
    text_ += platform::Utf8ToUtf16(line);
    {
        ScopedLock file(&fileLock_);
        if (platform::MakeDirs(GetLogDir())) AppendBytes(FilePath(), line);
    }
    if (text_.size() <= kMaxCharacters) return;
    text_.erase(0, text_.size() - kMaxCharacters);
    // A cut inside a surrogate pair would leave half a character at the start.
    if (IsLowSurrogate(text_.front())) text_.erase(0, 1);
    const std::string kept = platform::Utf16ToUtf8(text_);
    ScopedLock file(&fileLock_);
    // Written aside and renamed over the log: a crash at any point leaves a whole log.
    platform::ReplaceFileAtomically(FilePath(), kept.data(), kept.size());
}
