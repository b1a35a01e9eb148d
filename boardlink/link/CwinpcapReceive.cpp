// The receive thread of a board link: adapter search until the board is first heard, then frames
// from the chosen adapter to the dispatcher, and the link-down watch.
#include <chrono>

#include "boardlink/link/Cwinpcap.h"
#include "platform/os/Clock.h"

namespace {
constexpr int kReadWaitMs = 1;
}

void Cwinpcap::ReceiveThread(Cwinpcap* link) {
    link->BeginReceive();
    while (link->ReceiveStep()) {
    }
}

void Cwinpcap::StartReceiveThread() {
    if (receiveThread_.joinable()) return;
    stop_ = false;
    receiveThread_ = std::thread(&Cwinpcap::ReceiveThread, this);
}

void Cwinpcap::StopReceiveThread() {
    stop_ = true;
    if (receiveThread_.joinable()) receiveThread_.join();
}

bool Cwinpcap::PauseUnlessStopped(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!StopRequested()) {
        if (std::chrono::steady_clock::now() >= until) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void Cwinpcap::BeginReceive() {
    std::vector<std::string> list;
    getBoardNames(list);
    {
        std::lock_guard<std::mutex> lock(namesMutex_);
        adapterList_ = std::move(list);
    }
    // Board k of several looks on the k-th adapter first: the boards are usually cabled in the
    // order the adapters are named, and no link then waits out every other board's adapter.
    if (boardIndex_ > 0) adapterIndex_ = boardIndex_;
    OpenAdapter(adapterIndex_.load());
    WriteLog(3218, "开始连接数据包");
    linkUp_ = 0;
    receiveWatchdog_.Start();
}

bool Cwinpcap::ReceiveStep() {
    if (StopRequested()) return false;
    const double quiet = receiveWatchdog_.Elapsed();
    if (quiet > timeout_.load()) linkUp_ = 0;
    if (quiet > kAdapterSwitchSeconds && linkUp_.load() == 0 && IsSearching()) {
        WriteLog(3238, ":网络连接超时,切换网卡");
        const std::string left = GetAdapterName();
        CloseAdapter();
        const int32_t sighted = SightedAdapterIndex(left);
        if (sighted >= 0) adapterIndex_ = sighted;
        OpenAdapter(adapterIndex_.load());
        receiveWatchdog_.Start();
        return !StopRequested();
    }
    RawFrame frame;
    const int got = port_ ? port_->Receive(frame, kReadWaitMs) : -1;
    if (got > 0) {
        HandleReceivedFrame(frame);
    } else if (got < 0) {
        // Closed adapter or a read error: wait a little, as after an empty read.
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadWaitMs));
    }
    return true;
}

int32_t Cwinpcap::SightedAdapterIndex(const std::string& left) {
    if (sightings_ == nullptr || boardIndex_ < 0) return -1;
    std::string adapter;
    {
        std::lock_guard<std::mutex> lock(sightings_->lock);
        const auto it = sightings_->adapterOf.find(boardIndex_);
        if (it == sightings_->adapterOf.end()) return -1;
        adapter = it->second;
    }
    // Heard there but not by this link in its time there: walk on rather than stay.
    if (adapter == left) return -1;
    std::lock_guard<std::mutex> lock(namesMutex_);
    for (size_t i = 0; i < adapterList_.size(); ++i)
        if (adapterList_[i] == adapter) return int32_t(i);
    return -1;
}

void Cwinpcap::NoteFrameAccepted() {
    if (IsSearching() || silence_.Elapsed() > timeout_.load()) linkUpEvent_ = 1;
    workingAdapterIndex_ = adapterIndex_.load();
    // Stamped before the link shows up: a sender that sees it up must not find the last frame
    // older than the time-out (the first one's stamp was still 0) and give up at once.
    lastReceiveTick_ = platform::TickCount64();
    linkUp_ = 1;
    if (IsSearching()) {
        std::lock_guard<std::mutex> lock(namesMutex_);
        goodAdapterName_ = adapterName_;
    }
    firstConnectionPending_ = 0;
    receiveWatchdog_.Start();
    silence_.Start();
}
