/*
 * Owns nine links for its whole life and works on the first ones through used_. The setters only
 * store values, which StartBoardLinks hands to the used links before it starts their receive
 * threads. The watchdog thread then turns the links' frame-received flags into missed and good
 * cycle counts, and IsLinkLost and IsLinkUp judge the connection from these atomics. Logs and the
 * links share logLock_.
 */
#include "boardlink/link/BoardLinkSet.h"

#include <chrono>

#include "boardlink/link/BoardAdapterSetting.h"
#include "boardlink/link/CodedLog.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "platform/os/TextCodec.h"

BoardLinkSet::BoardLinkSet() {
    for (auto& link : links_) link = std::make_unique<Cwinpcap>();
    for (auto& count : silentCycles_) count = 0;
    SetBoardCount(1);
}

// The watchdog goes first because it uses the links. All nine are stopped, not just the used ones,
// since the board count may have been lowered after a start.
BoardLinkSet::~BoardLinkSet() {
    StopLinkWatchdog();
    for (auto& link : links_) link->StopReceiveThread();
}

// Call this before the links and the watchdog start: used_ is rebuilt without a lock, while the
// watchdog walks through it.
void BoardLinkSet::SetBoardCount(int count) {
    if (count < 1) count = 1;
    if (count > kMaxBoards) count = kMaxBoards;
    used_.clear();
    for (int i = 0; i < count; ++i) {
        Cwinpcap* link = links_[size_t(i)].get();
        link->SetBoardIndex(count == 1 ? -1 : i);
        link->SetBoardNumber(i + 1);
        if (i > 0) link->SetVoltageTable(links_[0]->GetVoltageTable());
        used_.push_back(link);
    }
}

Cwinpcap* BoardLinkSet::Board(int index) const {
    return index >= 0 && index < int(used_.size()) ? used_[size_t(index)] : nullptr;
}

void BoardLinkSet::SetNetworkTimeout(double seconds) {
    networkTimeout_ = seconds;
    // Ten watchdog cycles make a second, so 5 seconds give a limit of 50 cycles.
    missedCycleLimit_ = int(seconds * 10);
}

void BoardLinkSet::LoadBoardAdapterSetting() { boardAdapters_ = ReadBoardAdapterSetting(); }

void BoardLinkSet::SetPortFactory(RawPortFactory factory) {
    for (auto& link : links_) link->SetPortFactory(factory);
}

void BoardLinkSet::SetAdapterSource(std::function<std::vector<std::string>()> source) {
    for (auto& link : links_) link->SetAdapterSource(source);
}

void BoardLinkSet::SetLinkSpeedSource(std::function<double(const std::string&)> source) {
    for (auto& link : links_) link->SetLinkSpeedSource(source);
}

// A time-out, codec or adapter list set later reaches the links only at the next start. The
// receive thread is started last so that it finds everything in place.
int BoardLinkSet::StartBoardLinks() {
    for (size_t i = 0; i < used_.size(); ++i) {
        Cwinpcap* link = used_[i];
        boardFlags_[i] = 0;
        link->SetSharedLock(&logLock_);
        link->SetStateFlagPtr(&boardFlags_[i]);
        link->SetAdapterTable(&adapterUse_);
        link->SetBoardSightings(&sightings_);
        link->SetSingleEepromMode(singleEepromMode_ ? 1 : 0);
        link->SetTimeout(networkTimeout_);
        link->SetCodec(codec_);
        link->SetConfiguredAdapters(boardAdapters_);
        link->StartReceiveThread();
    }
    return int(used_.size());
}

// Does not stop at the first silent board: each flag must be taken, or an old frame would count
// for the next cycle. With several silent boards the highest index is kept as the last silent one.
bool BoardLinkSet::CheckBoardsAlive() {
    bool all = true;
    for (size_t i = 0; i < used_.size(); ++i) {
        if (used_[i]->TakeFrameReceived()) {
            silentCycles_[i] = 0;
        } else {
            ++silentCycles_[i];
            lastSilentBoard_ = int(i);
            all = false;
        }
    }
    return all;
}

void BoardLinkSet::LinkAliveStep() {
    if (CheckBoardsAlive()) {
        ++goodCycles_;
        // One cycle that hears every board clears all misses, so only misses in a row add up to a
        // loss.
        ResetLinkLossCount();
    } else {
        ++missedCycles_;
    }
}

bool BoardLinkSet::IsLinkLost() {
    // With a limit of 50 the link is lost at the 51st missed cycle in a row; the initial count of
    // 100 is already beyond that.
    if (missedCycles_.load() <= missedCycleLimit_.load()) return false;
    {
        std::lock_guard<std::mutex> lock(linkWatchLock_);
        linkWatch_.Start();
    }
    goodCycles_ = 0;
    return true;
}

bool BoardLinkSet::IsLinkUp() const {
    if (used_.empty() || missedCycles_.load() != 0) return false;
    for (Cwinpcap* link : used_)
        if (link->IsConnected() == 0) return false;
    return true;
}

bool BoardLinkSet::IsAnyLinkDown() const {
    for (Cwinpcap* link : used_)
        if (link->IsLinkDown()) return true;
    return false;
}

bool BoardLinkSet::AllBoardsReportedLinkUp() const {
    // Without this test an empty set would count as all up.
    if (used_.empty()) return false;
    for (Cwinpcap* link : used_)
        if (!link->PeekLinkUpEvent()) return false;
    return true;
}

int BoardLinkSet::GetSilentCycles(int board) const {
    return board >= 0 && board < kMaxBoards ? silentCycles_[size_t(board)].load() : 0;
}

void BoardLinkSet::LinkWatchdogThread(BoardLinkSet* links) {
    auto next = std::chrono::steady_clock::now();
    while (!links->stopWatchdog_.load()) {
        // The next time is counted from the last planned one, not from now, so the run time of a
        // step does not add up to a drift.
        next += std::chrono::milliseconds(kWatchdogPeriodMs);
        links->LinkAliveStep();
        while (!links->stopWatchdog_.load() && std::chrono::steady_clock::now() < next) {
            // Short sleeps let StopLinkWatchdog join within a few milliseconds instead of a whole
            // period.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void BoardLinkSet::StartLinkWatchdog() {
    if (watchdog_.joinable()) return;
    // Cleared before the thread starts, since a flag left from an earlier stop would end it at
    // once.
    stopWatchdog_ = false;
    watchdog_ = std::thread(&BoardLinkSet::LinkWatchdogThread, this);
}

void BoardLinkSet::StopLinkWatchdog() {
    stopWatchdog_ = true;
    if (watchdog_.joinable()) watchdog_.join();
}

void BoardLinkSet::WriteLog(int code, std::string text, std::string fileName) {
    WriteCodedLog(&logLock_, code, text, fileName);
}

void BoardLinkSet::WriteLogW(int code, std::u16string text, std::string fileName) {
    if (text.empty()) return;
    WriteLog(code, platform::Utf16ToUtf8(text), fileName);
}

void BoardLinkSet::WriteLogText(std::string text, std::string fileName) {
    WriteLog(0, std::move(text), std::move(fileName));
}

int BoardLinkSet::SendPrintCommand(Cwinpcap* link) {
    if (link == nullptr) return 0;
    Decode* codec = codec_ != nullptr ? codec_ : link->GetCodec();
    _Message* msg = link->GetMessage("打印指令");
    // Stays -1 when the codec or the message is missing, so that case is reported like a failed
    // send.
    int32_t result = -1;
    if (codec != nullptr && msg != nullptr) {
        // Held through the send because the bytes go out from the message's own rawbuf, which
        // another user of the message could overwrite.
        ScopedLock hold(&msg->lock);
        codec->setValue(msg, "type", 2);
        codec->setValue(msg, "checkn", 0);
        codec->recode_msg(msg, msg->rawbuf);
        result = link->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg)));
    }
    if (result == 0) return 1;
    // Board numbers start at 1, the display takes an index from 0.
    if (showMessage_) showMessage_("发送指令失败!", "Send command failed!", link->GetBoardNumber() - 1, false);
    return 0;
}
