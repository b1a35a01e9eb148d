#include "app/ApplicationStartup.h"

#include <chrono>
#include <thread>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/records/InkDayCounter.h"
#include "boardlink/writeback/LanguageSwitch.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/waves/WaveformChecks.h"
#include "codec/Decode.h"
#include "common/ConfigFiles.h"
#include "common/LangText.h"
#include "common/Paths.h"
#include "operations/EepromQueueWriter.h"
#include "platform/os/Folders.h"
#include "platform/os/ThreadLanguage.h"

namespace {

std::string OnOff(bool on, const char* zh, const char* en, const char* zhOff, const char* enOff) {
    return PickLangString(on ? zh : zhOff, on ? en : enOff);
}

}  // namespace

ApplicationStartup::ApplicationStartup(Options options) : options_(std::move(options)) {}

ApplicationStartup::~ApplicationStartup() { Shutdown(); }

int ApplicationStartup::ReadLanguage() {
    int language = kDefaultLanguage;
    if (std::optional<uint32_t> id = LanguageSwitch::ReadLanguageFile()) language = int(*id);
    platform::SetThreadUILanguage(uint16_t(language & 0xFFFF));
    g_englishMode = language == kEnglish;
    return language;
}

void ApplicationStartup::Print(const std::string& chinese, const std::string& english, int logCode) {
    const std::string text = PickLangString(chinese, english);
    if (options_.print) options_.print(text);
    if (links_) links_->WriteLog(logCode, text);
}

ApplicationStartup::Result ApplicationStartup::Run(const std::atomic<bool>& stop) {
    language_ = ReadLanguage();
    for (const char* folder : {"temp", "preview", "Log"}) platform::MakeDir(GetExeDir() + folder);
    if (ExitIfAlreadyRunning()) {
        Print("软件已经打开!", "The software is already open!");
        return Result::AlreadyRunning;
    }
    BuildMainWindowParts();
    StartBoardLinks();
    Print("板卡连接建立中。", "The board in the connection is established.");
    if (!WaitForBoardLinks(stop)) {
        if (stop.load()) return Result::Stopped;
        Print("连接板卡失败,是否以离线模式打开？", "Connect the board failure, whether in offline mode to open?");
        if (options_.continueOffline && !options_.continueOffline()) return Result::Ended;
        Print("连接板卡失败,以离线模式打开!", "Connect the board failed to open the offline mode!");
        offline_ = true;
        state_.ready = 1;
    } else {
        Print("板卡连接建立成功!", "The board connection is established successfully!");
        Print("配置参数读取中!", "Reads the configuration parameters!");
        ReadConfiguration();
        Print("配置参数读取完毕!", "The configuration parameters are read!");
    }
    for (const std::string& line : StatusSummary()) {
        if (options_.print) options_.print(line);
        links_->WriteLogText(line);
    }
    return offline_ ? Result::Offline : Result::Ready;
}

bool ApplicationStartup::ExitIfAlreadyRunning() {
    // A named mutex instead of counting processes by name: two copies started together cannot
    // both see the other and both end.
    return !instanceMutex_.TryCreate(kInstanceMutexName);
}

void ApplicationStartup::BuildMainWindowParts() {
    messages_ = std::make_unique<MessageSet>();
    Decode* codec = messages_->GetCodec();
    store_ = std::make_unique<CParamStore>();
    store_->SetCodec(messages_->GetMap(), codec);

    links_ = std::make_unique<BoardLinkSet>();
    const int boards = ReadBoardType();
    links_->SetBoardCount(boards < 1 ? 1 : boards);  // above nine: the nine links there are
    links_->SetCodec(codec);
    links_->SetNetworkTimeout(ReadNetworkTimeout());
    links_->SetSingleEepromMode(store_->IsSingleEepromMode());
    links_->LoadBoardAdapterSetting();
    if (options_.setupLinks) options_.setupLinks(*links_);
    store_->SetBoardList(links_->Boards());

    auto show = [this](const std::string& zh, const std::string& en) { Print(zh, en); };
    motion_ = messages_->NewMessage("运动控制");
    eeprom_ = std::make_unique<BoardEepromAccess>();
    eeprom_->SetBoards(links_->Boards());
    eeprom_->SetCodec(codec);
    eeprom_->SetSharedMessages(motion_, messages_->GetMessage("连续读取"));
    eeprom_->SetLinkLostTest([this] { return links_->IsLinkLost(); });
    eeprom_->SetPrintingTest([this] { return state_.printing.load() != 0; });
    eeprom_->SetSingleEepromModeTest([this] { return store_->IsSingleEepromMode(); });
    eeprom_->SetLogLock(links_->LogLock());
    eeprom_->SetMessageBox([show](const std::string& zh, const std::string& en, int) { show(zh, en); });

    waves_ = std::make_unique<WaveformChecks>();
    waves_->SetBoards(links_->Boards());
    waves_->SetPrintingTest([this] { return state_.printing.load() != 0; });
    waves_->SetFlashSprayTest([this] { return state_.flashSprayRunning.load() != 0; });
    waves_->SetCanUpgradeTest([this] { return store_->CanUpgradeWaveforms() != 0; });
    waves_->SetPrintCommand([this](Cwinpcap* link) { return links_->SendPrintCommand(link); });
    waves_->SetLogLock(links_->LogLock());
    waves_->SetMessageBox(show);

    _Message* settings = messages_->GetMessage(CParamStore::kSettingsMessage);
    writeQueue_ = std::make_unique<EepromWriteQueue>();
    writeBack_ = std::make_unique<SettingsWriteBack>(codec, *writeQueue_);
    writeBack_->SetSettingsMessage(settings);
    writeBack_->SetLogLock(links_->LogLock());
    languageSwitch_ = std::make_unique<LanguageSwitch>();
    languageSwitch_->SetCodec(codec, settings);
    languageSwitch_->SetLogLock(links_->LogLock());
    languageSwitch_->SetKitLanguage([this] { return std::string(language_ == kEnglish ? "en" : "cn"); });
    languageSwitch_->SetShowMessage(
        [show](const std::string& zh, const std::string& en, int, bool) { show(zh, en); });
    ink_ = std::make_unique<InkDayCounter>();

    config_ = std::make_unique<StartupConfig>(*links_, *eeprom_, *store_, *messages_, state_);
    config_->SetWaveformChecks(waves_.get());
    config_->SetWriteBack(writeBack_.get(), writeQueue_.get());
    config_->SetLanguageSwitch(languageSwitch_.get());
    config_->SetInkRecord(ink_.get());
    config_->SetSettleWaits(options_.settleWaits);
    config_->GetHooks().showMessage = show;

    writer_ = std::make_unique<EepromQueueWriter>(*writeQueue_);
    writer_->SetWriteByte([this](uint32_t address, uint32_t value, int32_t board) {
        return eeprom_->WriteEepromByte(address, value, board);
    });
    writer_->SetLinkLostTest([this] { return links_->IsLinkLost(); });
    writer_->SetShowMessage([show](const std::string& zh, const std::string& en, int, bool) { show(zh, en); });
    writer_->SetLogLock(links_->LogLock());
}

int ApplicationStartup::StartBoardLinks() {
    const int count = links_->StartBoardLinks();
    links_->StartLinkWatchdog();
    writer_->Start();
    return count;
}

bool ApplicationStartup::AreAllBoardsOpen() const {
    if (!links_) return false;
    for (Cwinpcap* link : links_->Boards())
        if (!link->IsConnected()) return false;
    return true;
}

bool ApplicationStartup::WaitForBoardLinks(const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::duration<double>(options_.linkWaitPerBoard * links_->GetBoardCount());
    const auto start = Clock::now();
    while (!stop.load()) {
        if (AreAllBoardsOpen()) return true;
        if (Clock::now() - start > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ApplicationStartup::ReadConfiguration() { config_->LoadConfiguration(); }

std::vector<std::string> ApplicationStartup::StatusSummary() const {
    std::vector<std::string> lines;
    if (!links_) return lines;
    int open = 0;
    for (Cwinpcap* link : links_->Boards()) open += link->IsConnected() ? 1 : 0;
    lines.push_back(PickLangString("板卡: ", "Boards: ") + std::to_string(open) + "/" +
                    std::to_string(links_->GetBoardCount()) + PickLangString(" 已连接", " linked"));
    for (Cwinpcap* link : links_->Boards()) {
        lines.push_back(PickLangString("板卡 ", "Board ") + std::to_string(link->GetBoardNumber()) + ": " +
                        OnOff(link->IsConnected(), "已连接", "linked", "未连接", "not linked") + ", " +
                        PickLangString("网卡 ", "adapter ") + link->GetAdapterName());
    }
    if (offline_) {
        lines.push_back(PickLangString("离线模式: 未读取配置", "Offline: no configuration read"));
    } else {
        lines.push_back(PickLangString("头板版本: ", "Head board version: ") + store_->FormatHeadBoardVersionA());
        lines.push_back(PickLangString("喷头数: ", "Heads: ") + std::to_string(store_->CountHeads()));
        lines.push_back(PickLangString("机型: ", "Printer type: ") + store_->GetPrinterTypeString());
    }
    lines.push_back(OnOff(state_.ready.load() != 0, "就绪", "Ready", "未就绪", "Not ready"));
    return lines;
}

void ApplicationStartup::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (writer_) writer_->Stop();
    if (config_) config_->JoinStartupChecks();
    config_.reset();
    if (links_) links_->StopLinkWatchdog();
    links_.reset();  // stops every receive thread
    if (motion_ && messages_) messages_->GetCodec()->ReleaseMessage(motion_);
    motion_ = nullptr;
    instanceMutex_.Release();
}
