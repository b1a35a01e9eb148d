// The main window's construction in its order and its destruction.
#include "mainwindow/CQuenlo.h"

#include <new>

#include "boardlink/cleaning/CleanMachineLink.h"
#include "boardlink/records/VersionText.h"
#include "boardlink/store/MachineTables.h"
#include "common/ConfigFiles.h"
#include "common/Folders.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "mainwindow/FatalErrorCodes.h"
#include "platform/os/TextCodec.h"

CQuenlo::CQuenlo(Setup setup)
    : setup_(std::move(setup)),
      // The kit window first.
      window_(std::make_unique<platform::ui::UiWindowModel>(*setup_.loop)),
      // The RIP data queue with the RIP server's address and port.
      ripQueue_(ReadRipServerIp(), ReadRipServerPort()),
      uiQueue_(*window_),
      writeBack_(messages_.GetCodec(), writeQueue_),
      clean_(messages_.GetMessage(CParamStore::kSettingsMessage), CleanHooks()),
      toolbarUi_(uiQueue_),
      toolbar_(state_, store_, messages_, toolbarUi_),
      panel_(uiQueue_, store_, messages_),
      drive_(state_, messages_, store_, motion_, lamps_),
      motion_(state_, messages_, store_),
      display_(*this),
      config_(links_, eeprom_, store_, messages_, state_),
      writer_(writeQueue_)
{
    handle_ = setup_.loop->RegisterWindow(this);
    // Built above, in member order: job list, parameter store, hot-folder job, stopwatches, locks,
    // UI command queue, daily ink record, history store (its loader runs), message set, voltage
    // table, canvas and board links.
    MakeFolders();
    // The daily ink baseline for the print-job routine.
    inkBaseline_ = ink_.StartBaseline();
    // The waveform downloader; a failed allocation leaves it null.
    mif_.reset(new (std::nothrow) CReadMIF(this));
    if (mif_ && setup_.prompts != nullptr) {
        // The waveform writer's own result boxes (top-most, without owner).
        mif_->SetPrompt([this](const std::string& text, const std::string& caption) {
            setup_.prompts->MessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(caption),
                                       platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST);
        });
    }
    // Scalars: the UI thread is the loop's, whichever thread builds the window.
    uiThreadId_ = std::this_thread::get_id();
    setup_.loop->Send([this] { uiThreadId_ = std::this_thread::get_id(); });
    state_.paperErrorTime = kStartPaperErrorSeconds;
    // The store on the set's codec, the links bound, the message shortcuts; then the parts
    // that work over the used links get them.
    store_.SetCodec(messages_.GetMap(), messages_.GetCodec());
    BindBoardLinks();
    CacheMessages();
    WireLinkUsers();
    WireMotion();
    WireStartupRead();
    WireBackgroundParts();
    // Every used link's receive thread.
    StartBoardLinks();
    // Ink counts per litre, the start time, the version line, the day logs pruned.
    CheckInkCountPerLitre();
    flashSprayWatch_.Start();
    std::string version;
    BuildSoftwareVersionText(version);
    WriteLog(kVersionLogCode, version);
    PruneFolder(kLogFolderName, kLogKeepCount);
    // Cleaning names, overlap count, lamp outputs, the RIP queue's settings.
    LoadCleanProcedureNames();
    ReadOverlapCalibrationCount();
    LoadLightIndex(lamps_, store_.IsV5(), store_.IsSingleEepromMode());
    ConfigureRipQueue();
    // The missed-cycle limit (network time-out x 10) went to the links before they started.
    printQueue_.reserve(1000);
    // Fatal error codes, colour names, job stopwatch, "exe_name.txt".
    fatalErrorCodes_ = ReadFatalErrorCodes();
    canvas_.m_colorNames = store_.GetColorNames();
    RestartJobStopwatch();
    WriteExeNameFile();
    // One sensor debounce thread per used board.
    sensors_.Start(links_.GetBoardCount());
}

CQuenlo::~CQuenlo()
{
    // The kit timer and other notifications must not reach the window's parts while they go:
    // on the UI thread, after this, no handler of ours runs.
    setup_.loop->Send([this] { window_->ClearNotifiers(); });
    // The read must not run while the statistics are written; with the links already stopped
    // nothing could reach the boards.
    if (!threadsStopped_.load()) {
        config_.JoinReadConfigThread();
        config_.JoinStartupChecks();
        SavePrintStatistics();
    }
    StopThreads();
    setup_.loop->UnregisterWindow(handle_);
}

void CQuenlo::StopThreads()
{
    if (threadsStopped_.exchange(true)) return;
    // The hot-folder worker sees the stop within its wait and starts nothing after it.
    if (hotFolderThread_.joinable()) hotFolderThread_.join();
    StopRipReceiveServer();
    StopPanelThreads();
    StopSupervisionThreads();
    // The procedures' threads use the links and parts below: they end first.
    procedures_->StopThreads();
    StopStatusMonitor();
    config_.JoinReadConfigThread();
    config_.JoinStartupChecks();
    writer_.Stop();
    paper_.Stop();
    carriage_.Stop();
    sensors_.Stop();
    links_.StopLinkWatchdog();
    for (Cwinpcap* link : Boards()) link->StopReceiveThread();
}
