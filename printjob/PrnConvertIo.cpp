/*
 * Reads source files with retries and keeps two writers off one output path. A failed read is
 * repeated until it succeeds or the run is told to stop, and the header goes through the same
 * loop. An output path enters a process-wide set before its file is created and leaves it after
 * the file is closed.
 */
#include "printjob/PrnConvertIo.h"

#include "printdata/PrnInputFile.h"
#include "printjob/PrnConvertMessages.h"

#include <mutex>
#include <set>

namespace {

std::mutex g_claimLock;
std::set<std::string> g_claimed;

} // namespace

bool PrnOutputClaim::Take(const std::string& path)
{
    // Runs before the lock is taken, since Release locks the same non-recursive mutex. It also
    // leaves path_ empty if the claim is refused, so a later Release cannot drop the other
    // holder's entry.
    Release();
    std::lock_guard<std::mutex> lock(g_claimLock);
    if (!g_claimed.insert(path).second)
        return false;
    path_ = path;
    return true;
}

void PrnOutputClaim::Release()
{
    if (path_.empty())
        return;
    std::lock_guard<std::mutex> lock(g_claimLock);
    g_claimed.erase(path_);
    path_.clear();
}

bool ReadPrnData(PrnConverterRun& run, PrnInputFile& file, uint8_t* destination, uint64_t count)
{
    PrnConvertServices& services = run.Services();
    // Taken once before the first attempt, because a short read or a reopen can move the position;
    // each retry seeks back here.
    const uint64_t position = file.Tell();
    uint64_t retries = 0;
    for (;;) {
        if (file.IsOpen() && file.Read(destination, size_t(count)) == count)
            return true;
        services.WriteLog(kLogReadRetry, kLogReadRetryText);
        if (!file.Reopen())
            services.ShowMessage(kPrnOpenFailed.chinese, kPrnOpenFailed.english, -1, false);
        services.Sleep(100);
        file.Seek(position);
        // Checked only after a failed attempt, so a read that succeeds counts even when a stop is
        // pending.
        if (run.ShouldStop())
            return false;
        if (++retries % 100 == 0)
            services.ShowMessage(kPrnFileDamaged.chinese, kPrnFileDamaged.english, -1, false);
    }
}

PrnConvertResult OpenPrnSource(PrnConverterRun& run, const std::string& path, PrnInputFile& file,
                               PrnSourceHeader& header)
{
    if (!file.Open(path))
        return PrnConvertResult::Fail(PrnConvertFailure::SourceNotOpened);
    uint8_t bytes[kPrnHeaderSize] = {};
    if (!ReadPrnData(run, file, bytes, sizeof bytes))
        return PrnConvertResult::Stopped();
    if (!ParsePrnSourceHeader(bytes, sizeof bytes, header))
        return PrnConvertResult::Fail(PrnConvertFailure::HeaderNotReadable);
    // Sizes the file cannot hold are a damaged header, refused before any buffer is sized.
    if (!PrnSourceHoldsRows(header, PrnSourceFileBytes(path)))
        return PrnConvertResult::Fail(PrnConvertFailure::HeaderNotReadable);
    if (!file.Seek(header.dataStart))
        return PrnConvertResult::Fail(PrnConvertFailure::SourceNotOpened);
    return PrnConvertResult::Done();
}

PrnOutputFile::~PrnOutputFile() { Close(); }

PrnConvertFailure PrnOutputFile::Create(const std::string& path)
{
    Close();
    // Claimed before fopen, whose "wb" mode would empty a file that another holder is still
    // writing.
    if (!claim_.Take(path))
        return PrnConvertFailure::OutputBusy;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        Close();
        return PrnConvertFailure::OutputNotCreated;
    }
    // Unbuffered, so a failed write shows in the result of Write instead of later in fclose.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return PrnConvertFailure::None;
}

bool PrnOutputFile::Write(const void* data, size_t bytes)
{
    return file_ && std::fwrite(data, 1, bytes, file_) == bytes;
}

bool PrnOutputFile::Close()
{
    bool ok = true;
    if (file_)
        ok = std::fclose(file_) == 0;
    file_ = nullptr;
    // Released after fclose, so the next claimant cannot open the path while this handle is open.
    claim_.Release();
    return ok;
}
