/*
 * Writes one firmware package to a board, reading each block back to verify it. UpgradeFirmware
 * runs Go, which loads the file, puts it through the package checks, may finish early in
 * VsdCompanionDone, and otherwise opens the EEPROM lock and calls WriteBlocks. WriteBlocks
 * completes, fails with its texts already shown, or asks for a slow run, which Go starts by
 * calling UpgradeFirmware again. However Go returns, the Done object gives the start button and
 * cursor back.
 */
#include "updater/FirmwareUpgrade.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/DataPacket.h"
#include "boardlink/memory/EEPromLock.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "updater/FirmwareBoardTests.h"
#include "updater/FirmwarePackage.h"
#include "updater/UpgradeTexts.h"
#include "waveform/WatUpgrade.h"

namespace {

constexpr size_t kHeader = 64;
constexpr uint32_t kBlock = 256;
constexpr int kReplyPolls = 100;
constexpr int kSlowSettleMs = 150;
const char kFailureLog[] = "________________________________________________________Upgrade Failure";
const char kSentFailureLog[] = "________________________________________________________Upgrade Data Sent Failure";

// One pass over a package in a fixed mode. View and job are held by reference, so both must
// outlive the object.
class Run {
public:
    Run(WatUpgradeView& view, const FirmwareUpgradeJob& job, bool slow) : view_(view), job_(job), slow_(slow) {}
    void Go();

private:
    void Status(const std::string& chinese, const std::string& english) { view_.SetStatusText(PickLangString(chinese, english)); }
    void Box(const std::string& chinese, const std::string& english)
    {
        view_.ShowMessage(PickLangString(chinese, english), UpgradeFailureCaption());
    }
    void Log(const std::string& text) { AppendLogLine(text, job_.logLock); }
    void Progress(double value)
    {
        // The view may have no progress variable. The store is atomic because the dialog polls
        // progress from the UI thread while this code runs on the worker.
        if (double* p = view_.ProgressValue()) std::atomic_ref<double>(*p).store(value);
    }
    void Sleep(int ms)
    {
        if (job_.sleep) job_.sleep(ms);
        else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // Slow mode: 150 ms, then until the flash is idle; false when it stays busy.
    bool SettleFlash()
    {
        Sleep(kSlowSettleMs);
        // Without a flashBusy callback the flash counts as idle and only the fixed pause applies.
        // The limit counts 1 ms sleeps, not clock time, so the real wait can be longer.
        for (int waited = 0; job_.flashBusy && job_.flashBusy(); ++waited) {
            if (waited >= kFlashBusyLimitMs) return false;
            Sleep(1);
        }
        return true;
    }
    // Status and log are the same for each failed send; only the English box text differs by step.
    void SentFailure(const char* english)
    {
        Status("数据发送失败", "data sent failure");
        Log(kSentFailureLog);
        Box("数据发送失败,请勿断电！重新升级！", english);
    }
    void ReadFailure()
    {
        Status("数据读取失败", "data read failure");
        Log(kSentFailureLog);
        Box("数据读取失败,请勿断电！重新升级！", "data read failure, Don`t turn printer off! Upgrade again!");
    }
    bool VsdCompanionDone(const FirmwareTarget& target);
    // The blocks; false ends the run (texts given), slowRestart asks for the slow run.
    bool WriteBlocks(const std::string& bytes, const FirmwareTarget& target, bool& slowRestart);

    WatUpgradeView& view_;
    const FirmwareUpgradeJob& job_;
    const bool slow_;
};

std::vector<std::string> SplitUnderscore(const std::string& text)
{
    // Starting with one empty part means the result is never empty; "a__b" gives "a", "" and "b".
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '_') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

std::string WithoutDat(std::string text)
{
    // Removes each ".dat" in the text, not just one at the end.
    for (size_t at; (at = text.find(".dat")) != std::string::npos;) text.erase(at, 4);
    return text;
}

// True means the run is finished without any flash write: the companion text was copied and the
// head board already has the package's version.
bool Run::VsdCompanionDone(const FirmwareTarget& target)
{
    if (target.t != 2) return false;
    const std::vector<std::string> fields = SplitUnderscore(job_.selectedFileName);
    // The version is the fourth field, so shorter names go on to the normal write.
    if (fields.size() <= 3) return false;
    const std::string versionText = WithoutDat(fields[3]);
    // Read as hexadecimal: "a_b_c_1A2B.dat" yields 0x1A2B, which is 6699. Text that does not start
    // with a hex number yields 0.
    const unsigned long version = std::strtoul(versionText.c_str(), nullptr, 16);
    const std::string user = std::to_string(job_.userId);
    // For path "p/a.dat" and user 5 this is "p/a_5.txt", next to the package.
    const std::string companion = WithoutDat(job_.path) + "_" + user + ".txt";
    const std::string folder = GetExeDir() + "VSD/" + user + "/";
    platform::MakeDirs(folder);
    const bool copied = CopyFileBinary(companion, folder + versionText + ".txt");
    // The copy stays in place when the versions differ; the flash write then follows as usual.
    if (!copied || version != job_.headBoardVersion) return false;
    view_.SetStatusText(UpgradeSuccessText());
    Progress(1);
    view_.ShowMessage(PickLangString("请重启打印机！", "Please restart the printer!"), UpgradeSuccessText());
    return true;
}

bool Run::WriteBlocks(const std::string& bytes, const FirmwareTarget& target, bool& slowRestart)
{
    Cwinpcap& board = *job_.board;
    const double length = double(bytes.size());
    // The number of tries applies to each block separately, not to the whole file.
    const int tries = slow_ ? kFirmwareSlowTries : kFirmwareTries;
    for (size_t p = kHeader; p < bytes.size(); p += kBlock) {
        // The header is not written: p = 64 maps to the base address and p = 320 to base + 256.
        const int32_t address = int32_t(target.base + uint32_t(p - kHeader));
        Progress(double(p) / length);
        // The start command is sent once, ahead of the first block, and is not repeated when a
        // block is retried.
        if (p == kHeader) {
            CommandPacket start;
            SetFlashStartCommand(start, target.Area(), int32_t(target.base), target.f);
            if (board.SendPacketWithRetry(start.data(), CommandPacket::kSize) < 0) {
                SentFailure("Data sent failure, do not power! To upgrade!");
                return false;
            }
            if (slow_ && !SettleFlash()) {
                ReadFailure();
                return false;
            }
        }
        Progress(double(p + 50) / length);
        uint8_t block[kBlock];
        // A short last block is filled up with 0xFF: an image of 300 bytes leaves 44 bytes for the
        // second block and 212 of filler. The filler is written and verified like the rest.
        std::memset(block, 0xFF, sizeof block);
        std::memcpy(block, bytes.data() + p, std::min<size_t>(kBlock, bytes.size() - p));
        DataPacket write;
        write.SetFlashWriteCommand(target.Area(), address, target.f);
        // Kept for the comparison with the words read back. File bytes 01 02 03 04 become
        // 0x04030201 here.
        std::vector<uint32_t> sent(64);
        for (size_t i = 0; i < 64; ++i) {
            // Four file bytes taken as one little-endian word, sent in network order.
            sent[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
                      uint32_t(block[4 * i + 3]) << 24;
            write.SetDataWord(i, sent[i]);
        }
        // Each attempt writes the whole block again before reading it back. Failed sends, a flash
        // that stays busy, short replies and mismatches all use up the same count, and only the
        // last attempt reports an error.
        for (int attempt = 1;; ++attempt) {
            const bool last = attempt == tries;
            if (board.SendPacketWithRetry(write.data(), DataPacket::kSize) < 0) {
                if (!last) continue;
                SentFailure("Data sent failure, do not power! To upgrade!");
                return false;
            }
            Progress(double(p + 100) / length);
            if (slow_ && !SettleFlash()) {
                if (!last) continue;
                ReadFailure();
                return false;
            }
            Progress(double(p + 150) / length);
            // Must come before the read request: otherwise words left from an earlier block or
            // attempt could pass for this reply, and clearing later could discard the new one.
            board.ClearBlockReadReply();
            CommandPacket read;
            read.SetFlashReadCommand(target.Area(), address, target.f);
            if (board.SendPacketWithRetry(read.data(), CommandPacket::kSize) < 0) {
                if (!last) continue;
                SentFailure("Data sent failure, Don`t turn printer off!To upgrade!");
                return false;
            }
            Progress(double(p + 200) / length);
            std::vector<uint32_t> got;
            // Polls up to 100 times with a 1 ms sleep in between. A short reply before the last
            // attempt drops through the checks below and leads to another attempt.
            for (int poll = 0; poll < kReplyPolls; ++poll) {
                got = board.GetBlockReadReply().flashWords;
                if (got.size() >= 64) break;
                Sleep(1);
            }
            if (got.size() < 64 && last) {
                ReadFailure();
                return false;
            }
            Progress(double(p + 256) / length);
            // The size is tested first because std::equal reads 64 words from got without checking
            // its length.
            if (got.size() >= 64 && std::equal(sent.begin(), sent.end(), got.begin())) break;
            if (last) {
                Status("数据校验失败", "Data validation failure");
                Log(kFailureLog);
                Box("数据校验失败,请勿断电！重新升级！", "Data validation fails, Don`t turn printer off! Upgrade again!");
                return false;
            }
            // Only the first block of a normal run can ask for slow mode, and only after a failed
            // read-back, since failed sends skip this test. Requiring !slow_ limits the restart to
            // one.
            if (attempt == kFirmwareSlowRestartTry && p == kHeader && !slow_ &&
                (board.UsesUpperFlashBank() || IsMotionVerE(board))) {
                slowRestart = true;
                return false;
            }
        }
    }
    return true;
}

void Run::Go()
{
    view_.EnableStartButton(false);
    Log(job_.path);
    std::string bytes;
    if (!platform::ReadFile(job_.path, bytes)) {
        Status("文件路径错误", "File path error!");
        return;
    }
    Cwinpcap& board = *job_.board;
    FirmwareBoardTraits traits;
    traits.motionVerE = IsMotionVerE(board);
    traits.upperFlashBank = board.UsesUpperFlashBank() != 0;
    traits.headType98Or1118 = IsHeadType98Or1118(board);
    traits.addressKind1 = IsAddressKind1(board);
    traits.headCount = board.GetHeadCount();
    // An empty file counts as type 0 and is turned down later by FirmwareHeaderValid, which wants
    // more than 64 bytes.
    const uint8_t rawType = bytes.empty() ? 0 : uint8_t(bytes[0]);
    const FirmwareTarget target = MapFirmwareType(rawType, traits);
    const char* versionChinese = "升级包版本不符,升级失败！";
    const char* versionEnglish = "Upgrade package version does not match, upgrade failed!";
    // Has to be tested on its own: a refused type 7 is already mapped to area 1, which
    // BoardKindAccepts would let through.
    if (target.refused) {
        Box(versionChinese, versionEnglish);
        return;
    }
    if (!HeadTagsMatch(rawType, target, job_.path, traits.headCount)) {
        Log(versionEnglish);
        Box(versionChinese, versionEnglish);
        return;
    }
    // The header is checked before the VSD table is touched: a refused package changes nothing.
    if (!BoardKindAccepts(target, traits.addressKind1) || !FirmwareHeaderValid(bytes, target.base)) {
        Status("升级包错误", "Upgrade package error");
        return;
    }
    // Placed before the start message and the lock, so a run that ends here sends no flash
    // command.
    if (VsdCompanionDone(target)) return;

    Status("升级中请勿断电", "Don`t turn printer off during the upgrade");
    board.SendStartPrintMessage();
    bool slowRestart = false;
    {
        // The block limits the lock to the writing, so it ends before success is shown. A slow run
        // starts inside the block, while this lock object still exists.
        EEPromLock open(&board, EEPromLock::kCodeUnlock);
        if (!WriteBlocks(bytes, target, slowRestart)) {
            if (slowRestart) {
                Log("UpGrade  Slow");
                // The nested run shows its own result and enables the start button when it ends,
                // so nothing but the return may follow.
                UpgradeFirmware(view_, job_, true);
            }
            return;
        }
    }
    Progress(1);
    view_.SetStatusText(UpgradeSuccessText());
    Log(kUpgradeSuccessLog);
    view_.ShowMessage(PickLangString("请重启打印机！", "Please restart the printer!"), UpgradeSuccessText());
}

}  // namespace

void UpgradeFirmware(WatUpgradeView& view, const FirmwareUpgradeJob& job, bool slow)
{
    // A destructor does this so that each early return in Go, and an exception too, still enables
    // the button; the dialog stays busy until that happens.
    struct Done {
        WatUpgradeView& view;
        ~Done()
        {
            view.EnableStartButton(true);
            view.RestoreCursor();
        }
    } done{view};
    Run(view, job, slow).Go();
}
