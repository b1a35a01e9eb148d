// The frame of the start-up read: flags, the order of its steps, the head layout, the panel set-up
// after the EEPROM read, and the start-up check thread.
#include <string>

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/LanguageSwitch.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/startup/StartupPanel.h"
#include "boardlink/motion/ToolbarState.h"
#include "boardlink/records/VersionText.h"
#include "boardlink/waves/WaveformChecks.h"
#include "boardlink/store/WorkPrinterSettings.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"

namespace {

// WM_USER, the start of the private message range; the sums below must match the numbers the main
// dialog handles.
constexpr uint32_t kWmUser = 0x0400;
constexpr uint32_t kCloseWizard = kWmUser + 199;
constexpr uint32_t kRefreshPrinterType = kWmUser + 152;
constexpr uint32_t kFitMainWindow = kWmUser + 153;

// Sets a flag for a scope and puts the given value back when it ends, however it ends.
template <typename Flag, typename Value>
struct FlagFor {
    Flag& flag;
    // Written when the guard is destroyed, on early returns too. Creating the guard sets nothing,
    // so the caller gives the flag its value for the scope itself.
    Value after;
    ~FlagFor() { flag = after; }
};

}  // namespace

// Runs the whole read on the calling thread: first the flags and the queue hold, then the EEPROM
// read and what depends on it, then the panel, the check thread and the job hooks. A lost link
// ends it at either of two points, and the steps after that point are left undone.
void StartupConfig::LoadConfiguration() {
    startupCheck_ = true;
    // Guards are destroyed in reverse order, so the reading flag below is cleared before ready
    // returns to 1.
    FlagFor<std::atomic<uint8_t>, uint8_t> ready{state_.ready, 1};
    state_.ready = 0;
    state_.continuousYMove = 0;
    if (panel_ != nullptr) panel_->ClearPanelText();

    bool expected = false;
    // The exchange lets one read run at a time; a second caller returns at once and does not wait
    // for the first to finish.
    if (!configReading_.compare_exchange_strong(expected, true)) return;
    FlagFor<std::atomic<bool>, bool> reading{configReading_, false};
    lowestProgress_ = 0.0;
    SetProgress(0.0);

    Pause(100);
    if (hooks_.sendDialogMessage) hooks_.sendDialogMessage(kCloseWizard);

    _Message* settings = Settings();
    if (settings != nullptr) messages_.GetCodec()->Getparmnames(CParamStore::kSettingsMessage);
    // Pending writes are the operator's changes that the boards have not got yet (a link that came
    // back, a read while the queue runs): they are kept and laid over what the boards give, not
    // dropped. The queue hands out nothing until the EEPROM read is done.
    EepromQueueHold holdQueue(writeQueue_, kQueueSettleSeconds);
    ResetLinkLossCount();
    // Leaves before any board is read, with the progress still at 0.
    if (LinkLost()) return;

    ClearBusyFlags();
    PostStatusText(g_englishMode ? u"Read" : u"读取配置");
    Log(kLogReadStart, "开始读取配置");

    Pause(500);
    GetEEPROMConfig();
    // Released here and not at the end of the function, so pending writes need not wait for the
    // panel and hook steps below.
    holdQueue.Release();
    ApplyPreventWaveLossToBoards();
    ApplyHeadLayout();

    {
        // Fetched before the mutex is taken, so threads asking for the socket order wait only for
        // the move.
        std::vector<int32_t> order = store_.GetDataSocketMap();
        std::lock_guard<std::mutex> guard(dataMutex_);
        socketOrder_ = std::move(order);
    }
    if (drive_ != nullptr) drive_->ResetPeripheralOutputs();
    // Only the low 16 bits count: 1 switches the RIP cache on, while 0x10000 leaves it off.
    ripCache_ = (store_.GetRipPrintCache() & 0xFFFFu) != 0;
    if (store_.IsFactoryTest()) SetPrintStatistics(0, 0, 0);

    Log(kLogReadDone, "读取配置完成");
    if (settings != nullptr) {
        Decode* codec = messages_.GetCodec();
        // The raw length and the decode are taken under one hold of the message lock, so both see
        // the same buffer. The lock is dropped before the panel rebuilds its text map.
        ScopedLock hold(&settings->lock);
        codec->decode_msg(settings, settings->rawbuf, size_t(codec->getMsgRawLength(settings)));
    }
    if (panel_ != nullptr) panel_->RebuildParameterTextMap();

    // From here on the panel is treated as ready. A link lost during the read stops before the
    // progress reaches 100 and before the check thread is started.
    if (LinkLost()) return;

    store_.SetBoardList(Boards());
    LoadVsdTable();
    if (panel_ != nullptr) panel_->FillVsdList();
    Log(kLogPanelDone, "初始化界面完成");
    if (Cwinpcap* board0 = links_.Board(0)) board0->TakeLinkUpEvent();
    ResetLinkLossCount();
    if (panel_ != nullptr) panel_->NotifyWindowLayout();
    if (hooks_.sendDialogMessage) {
        hooks_.sendDialogMessage(kRefreshPrinterType);
        hooks_.sendDialogMessage(kFitMainWindow);
    }
    SetProgress(100.0);
    PostStatusText(u"");
    RefreshCalibrationDotCode();
    if (writeBack_ != nullptr) writeBack_->ApplyAutoDefaults(store_);
    if (panel_ != nullptr) panel_->ShowFeatherButtonForCombo();
    if (language_ != nullptr) language_->ApplyLanguageSetting();

    {
        std::lock_guard<std::mutex> guard(checkThreadMutex_);
        // Assigning to a std::thread that is still joinable ends the program, so the check thread
        // of an earlier read is waited for first.
        if (checkThread_.joinable()) checkThread_.join();
        checkThread_ = std::thread([this] { RunStartupChecks(); });
    }

    // The check thread now runs alongside, so the steps below must not count on its head table
    // being finished.
    if (hooks_.refreshJobPassCounts) hooks_.refreshJobPassCounts();
    ApplyWorkPrinter();
    if (hooks_.configureRipQueue) hooks_.configureRipQueue();
    if (hooks_.showSelectedTask) hooks_.showSelectedTask();
    if (hooks_.restartJobStopwatch) hooks_.restartJobStopwatch();
    if (panel_ != nullptr) panel_->ApplyPrinterLayout(links_.Board(0));
    if (toolbar_ != nullptr) toolbar_->RefreshToolbar();
    if (hooks_.prepareJobLabel) hooks_.prepareJobLabel();
    if (hooks_.updatePreviewLayout) hooks_.updatePreviewLayout();
    store_.DetectScraper();
}

void StartupConfig::PostStatusText(const std::u16string& text) {
    if (panel_ != nullptr) panel_->SetStatusText(text);
}

void StartupConfig::LoadVsdTable() {
    // A result of -1 means no table was loaded; the panel is told so and still gets the path text.
    const bool loaded = store_.LoadVsdTable() != -1;
    vsdLoaded_ = loaded;
    if (panel_ != nullptr) panel_->ShowVsdPath(loaded, store_.GetVsdPathText());
}

// Gives each link its first head number within the whole machine. With boards of 8 and 4 heads,
// the first link starts at 0 and the second at 8. The layout is left alone while the print job
// thread runs.
void StartupConfig::ApplyHeadLayout() {
    if (PrintJobThreadRunning()) return;
    const std::vector<Cwinpcap*> boards = Boards();
    if (boards.empty()) return;
    const int total = store_.CountHeads();
    // Board 0's head count goes to every link, whatever that link's own count is.
    const int common = boards[0]->GetHeadCount();
    double* voltages = boards[0]->GetVoltageTable();
    int first = 0;
    for (Cwinpcap* link : boards) {
        // Each link gets the part of board 0's voltage table that starts at its first head. An
        // offset at or beyond the shared count falls back to the table's start, and a null table
        // stays null.
        double* entry = voltages != nullptr && first < Cwinpcap::kSharedVoltageCount ? voltages + first : voltages;
        link->SetHeadLayout(first, total, common, entry);
        first += link->GetHeadCount();
    }
}

void StartupConfig::RunStartupChecks() {
    startupCheck_ = true;
    if (waves_ != nullptr) {
        waves_->CheckWaveIfUpgradable();
        waves_->CheckWaveforms();
    }
    // Built without the mutex and then moved in under it, so readers see either the old table or
    // the complete new one.
    std::vector<CParamStore::HeadTableEntry> table = store_.BuildHeadTable();
    {
        std::lock_guard<std::mutex> guard(dataMutex_);
        headTable_ = std::move(table);
    }
    LogBoardInformation();
    if (hooks_.sendDialogMessage) hooks_.sendDialogMessage(kRefreshPrinterType);
    // Cleared last, once the head table is in place and the board rows are logged.
    startupCheck_ = false;
}

void StartupConfig::StartReadConfigThread(std::atomic<uint8_t>* offlineStart) {
    std::lock_guard<std::mutex> guard(readThreadMutex_);
    // Blocks the caller until an earlier read has ended, so two read threads never overlap. The
    // read thread itself must not come here, as it would wait for itself.
    if (readThread_.joinable()) readThread_.join();
    readThread_ = std::thread([this, offlineStart] {
        // The flag pointer is used only after the read returns, so the flag has to outlive this
        // thread.
        LoadConfiguration();
        // Also reached when the read gave up early, for example on a lost link.
        if (offlineStart != nullptr && offlineStart->load() != 0) {
            *offlineStart = 0;
            state_.printJobRunning = 0;
            ripCacheJob_ = false;
        }
    });
}

void StartupConfig::JoinReadConfigThread() {
    std::lock_guard<std::mutex> guard(readThreadMutex_);
    if (readThread_.joinable()) readThread_.join();
}

// Reads on the caller's thread, which is held until the read is over. The board list is asked for
// again afterwards, so the second pass covers the links present then.
void StartupConfig::OnLinkUp() {
    for (Cwinpcap* link : Boards()) link->TakeLinkUpEvent();
    LoadConfiguration();
    for (Cwinpcap* link : Boards()) link->TakeLinkUpEvent();
}

// The mutex is held while waiting, so a read that wants to start new checks waits here too. The
// check thread must not call this.
void StartupConfig::JoinStartupChecks() {
    std::lock_guard<std::mutex> guard(checkThreadMutex_);
    if (checkThread_.joinable()) checkThread_.join();
}

void StartupConfig::LogBoardInformation() {
    // The hook replaces the rows below completely, version lines included.
    if (hooks_.logBoardInformation) {
        hooks_.logBoardInformation();
        return;
    }
    const std::vector<Cwinpcap*> boards = Boards();
    Decode* codec = messages_.GetCodec();
    std::string version;
    BuildSoftwareVersionText(version);
    Log(kLogBoardInfo, "软件版本:" + version);
    Log(kLogBoardInfo, "头板版本:" + store_.FormatHeadBoardVersionA());
    for (size_t i = 0; i < boards.size(); ++i) {
        Cwinpcap* link = boards[i];
        std::string row = "板卡" + std::to_string(i + 1) + ":";
        // A board whose information message was not read still gets its row, only without the
        // board and user numbers. The index counts from 0 and the label from 1, so slot 0 is
        // logged as board 1.
        if (_Message* info = GetBoardInfo(int(i))) {
            row += " 主板编号:" + std::to_string(CParamStore::ToUint32Wrapped(codec->getParmentValue(info, "m_board_id")));
            row += " 用户ID:" + std::to_string(CParamStore::ToUint32Wrapped(codec->getParmentValue(info, "m_user_id")));
        }
        row += " 主板版本:" + std::to_string(CParamStore::ToInt(link->GetParamValue("打印返回", "motherboardVer")));
        row += " 运动版本:" + std::to_string(CParamStore::ToInt(link->GetParamValue("打印返回", "MotionVer")));
        row += " 头板类型:" + std::to_string(CParamStore::ToInt(link->GetParamValue("头板信息", "HeaderType")));
        row += " 头板编号:" + std::to_string(link->GetHeadBoardNumber());
        row += " 喷头数:" + std::to_string(link->GetHeadCount());
        Log(kLogBoardInfo, row);
    }
}
