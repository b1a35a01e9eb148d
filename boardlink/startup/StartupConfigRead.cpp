// The EEPROM part of the start-up read: blocks into the parameter images, the board information
// messages and "EEPROM设置" filled from them, and what depends on the settings right away.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/records/CanvasPrinterSettings.h"
#include "boardlink/cleaning/CleanConfig.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/InkDayCounter.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/store/MachineTables.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/startup/StartupPanel.h"
#include "boardlink/motion/ToolbarState.h"
#include "boardlink/store/WorkPrinterSettings.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"

namespace {

const char* const kBoardInfo = "板卡信息";
// The order matters: SetPrintStatistics stores area, length and time through the indexes 0, 1 and
// 2, while SavePrintStatistics walks the whole array.
const char* const kStatistics[] = {"m_print_area", "m_print_length", "m_print_time"};
const char* const kInkCounts[] = {"m_big_count_per_L", "m_middle_count_per_L", "m_small_count_per_L",
                                  "m_ink_price"};

// Clears a flag when the scope ends, however it ends.
struct ClearOnExit {
    // Runs inside the destructor, so the function must not throw: an exception leaving a
    // destructor ends the program.
    std::function<void()> clear;
    ~ClearOnExit() { clear(); }
};

}  // namespace

// Only the parts passed here are required. Canvas, toolbar, panel, ink counter, cleaning, write
// queue and write-back are reached through pointers tested for null where they are used, and a
// missing one just drops its step.
StartupConfig::StartupConfig(BoardLinkSet& links, BoardEepromAccess& eeprom, CParamStore& store,
                             MessageSet& messages, MachineState& state)
    : links_(links), eeprom_(eeprom), store_(store), messages_(messages), state_(state) {}

// The joins sit in the destructor body, which runs before the members are destroyed, so the
// threads do not lose the fields they work on.
StartupConfig::~StartupConfig() {
    JoinReadConfigThread();
    JoinStartupChecks();
}

// The list is cut to kMaxBoards because a board's position in it also serves as the index into
// boardInfo_, and GetBoardInfo accepts indexes up to that same limit.
std::vector<Cwinpcap*> StartupConfig::Boards() const {
    std::vector<Cwinpcap*> boards = links_.Boards();
    if (boards.size() > size_t(kMaxBoards)) boards.resize(kMaxBoards);
    return boards;
}

_Message* StartupConfig::Settings() const { return messages_.GetMessage(CParamStore::kSettingsMessage); }

void StartupConfig::Log(int code, const std::string& text) { links_.WriteLog(code, text); }

bool StartupConfig::LinkLost() { return links_.IsLinkLost(); }

void StartupConfig::Pause(int ms) const {
    if (settleWaits_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool StartupConfig::PrintJobThreadRunning() const { return state_.printJobRunning.load() != 0; }

// A negative value counts as 0. The lowest value seen is kept beside the current one, so a fall in
// progress can still be noticed after it has risen again.
void StartupConfig::SetProgress(double value) {
    if (value < 0.0) value = 0.0;
    progress_ = value;
    if (value < lowestProgress_.load()) lowestProgress_ = value;
}

double StartupConfig::GetStepFactor() const {
    std::lock_guard<std::mutex> guard(dataMutex_);
    return stepFactor_.stepFactor;
}

// The table is copied under dataMutex_, so the caller can walk it without a lock; it does not
// follow later changes.
std::vector<CParamStore::HeadTableEntry> StartupConfig::GetHeadTable() const {
    std::lock_guard<std::mutex> guard(dataMutex_);
    return headTable_;
}

std::vector<int32_t> StartupConfig::GetDataSocketOrder() const {
    std::lock_guard<std::mutex> guard(dataMutex_);
    return socketOrder_;
}

MainWindowHeadCounts StartupConfig::GetHeadCounts() const {
    std::lock_guard<std::mutex> guard(dataMutex_);
    return headCounts_;
}

// The counts are gathered in a local and dataMutex_ is taken just for the assignment.
// GetHeadCounts therefore does not wait while the settings are applied and does not see a
// half-filled set.
void StartupConfig::ApplyWorkPrinter() {
    MainWindowHeadCounts counts;
    const std::function<int()> countHeads = [this] { return store_.CountHeads(); };
    if (canvas_ != nullptr)
        ApplyWorkPrinterSettings(store_, LinkLost(), countHeads, counts, *canvas_);
    else
        ApplyWorkPrinterSettings(store_, LinkLost(), countHeads, counts);
    std::lock_guard<std::mutex> guard(dataMutex_);
    headCounts_ = counts;
}

// Null means an index out of range or a slot that has no message, for example while
// FillBoardInformation is refilling the slots. Callers have to test for it.
_Message* StartupConfig::GetBoardInfo(int board) const {
    if (board < 0 || board >= kMaxBoards) return nullptr;
    return boardInfo_[size_t(board)].load();
}

void StartupConfig::ResetLinkLossCount() { links_.ResetLinkLossCount(); }

void StartupConfig::ClearBusyFlags() {
    state_.busy = 0;
    state_.raiseInProgress = 0;
    state_.inkStackMoveRunning = 0;
    state_.toolbarProcedureRunning = 0;
}

void StartupConfig::RefreshTemperatureLimits() {
    temperatureMin_ = store_.GetTemperatureMin();
    temperatureMax_ = store_.GetTemperatureMax();
}

void StartupConfig::RefreshCalibrationDotCode() {
    // The leading :: picks the free function; inside the class the member of the same name would
    // hide it.
    dotCode_ = canvas_ != nullptr ? ::RefreshCalibrationDotCode(store_, *canvas_) : store_.GetCalibrationDotCode();
}

void StartupConfig::ApplyPreventWaveLossToBoards() {
    const uint8_t on = store_.IsPreventWaveformLoss() ? 1 : 0;
    for (Cwinpcap* link : Boards()) link->SetPreventWaveLoss(on);
}

// The values 255 and below 0 count as 0. A stored 0 gives 2 lines and 1 gives 4; 2 would give 6,
// which is above 4 and falls back to 2.
void StartupConfig::LoadLedLineCount() {
    const double n = store_.GetValue("m_led_line_count");
    int count = (n == 255.0 || n < 0.0) ? 0 : CParamStore::ToInt(n);
    int lines = 2 * count + 2;
    ledLineCount_ = lines > 4 ? 2 : lines;
}

// Holds readLock_ for the whole run, so a read started on another thread waits for this one. The
// order is a chain: blocks go into the images, queued writes are laid over them, the messages are
// filled from the images, and the remaining steps take their values from the messages.
void StartupConfig::GetEEPROMConfig() {
    ScopedLock hold(&readLock_);
    const std::vector<Cwinpcap*> boards = Boards();
    if (!PrintJobThreadRunning()) {
        auto start = [this](Cwinpcap* link) {
            link->SendStartPrintMessage();
            links_.SendPrintCommand(link);
            link->SendLockKeepAlive();
        };
        // Each board's start waits 100 ms after its start message; the boards take theirs side by
        // side (each on its own link), so nine boards wait once, not nine times in a row.
        std::vector<std::thread> starts;
        // Board 0 is started on the calling thread, so a single board needs no extra thread. The
        // joins make sure that each start has finished before the first block is read.
        for (size_t k = 1; k < boards.size(); ++k) starts.emplace_back(start, boards[k]);
        if (!boards.empty()) start(boards[0]);
        for (std::thread& t : starts) t.join();
    }
    if (toolbar_ != nullptr) toolbar_->DisableToolbar();
    Log(kLogEepromStart, "GetEEPROMConfig_Start");
    RefreshTemperatureLimits();

    // ReadEepromBlocks leaves the image cache on for the steps that follow; this turns it off when
    // the method ends, also when one of them throws.
    ClearOnExit imageOff{[this] { eeprom_.SetImageCache(false); }};
    ReadEepromBlocks();
    // Has to stand between the read and the fills. Earlier, the blocks would overwrite the queued
    // bytes; later, the messages would already hold the old ones.
    ApplyPendingWrites();
    FillBoardInformation();

    _Message* info0 = GetBoardInfo(0);
    Decode* codec = messages_.GetCodec();
    // An id above 2147483647 becomes negative in the signed field and gets its value back through
    // the uint32_t cast at ink_->Load: 4294967295 is kept as -1. Without a message the former id
    // stays.
    if (info0 != nullptr) boardZeroId_ = int32_t(CParamStore::ToUint32Wrapped(codec->getParmentValue(info0, "m_board_id")));

    FillSettings();

    // The cached type stems from the settings before this read, so it is dropped before
    // ApplyWorkPrinter runs. The string is requested right away and its result ignored.
    store_.ResetPrinterTypeCache();
    store_.GetPrinterTypeString();
    ApplyWorkPrinter();
    {
        // The function writes straight into stepFactor_, so the lock spans the whole call. Its log
        // callback can thus run with dataMutex_ held and must not call a getter that takes this
        // mutex again.
        std::lock_guard<std::mutex> guard(dataMutex_);
        GetStepFactorForNozzles(store_, 0, stepFactor_, [this](int code, const std::string& text) { Log(code, text); });
    }
    LoadLedLineCount();
    ripCacheJob_ = false;

    if (hooks_.refreshJobPassCounts) hooks_.refreshJobPassCounts();
    if (canvas_ != nullptr)
        canvas_->SetScale(CDrawCanvas::ScaleForResolution(CParamStore::ToInt(store_.GetXPrintResolution())));
    // Needs the id stored above, so it cannot move ahead of FillBoardInformation.
    if (ink_ != nullptr) ink_->Load(uint32_t(boardZeroId_.load()));

    ApplyWorkPrinter();
    if (clean_ != nullptr) {
        clean_->LoadCleanProcedureNames(store_);
        clean_->ReadCleaningConfig(true);
    }
    // On a lost link, block reads can have failed and left earlier bytes in the images, so nothing
    // is decoded or corrected from them.
    if (!LinkLost()) {
        if (writeBack_ != nullptr) writeBack_->DecodeEepromSettings(settingsBackup_.load(), store_);
        CheckInkCountPerLitre();
    }

    Log(kLogEepromEnd, "GetEEPROMConfig_End");
    if (lamps_ != nullptr) LoadLightIndex(*lamps_, store_.IsV5(), store_.IsSingleEepromMode());
    // Taken a second time because the settings message has been refilled since the call at the
    // top.
    RefreshTemperatureLimits();
    if (panel_ != nullptr) panel_->HideSuckingControls();
    ResetSuckingSettings();
    ApplyPreventWaveLossToBoards();
}

// Goes block by block and, within a block, board by board. Board 0 is read for all kBlockCount
// blocks, the others for the first kOtherBoardBlocks only. Progress grows per block, not per
// board: after half of the blocks it stands at half of kBlockProgressSpan.
void StartupConfig::ReadEepromBlocks() {
    const std::vector<Cwinpcap*> boards = Boards();
    StopWatch watch;
    watch.Start();
    // The cache is off while the images are being filled and goes on after the loop, so that
    // nothing is served from a half-filled image.
    eeprom_.SetImageCache(false);
    blockReading_ = true;
    for (int j = 0; j < kBlockCount; ++j) {
        // kBlockCount times kBlockBytes must fit into a parameter image, because the copy below
        // does not check the address.
        const int32_t address = j * kBlockBytes;
        for (size_t k = 0; k < boards.size(); ++k) {
            if (j >= kOtherBoardBlocks && k != 0) continue;
            uint8_t* image = eeprom_.ParameterImage(int32_t(k));
            if (image == nullptr) break;
            // The block lands in a local buffer first, so the image changes only by the copy of a
            // block whose read succeeded.
            uint8_t block[kBlockBytes];
            // A failed read keeps the image's earlier bytes and skips the later boards this block.
            if (!eeprom_.ReadBoardEepromBlock(address, block, 0, boards[k])) break;
            std::memcpy(image + address, block, kBlockBytes);
        }
        SetProgress(double(j + 1) / kBlockCount * kBlockProgressSpan);
    }
    eeprom_.SetImageCache(true);
    blockReading_ = false;
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%f", watch.Elapsed());
    Log(kLogEepromSeconds, seconds);
}

// Bytes still in the write queue have not reached the board, so the blocks just read hold their
// old values. Laying the requests over the images lets the settings show what is about to be
// stored. If two requests name the same address, the later one in the list wins.
void StartupConfig::ApplyPendingWrites() {
    if (writeQueue_ == nullptr) return;
    int applied = 0;
    for (const EepromWriteRequest& r : writeQueue_->PendingWrites()) {
        uint8_t* image = eeprom_.ParameterImage(int32_t(r.boardIndex));
        // Requests for a board without an image or an address outside it are left out and not
        // counted.
        if (image == nullptr || r.address < 0 || uint32_t(r.address) >= BoardEepromAccess::kParameterImageSize) continue;
        image[r.address] = r.value;
        ++applied;
    }
    if (applied > 0) Log(kLogPendingWrites, "EEPROM queue pending over the read:" + std::to_string(applied));
}

// Copies only the bytes that belong to a defined parameter and then decodes the message once from
// its raw buffer. The message lock is held throughout, so others using that lock do not see new
// bytes beside old values.
void StartupConfig::FillFromImage(_Message* msg, int board, bool zeroFirst) {
    Decode* codec = messages_.GetCodec();
    ScopedLock hold(&msg->lock);
    const int rawLength = codec->getMsgRawLength(msg);
    // With zeroFirst a byte that cannot be read ends up as 0; without it, the byte keeps what the
    // buffer held before.
    if (zeroFirst) std::memset(msg->rawbuf, 0, std::min<size_t>(size_t(rawLength), sizeof msg->rawbuf));
    const int count = codec->getParmCount(msg);
    for (int i = 0; i < count; ++i) {
        // Start bytes count from 1 and buffer offsets from 0: a two-byte parameter starting at
        // byte 5 fills offsets 4 and 5.
        const int start = codec->getParmStartByte(msg, i) - 1;
        const int bytes = codec->getParmByteCount(msg, i);
        for (int n = 0; n < bytes; ++n) {
            const int at = start + n;
            // A definition can reach past the message or the buffer; those bytes are skipped, the
            // rest of the parameter is still filled.
            if (at < 0 || at >= rawLength || size_t(at) >= sizeof msg->rawbuf) continue;
            const int32_t value = eeprom_.ReadEepromByte(uint32_t(at), board);
            if (value >= 0) msg->rawbuf[at] = uint8_t(value);
        }
    }
    codec->decode_msg(msg, msg->rawbuf, size_t(rawLength));
}

void StartupConfig::FillBoardInformation() {
    const std::vector<Cwinpcap*> boards = Boards();
    // Cleared first, so that a slot beyond the present number of boards does not keep a message
    // from an earlier read.
    for (auto& slot : boardInfo_) slot = nullptr;
    for (size_t l = 0; l < boards.size(); ++l) {
        _Message* info = boards[l]->GetMessage(kBoardInfo);
        boardInfo_[l] = info;
        if (info != nullptr) FillFromImage(info, int(l), false);
    }
    // In this mode the id read from board 0 is handed to the other boards, small core boards
    // excepted. IsSingleEepromMode is false with exactly one board, so there it does nothing.
    if (store_.IsSingleEepromMode() && boardInfo_[0].load() != nullptr) {
        const int32_t id =
            int32_t(CParamStore::ToUint32Wrapped(messages_.GetCodec()->getParmentValue(boardInfo_[0].load(), "m_board_id")));
        for (size_t l = 1; l < boards.size(); ++l)
            if (!boards[l]->IsSmallCoreBoard()) boards[l]->SetBoardId(id);
    }
}

void StartupConfig::FillSettings() {
    _Message* settings = Settings();
    if (settings == nullptr) return;
    FillFromImage(settings, 0, true);
    // The raw buffer is the board's memory byte for byte, also where no parameter is defined
    // (the cleaning procedures, reserved bytes): parameter files are written from it and
    // imported back through it, so a byte left at 0 here would be written to the board.
    ScopedLock hold(&settings->lock);
    const uint32_t size = std::min<uint32_t>(BoardEepromAccess::kParameterImageSize, uint32_t(sizeof settings->rawbuf));
    // No second decode is needed: FillFromImage has already decoded the defined parameters from
    // the same image, and this pass completes the raw bytes around them.
    for (uint32_t at = 0; at < size; ++at) {
        const int32_t value = eeprom_.ReadEepromByte(at, 0);
        if (value >= 0) settings->rawbuf[at] = uint8_t(value);
    }
}

void StartupConfig::CheckInkCountPerLitre() {
    _Message* info = GetBoardInfo(0);
    if (info == nullptr) return;
    Decode* codec = messages_.GetCodec();
    for (const char* key : kInkCounts) {
        const double v = codec->getParmentValue(info, key);
        if (v < 4.0 || v > 20.0) codec->setValue(info, key, 8.7);
    }
}

// The values go into the message of board 0 first, because SavePrintStatistics writes what the
// message holds.
void StartupConfig::SetPrintStatistics(double area, double length, double time) {
    _Message* info = GetBoardInfo(0);
    if (info == nullptr) return;
    Decode* codec = messages_.GetCodec();
    codec->setValue(info, kStatistics[0], area);
    codec->setValue(info, kStatistics[1], length);
    codec->setValue(info, kStatistics[2], time);
    SavePrintStatistics();
}

void StartupConfig::SavePrintStatistics() {
    _Message* info = GetBoardInfo(0);
    if (info == nullptr) return;
    Decode* codec = messages_.GetCodec();
    for (const char* key : kStatistics) eeprom_.WriteParameter(info, key);
    _Message* settings = Settings();
    // The remaining paper length is written only while it is above 0; otherwise the board keeps
    // the value it has.
    if (settings != nullptr && codec->getParmentValue(settings, "m_Remaining_paper_length") > 0) {
        eeprom_.WriteParameter(settings, "m_Remaining_paper_length");
    }
}

// The two values change in the message first and the whole message is then queued. Without a
// write-back the change stays in memory.
void StartupConfig::ResetSuckingSettings() {
    _Message* settings = Settings();
    if (settings == nullptr) return;
    Decode* codec = messages_.GetCodec();
    codec->setValue(settings, "recv1", 0);
    codec->setValue(settings, "recv2", 0);
    if (writeBack_ != nullptr) writeBack_->QueueMessageWrite(settings);
}
