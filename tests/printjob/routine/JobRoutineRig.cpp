/*
 * Plays the main window for the job routine under test, on simulated boards. Connect() has to come
 * first: it learns which frame kinds go out unprompted, and TakeSentFrames() later leaves those
 * out of what it returns. The routine's calls are answered from public switches that a test sets
 * beforehand. Messages and log lines collect under one lock and are handed back as copies.
 */
#include "JobRoutineRig.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "boardlink/link/CThermistorTable.h"
#include "boardlink/link/NetPacketHeader.h"
#include "platform/os/TextCodec.h"
#include "printjob/transmit/PrintBusyGuard.h"

namespace jobtest {

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// What kind of frame: its command word, and the sub-command word after it.
uint64_t Kind(const uint8_t* p) { return uint64_t(NetPacketHeader::GetCommandWord(p)) << 32 | Be32(p + 20); }

// Holds the resolution given at construction, so a later change of the setting does not reach a
// strip already built.
class FixedStripSettings : public ColorStripLabelSettings {
public:
    explicit FixedStripSettings(double xPrintResolution) : xp_(xPrintResolution) {}
    bool ShowLength() override { return true; }
    std::string Text() override { return "Strip"; }
    double XPrintResolution() override { return xp_; }

private:
    double xp_;
};

}  // namespace

JobRoutineRig::JobRoutineRig(const std::string& programFolder, const std::function<void(int, BoardSimConfig&)>& configure,
                             int boardCount)
    : boards(boardCount, configure ? configure : [](int, BoardSimConfig&) {}), programFolder_(programFolder)
{
    window.drive = boards.drive.get();
    task.file_path = programFolder + "job.prn";
    task.header.width = 64;
    task.header.height = 40;
    task.header.channels = 4;
    task.header.bitsPerPixel = 2;
    task.header.xDpi = 720;
    task.header.yDpi = 600;
    // 64 pixels of 2 bits make 128 bits, so 16 bytes a line; with 4 channels and 40 rows a whole
    // job carries 2560 bytes after its header.
    task.header.bytesPerLine = 16;
}

// Members are destroyed in reverse order of declaration, which would free stripSettings_ before
// the strip built on it; the strip therefore goes first.
JobRoutineRig::~JobRoutineRig() { strip.reset(); }

// Listens for 400 ms after linking up. Run no routine before this returns, or its frame kinds
// would be learnt as the watchdog's and later dropped.
bool JobRoutineRig::Connect()
{
    if (!boards.Connect())
        return false;
    // Learn what the watchdog sends on its own.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    RawFrame f;
    while (std::chrono::steady_clock::now() < end) {
        if (boards.listener->Receive(f, 10) != 1 || f.bytes.size() < 32) continue;
        if (NetPacketHeader::GetType(f.bytes.data()) != NetPacketHeader::kTypeToBoard) continue;
        const uint64_t kind = Kind(f.bytes.data());
        if (std::find(watchdogKinds_.begin(), watchdogKinds_.end(), kind) == watchdogKinds_.end())
            watchdogKinds_.push_back(kind);
    }
    return true;
}

std::vector<SentFrame> JobRoutineRig::TakeSentFrames()
{
    std::vector<SentFrame> out;
    // Lives for one call only, so a retry that arrives after the queue was drained is listed again
    // by the next call.
    std::set<std::pair<int, uint32_t>> seen;  // board, sequence
    RawFrame f;
    while (boards.listener->Receive(f, 0) == 1) {
        const uint8_t* p = f.bytes.data();
        if (f.bytes.size() < 32 || NetPacketHeader::GetType(p) != NetPacketHeader::kTypeToBoard) continue;
        const uint64_t kind = Kind(p);
        const bool drive = NetPacketHeader::GetCommandWord(p) == PeripheralDrive::kBandIndex && Be32(p + 20) == 1;
        // Drive words are exempt, so they are reported even if the watchdog sent the same kind
        // while Connect() listened.
        if (!drive && std::find(watchdogKinds_.begin(), watchdogKinds_.end(), kind) != watchdogKinds_.end()) continue;
        if (!seen.insert({p[0], NetPacketHeader::GetSequence(p)}).second) continue;
        out.push_back({p[0], NetPacketHeader::GetCommandWord(p), drive});
    }
    return out;
}

void JobRoutineRig::SetSetting(const std::string& key, double value)
{
    boards.messages->GetCodec()->setValue(boards.messages->GetMessage("EEPROM设置"), key, value);
}

void JobRoutineRig::ShowMessage(const std::string& chinese, const std::string& english, int, bool)
{
    // The box lights the alarm lamp while it is open, as the window's message display does.
    PrintBusyGuard lamp(window, boards.state.alarm, 1);
    // Taken after the lamp guard and so released before it: the guard's destructor runs without
    // the lock.
    std::lock_guard<std::mutex> hold(lock_);
    messages_.emplace_back(chinese, english);
}

void JobRoutineRig::WriteLog(int code, const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock_);
    logs_.emplace_back(code, text);
}

void JobRoutineRig::Sleep(int ms)
{
    if (onSleep) onSleep();
    // At most 2 ms whatever was asked, so a 500 ms poll costs a test almost nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 2)));
}

// Counts down one per poll: 3 gives true three times, then false from there on.
bool JobRoutineRig::IsStartupCheckRunning()
{
    const int left = startupChecks.load();
    if (left <= 0) return false;
    startupChecks = left - 1;
    return true;
}

bool JobRoutineRig::ConfirmNozzleTemperature()
{
    bool cold = false;
    for (Cwinpcap* link : boards.links->Boards())
        for (int j = 0; j < link->GetHeadCount(); ++j) {
            const double t = link->GetHeadTemperatureReading(j);
            // A head without a reading never counts as cold; one exactly at coldLimit does.
            // However many heads are cold, one question is asked.
            cold = cold || (t != CThermistorTable::kNoReading && t <= coldLimit);
        }
    if (!cold) return true;
    ++questions;
    platform::ui::MessageBoxRequest box;
    box.text = platform::Utf8ToUtf16(
        "喷头温度过低，可能影响打印颜色,是否继续打印?");
    box.flags = platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION | platform::ui::MB_TOPMOST;
    return prompts.ShowMessageBox(box) == platform::ui::IDYES;
}

// The warning is not cleared, so each further call shows it again and refuses.
bool JobRoutineRig::CheckBlockingMessage()
{
    if (pendingWarning.empty()) return true;
    ShowMessage(pendingWarning, pendingWarning, -1, false);
    return false;
}

double JobRoutineRig::BoardConnectStatus()
{
    Cwinpcap* board = boards.links->Board(0);
    return boards.messages->GetCodec()->getParmentResult(board->GetMessage("板卡状态"), "ConnectStatus");
}

// The strip is built on the first call and reused, only prepared anew for each job. The label
// pointer refers into it and must not outlive the rig.
JobRoutineServices::ColourStrip JobRoutineRig::PrepareColourStripLabel(int stripWidth, int yDpi)
{
    if (!strip) {
        stripSettings_ = std::make_unique<FixedStripSettings>(Store().GetXPrintResolution());
        strip = std::make_unique<ColorStripLabel>(*stripSettings_);
    }
    strip->PrepareForJob(yDpi, stripWidth);
    return {&strip->Label(), strip->RowCounter()};
}

std::vector<JobRoutineRig::Message> JobRoutineRig::Messages()
{
    std::lock_guard<std::mutex> hold(lock_);
    return messages_;
}

std::vector<std::pair<int, std::string>> JobRoutineRig::Logs()
{
    std::lock_guard<std::mutex> hold(lock_);
    return logs_;
}

}  // namespace jobtest
