/*
 * Carries the converters' file traffic, tolerating a source that is still growing and keeping two
 * converters off one output. Opening a source reads its header, waits for the first row and moves
 * to the data. Reads and waits poll at 100 ms steps and give up when the run is to stop. An output
 * file holds a claim on its path from creation until it is closed.
 */
#include "printjob/convert/PrnConvertIo.h"

#include "printdata/PrnInputFile.h"
#include "printjob/convert/PrnConvertMessages.h"

#include <mutex>
#include <set>

namespace {

// Looks (100 ms apart) at a source shorter than one row that did not grow, before it is refused.
constexpr int kStillLooksBeforeDamaged = 50;

std::mutex g_claimLock;
// Paths being written now, guarded by g_claimLock. They are compared as text, so two spellings of
// one file count as two paths.
std::set<std::string> g_claimed;

} // namespace

bool PrnOutputClaim::Take(const std::string& path)
{
    // Done before locking, because Release takes the same non-recursive mutex. If the new path is
    // refused, path_ stays empty and a later Release cannot drop the other holder's claim.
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
    // Remembered before the first try, since a short read moves the position and each retry must
    // refill the destination from its start.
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
        // Checked only after a failed try, so a complete read returns true even when a stop is
        // pending.
        if (run.ShouldStop())
            return false;
        if (++retries % 100 == 0)
            services.ShowMessage(kPrnFileDamaged.chinese, kPrnFileDamaged.english, -1, false);
    }
}

PrnConvertResult AwaitSourceRows(PrnConverterRun& run, const std::string& path, const PrnSourceHeader& header,
                                 uint64_t rows)
{
    uint64_t size = PrnSourceFileBytes(path);
    for (int still = 0; !PrnSourceHoldsRows(header, size, rows);) {
        run.Services().Sleep(100);
        if (run.ShouldStop())
            return PrnConvertResult::Stopped();
        const uint64_t now = PrnSourceFileBytes(path);
        if (now != size) {
            size = now;
            // Any change in size restarts the count, so only about 5 seconds without change (50
            // looks at 100 ms) end the wait.
            still = 0;
        } else if (++still >= kStillLooksBeforeDamaged) {
            return PrnConvertResult::Fail(PrnConvertFailure::HeaderNotReadable);
        }
    }
    return PrnConvertResult::Done();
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
    const PrnConvertResult waited = AwaitSourceRows(run, path, header, 1);
    if (waited.state != PrnConvertResult::State::Done)
        return waited;
    // The header read leaves the file just behind the header bytes, while the rows begin at the
    // parsed dataStart.
    if (!file.Seek(header.dataStart))
        return PrnConvertResult::Fail(PrnConvertFailure::SourceNotOpened);
    return PrnConvertResult::Done();
}

PrnOutputFile::~PrnOutputFile() { Close(); }

PrnConvertFailure PrnOutputFile::Create(const std::string& path)
{
    Close();
    // Claimed before opening, because "wb" empties the file at once and would wipe what another
    // converter is writing.
    if (!claim_.Take(path))
        return PrnConvertFailure::OutputBusy;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        // No file is open here, so this only frees the claim and the path can be tried again.
        Close();
        return PrnConvertFailure::OutputNotCreated;
    }
    // The buffering mode has to be set before the first write to the stream.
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
    // Released after the file is closed, so the next claimant never opens the path while this
    // stream is open. Closing again does nothing and returns true.
    claim_.Release();
    return ok;
}
