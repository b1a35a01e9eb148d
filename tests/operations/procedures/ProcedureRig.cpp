/*
 * Puts the PC-side control objects together around simulated boards and records what the
 * procedures do. A constructor creates the clock, then Build starts the simulators and wires
 * links, motion, drive, cleaner, host and procedures to each other; Connect must follow before
 * boards can be heard. Log lines from motion and the cleaner reach RigHost through callbacks, get
 * the rig clock's time and are passed on to the test's hook. Settings go to the PC's message set
 * and to the simulated EEPROMs together, so both sides agree. Teardown runs from the procedures
 * down to the simulators.
 */
#include "ProcedureRig.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace proctest {

// Polls about every millisecond of wall time, whatever the rig clock does. The condition is tried
// once more after the deadline, so a thread that wakes late does not report a false failure.
bool Eventually(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// ---- clock

double RigClock::Wall()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// In fast mode the time stands still between sleeps. Otherwise it is the base plus the scaled wall
// time since wallAt_: base 5, scale 10 and 2 wall seconds give 25.
double RigClock::Seconds()
{
    std::lock_guard<std::mutex> hold(lock_);
    return fast_ ? base_ : base_ + (Wall() - wallAt_) * scale_;
}

void RigClock::SleepMs(int ms)
{
    if (ms <= 0) return;
    bool fast;
    {
        std::lock_guard<std::mutex> hold(lock_);
        fast = fast_;
        // Each sleeper adds its own time, so two threads that sleep 500 ms at once move the fast
        // clock on by a full second.
        if (fast) base_ += ms / 1000.0;
    }
    // The lock is already released, so other threads can read the clock during the sleep. At scale
    // 10, a sleep of 1000 ms takes 100 ms of wall time.
    if (fast)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(ms / 1000.0 / scale_));
}

void RigClock::SetFast(bool fast)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (fast == fast_) return;
    const double now = Wall();
    // Entering fast mode banks the time run so far. On leaving it, base_ already holds the time
    // and only wallAt_ moves, so wall time spent in fast mode is not counted and the clock does
    // not jump.
    if (!fast_) base_ += (now - wallAt_) * scale_;
    wallAt_ = now;
    fast_ = fast;
}

// ---- host

std::string RigHost::LogText()
{
    std::string all;
    for (const LogLine& l : Logs()) all += std::to_string(l.at) + " " + l.text + "\n";
    return all;
}

std::vector<Cwinpcap*> RigHost::Boards() { return rig_.links->Boards(); }
CleanMachine& RigHost::Cleaner() { return *rig_.cleaner; }

void RigHost::WriteLog(int, const std::string& text)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // The time is taken under the lock, so the order of the lines agrees with their times. The
        // host's lock is therefore taken before the clock's, never the other way round.
        logs_.push_back({rig_.clock->Seconds(), text});
    }
    // Called without the lock, because a hook may block or read the logs. With the mutex held,
    // Logs() would deadlock, and so would a hook that waits for another thread that logs.
    if (onLog) onLog(text);
}

void RigHost::ShowMessage(const std::string& chinese, const std::string& english, int board)
{
    std::lock_guard<std::mutex> hold(lock);
    shown_.push_back({chinese, english, board});
    // The Chinese text also counts as a log line, so Logged finds it, but onLog is not called for
    // it.
    logs_.push_back({rig_.clock->Seconds(), chinese});
}

bool RigHost::IsLinkLost() { return rig_.links->IsLinkLost(); }
int RigHost::GetMissedCycleCount() { return rig_.links->GetMissedCycles(); }

uint8_t RigHost::GetSensorState(int board, int sensor)
{
    const std::vector<Cwinpcap*>& boards = rig_.links->Boards();
    if (board < 0 || size_t(board) >= boards.size()) return 0;
    // A sensor counts as on only when all eight bits of its history are set; 0x7F still reads as
    // 0.
    return boards[size_t(board)]->GetSensorHistory(sensor) == 0xFF ? 1 : 0;
}

bool RigHost::RestoreToolbarAfterJob(bool enableStart)
{
    std::lock_guard<std::mutex> hold(lock);
    restores.push_back(enableStart);
    return true;
}

void RigHost::SetCleaningState(bool cleaning)
{
    // The shared machine state is changed as well, not just the record of calls.
    rig_.state.cleaningState = cleaning ? 1 : 0;
    std::lock_guard<std::mutex> hold(lock);
    cleaningStates.push_back(cleaning);
}

CleanProcedureTable RigHost::GetCleanProcedures()
{
    std::lock_guard<std::mutex> hold(lock);
    return table;
}

std::string RigHost::GetCleanProcedureName(int n)
{
    std::lock_guard<std::mutex> hold(lock);
    return n >= 0 && size_t(n) < names.size() ? names[size_t(n)] : std::string();
}

void RigHost::SetPanelDisplayLine(uint16_t address, const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock);
    panel_[address] = text;
}

void RigHost::CommitXOriginText(const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock);
    xOriginTexts.push_back(text);
}

void RigHost::QueueSettingsWrite()
{
    // Reading the names also empties the codec's list of changes, so each entry holds what changed
    // since the last read.
    std::vector<std::string> names = rig_.messages->GetCodec()->Getparmnames(CParamStore::kSettingsMessage);
    std::lock_guard<std::mutex> hold(lock);
    queued.push_back(std::move(names));
}

// Answers at once with the preset reply and keeps the question as "title|text".
bool RigHost::AskYesNo(const std::string& text, const std::string& title)
{
    std::lock_guard<std::mutex> hold(lock);
    questions_.push_back(title + "|" + text);
    return answerYes.load();
}

std::vector<LogLine> RigHost::Logs()
{
    std::lock_guard<std::mutex> hold(lock);
    return logs_;
}

bool RigHost::Logged(const std::string& text)
{
    for (const LogLine& l : Logs())
        if (l.text == text) return true;
    return false;
}

std::vector<Shown> RigHost::ShownMessages()
{
    std::lock_guard<std::mutex> hold(lock);
    return shown_;
}

std::vector<std::string> RigHost::Questions()
{
    std::lock_guard<std::mutex> hold(lock);
    return questions_;
}

std::map<uint16_t, std::string> RigHost::PanelLines()
{
    std::lock_guard<std::mutex> hold(lock);
    return panel_;
}

// ---- rig

ProcedureRig::ProcedureRig(int boards, double scale, const std::function<void(int, BoardSimConfig&)>& configure)
{
    // Comes before Build, because the simulators keep a raw pointer to this clock.
    clock = std::make_unique<RigClock>(scale);
    Build(boards, [&](int i) {
        // Codecs and ports are held through pointers, so the references given to a simulator stay
        // valid when these vectors grow.
        codecs.push_back(LoadBoardDefinitions());
        ports.push_back(net.Attach("mem0"));
        BoardSimConfig config;
        config.boardByte = uint8_t(i);
        // The interval is in rig seconds. Multiplying by the scale keeps it at 2 ms of wall time:
        // at scale 10 it is 0.02 rig seconds.
        config.statusInterval = 0.002 * scale;
        // Runs after the defaults are set, so a test can override them.
        if (configure) configure(i, config);
        RigClock* c = clock.get();
        sims.push_back(std::make_unique<BoardSim>(*ports.back(), *codecs.back(), config, [c] { return c->Seconds(); }));
        return sims.back().get();
    });
    // An extra port on the boards' adapter, from which TakeSent reads. It is open before Connect
    // starts the links.
    listener = net.CreatePort();
    listener->Open("mem0");
    links->SetPortFactory(net.Factory());
    links->SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    links->SetLinkSpeedSource([](const std::string&) { return 10e9; });
}

ProcedureRig::ProcedureRig(std::vector<RawPort*> boardPorts, std::vector<std::string> pcAdapters, double scale)
{
    clock = std::make_unique<RigClock>(scale);
    // The ports stay the caller's and must outlive the simulators. No listener is made here, so
    // TakeSent returns an empty list.
    Build(int(boardPorts.size()), [&](int i) {
        codecs.push_back(LoadBoardDefinitions());
        BoardSimConfig config;
        config.boardByte = uint8_t(i);
        config.statusInterval = 0.004 * scale;
        RigClock* c = clock.get();
        sims.push_back(
            std::make_unique<BoardSim>(*boardPorts[size_t(i)], *codecs.back(), config, [c] { return c->Seconds(); }));
        return sims.back().get();
    });
    links->SetBoardAdapters(std::move(pcAdapters));
}

// Needs at least one board, since the cleaner is tied to board 0. The order matters: each object
// is built after those it takes by reference.
void ProcedureRig::Build(int boards, const std::function<BoardSim*(int)>& makeSim)
{
    for (int i = 0; i < boards; ++i) makeSim(i)->Start();
    messages = std::make_unique<MessageSet>();
    store = std::make_unique<CParamStore>();
    store->SetCodec(messages->GetMap(), messages->GetCodec());
    links = std::make_unique<BoardLinkSet>();
    links->SetBoardCount(boards);
    links->SetCodec(messages->GetCodec());
    links->SetNetworkTimeout(1.0);
    store->SetBoardList(links->Boards());

    lamps.Set(LampSlots::kRunning, -1);
    lamps.Set(LampSlots::kAlarm, -1);
    lamps.Set(LampSlots::kBusy, -1);
    lamps.Set(LampSlots::kSignal, -1);
    lamps.Set(LampSlots::kIdle, -1);
    motion = std::make_unique<MotionControl>(state, *messages, *store);
    motion->SetBoards(links->Boards());
    motion->SetClock(clock.get());
    motion->SetLinkLostTest([this] { return links->IsLinkLost(); });
    // The host is created further down and looked up at each call, so motion must not log before
    // then.
    motion->SetLog([this](int code, const std::string& text) { host->WriteLog(code, text); });
    motion->SetShowMessage([this](const std::string& zh, const std::string& en, int board, bool) {
        host->ShowMessage(zh, en, board);
    });
    drive = std::make_unique<PeripheralDrive>(state, *messages, *store, *motion, lamps);
    drive->SetBoards(links->Boards());
    host = std::make_unique<RigHost>(*this);

    CleanMachineLink::Services services;
    services.isLinkLost = [this] { return links->IsLinkLost(); };
    services.isCleaningConfigRead = [] { return true; };
    // Cleaner and procedures need each other. The procedures are looked up only when a spray is
    // asked for, which lets the cleaner be built first.
    services.flashSpray = [this](int seconds, int height, int level, double strength, bool home) {
        return procedures->FlashSpray(unsigned(seconds), height, level, strength, home);
    };
    services.showMessage = [this](const std::string& text) { host->ShowMessage(text, text, -1); };
    services.log = [this](int code, const std::string& text) { host->WriteLog(code, text); };
    cleaner = std::make_unique<CleanMachineLink>(*motion, *drive, *store, links->Boards()[0], std::move(services));
    procedures = std::make_unique<MachineProcedures>(state, *motion, *drive, *store, *messages, *host);

    // Set writes to the simulators' EEPROMs too, so these defaults have to wait until every
    // simulator is in sims.
    Set("m_x_resolution", 1);  // 720 dpi
    Set("pallet_height", 2000);
    Set("m_speed_z", 4000);
    Set("origin_position", 0);
    Set("m_auto_wet_suck_before", 0);
}

ProcedureRig::~ProcedureRig()
{
    // Users go before what they use. The host is left to the member destructors, so a line logged
    // while motion or the links shut down still has a receiver.
    procedures.reset();
    cleaner.reset();
    drive.reset();
    motion.reset();
    links.reset();
    // Stopped here, before the member destructors take away the ports, codecs and clock that the
    // simulators use.
    for (auto& sim : sims) sim->Stop();
}

bool ProcedureRig::Connect(double seconds)
{
    links->StartBoardLinks();
    links->StartLinkWatchdog();
    // Every board must be connected and report InitStatus 1, with no missed cycle at that moment;
    // one lagging board keeps the whole rig waiting.
    const bool up = Eventually(
        [this] {
            for (Cwinpcap* link : links->Boards())
                if (link->IsConnected() == 0 || link->GetParamValue("板卡状态", "InitStatus") != 1.0) return false;
            return links->GetMissedCycles() == 0;
        },
        seconds);
    // Runs even when the wait above failed, so a failed connect can also spend Settle's own time
    // limit.
    Settle();
    return up;
}

void ProcedureRig::Set(const std::string& key, double value)
{
    Decode* codec = messages->GetCodec();
    _Message* settings = messages->GetMessage(CParamStore::kSettingsMessage);
    codec->setValue(settings, key, value);
    codec->Getparmnames(CParamStore::kSettingsMessage);  // not a change for the boards
    // The boards hold the same settings (the origin command reads origin_position).
    std::vector<uint8_t> image(size_t(codec->getMsgRawLength(settings)), 0);
    // The whole settings message is encoded, so each call rewrites the complete block from address
    // 0 on every board, not just the one key.
    codec->recode_msg(settings, image.data());
    for (auto& sim : sims) sim->SeedEeprom(image, 0);
}

double ProcedureRig::Get(const std::string& key)
{
    return messages->GetCodec()->getParmentValue(messages->GetMessage(CParamStore::kSettingsMessage), key);
}

void ProcedureRig::Settle()
{
    Cwinpcap* link = links->Boards()[0];
    const uint16_t start = link->GetStatusFrameCount();
    // The cast keeps the difference right when the 16-bit counter wraps: from 65530 to 7 gives 13,
    // which is enough. A timeout is not reported to the caller.
    Eventually([&] { return uint16_t(link->GetStatusFrameCount() - start) > 12; });
}

void ProcedureRig::PlaceCarriageMm(double mm)
{
    // Converts millimetres to motor units: at 720 dpi, 25.4 mm put the carriage 720 units past the
    // origin position. Only board 0 is moved.
    sims[0]->SetMotorPosition(MotionModel::kX, store->GetOriginPosition() + mm / 25.4 * store->GetXResolution());
    Settle();
}

// Encodes an empty message of the given name to learn its command word, then picks the queued
// frames that carry it. Frames with other commands are taken off the queue and dropped, so asking
// for one message loses the others sent before that call.
std::vector<std::map<std::string, double>> ProcedureRig::TakeSent(const std::string& message,
                                                                  const std::vector<std::string>& keys)
{
    std::vector<std::map<std::string, double>> out;
    if (!listener) return out;
    // A codec of its own keeps the decoding apart from the one the links use.
    std::unique_ptr<Decode> own = LoadBoardDefinitions();
    Decode* codec = own.get();
    _Message* probe = codec->create_msg_by_Name(message);
    std::vector<uint8_t> encoded(size_t(codec->getMsgRawLength(probe)), 0);
    codec->recode_msg(probe, encoded.data());
    const uint32_t command = NetPacketHeader::GetCommandWord(encoded.data());
    RawFrame f;
    while (listener->Receive(f, 0) == 1) {
        // The length is tested before the header is read. The type test drops the boards' own
        // frames, which share the adapter.
        if (f.bytes.size() < 28 || NetPacketHeader::GetType(f.bytes.data()) != NetPacketHeader::kTypeToBoard) continue;
        if (NetPacketHeader::GetCommandWord(f.bytes.data()) != command) continue;
        codec->decode_msg(probe, f.bytes.data(), f.bytes.size());
        std::map<std::string, double> values;
        for (const std::string& key : keys) values[key] = codec->getParmentValue(probe, key);
        out.push_back(values);
    }
    codec->ReleaseMessage(probe);
    return out;
}

}  // namespace proctest
