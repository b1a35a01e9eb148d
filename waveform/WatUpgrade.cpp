/*
 * Reads one package file and writes its tables to the boards one after another, choosing the way
 * of writing by board type. The file is checked in full before a board is written, and the first
 * board that fails ends the run. Except for an empty path, each outcome goes through Finish, which
 * gives the dialog back its status text, cursor, start button and full progress bar.
 */
#include "waveform/WatUpgrade.h"

#include <atomic>
#include <cstring>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/CReadMIF.h"
#include "boardlink/memory/EEPromLock.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"
#include "platform/os/Files.h"
#include "waveform/WatPackage.h"

namespace {

constexpr int32_t kHeaderPage = 10112;
constexpr int32_t kHeaderWritePage = 10176;
constexpr int32_t kHeaderAt = 10228;

void AddProgress(double* progress, double step) {
    if (progress == nullptr) return;
    // The dialog's timer reads this value meanwhile, hence the atomic access. Load and store are
    // two separate steps, which is enough for one writer only.
    std::atomic_ref<double> value(*progress);
    value.store(value.load() + step);
}

void Finish(WatUpgradeView& view, bool success, const std::string& failed) {
    view.SetStatusText(success ? PickLangString("升级成功", "upgrade success")
                               : PickLangString("升级失败", "upgrade failed") + failed);
    view.RestoreCursor();
    view.EnableStartButton(true);
    // Set to 1.0 after a failure too, so the value marks the end of the run, not its success.
    if (double* p = view.ProgressValue()) std::atomic_ref<double>(*p).store(1.0);
}

// The header into EEPROM 10228..10239, then the five tables block by block, between the two
// waveform region codes.
bool WriteSmallCore(Cwinpcap& board, const WatPackage& package, const std::vector<uint8_t>& header, double* progress,
                    size_t boardCount) {
    uint8_t* image = board.StagingImage();
    if (!board.ReadEepromBlock(kHeaderPage, image + kHeaderPage)) return false;
    // The header is put in after the read, which fills the image from the board at 10112, and
    // before the page write that sends it.
    std::memcpy(image + kHeaderAt, header.data(), kWatHeaderBytes);
    if (!board.WriteEepromPage64(kHeaderWritePage, image, 0, nullptr, 1)) return false;
    // A failed table ends the loop but not the function, so the region B code is still sent
    // afterwards.
    bool ok = true;
    { EEPromLock regionA(&board, EEPromLock::kCodeRegionA); }
    board.CopyWaveImage(package.tableBytes.data(), int32_t(package.tableBytes.size()));
    for (int j = 0; j < kWatTables && ok; ++j) {
        // Five steps of 0.2 make up one board's share: with two boards each table adds 0.1 and
        // each board 0.5.
        AddProgress(progress, 0.2 / double(boardCount));
        ok = board.SendWaveFiles("", j, true) != 0;
    }
    { EEPromLock regionB(&board, EEPromLock::kCodeRegionB); }
    return ok;
}

}  // namespace

bool UpgradeWatPackage(WatUpgradeView& view, const std::string& path, const std::vector<Cwinpcap*>& boards,
                       CReadMIF& flashWriter, std::vector<int>* failedBoards) {
    if (failedBoards != nullptr) failedBoards->clear();
    if (path.empty()) {
        // Nothing has been started here, so only the button is given back; status text and cursor
        // stay as they are.
        view.EnableStartButton(true);
        return false;
    }
    for (Cwinpcap* b : boards)
        if (b != nullptr) {
            b->WriteLog(3777, "wat: " + path);
            break;
        }
    WatPackage package;
    // Starts as a failure, so a file that is missing, too large or unreadable takes the same error
    // path as a refused package.
    WatStatus status = WatStatus::TooLarge;
    const int64_t size = platform::FileSize(path);
    std::string bytes;
    // A package over 40,000 bytes is refused before it is read.
    if (size >= 0 && size_t(size) <= kWatMaxBytes && platform::ReadFile(path, bytes))
        status = ReadWatPackage(std::vector<uint8_t>(bytes.begin(), bytes.end()), package);
    if (status != WatStatus::Ok) {
        view.ShowMessage(PickLangString("波形文件错误！", "Wat file error!"), PickLangString("升级失败", "upgrade failure"));
        Finish(view, false, "");
        return false;
    }
    // The header bytes go out as stored in the package, including its table checksum.
    const std::vector<uint8_t>& header = package.headerBytes;
    const std::vector<Waveform> tables(package.tables.begin(), package.tables.end());
    double* progress = view.ProgressValue();
    std::vector<int> failed;
    for (size_t i = 0; i < boards.size(); ++i) {
        Cwinpcap* board = boards[i];
        // Boards passed over here do not count as failed, but they keep their place in the
        // numbering and in the board count used for progress.
        if (board == nullptr || !board->SupportsWaveUpgrade()) continue;
        bool ok = true;
        if (board->HasNarrowPulseWidths()) {
            board->SetWaveHeader(package.header.id, package.header.version, package.header.tableCrc);
            ok = board->DownloadWaveSet("", progress, &tables);
        } else if (board->IsSmallCoreBoard()) {
            ok = WriteSmallCore(*board, package, header, progress, boards.size());
        } else {
            EEPromLock open(board, EEPromLock::kCodeUnlock);
            // Taken after the unlock code and, being declared later, released before it.
            ScopedLock own(&board->WaveDownloadLock());
            ok = flashWriter.WriteFlashWaveTables(board, tables, 1, progress, int(i), int(boards.size()));
        }
        if (!ok) {
            board->WriteLog(3778, "wat upgrade failed");
            // Numbers count list positions from 1, so a failure at index 1 is reported as ": 2"
            // behind the status text.
            failed.push_back(int(i) + 1);
            // A board left half written stops the upgrade; the boards before keep the new tables.
            break;
        }
    }
    std::string names;
    for (int b : failed) names += (names.empty() ? ": " : ",") + std::to_string(b);
    if (failedBoards != nullptr) *failedBoards = failed;
    Finish(view, failed.empty(), names);
    return failed.empty();
}
