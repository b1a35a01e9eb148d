/*
 * Sets up and tears down a board link and holds its small state queries, message cache reset and
 * log entry points. The constructor installs default sources and opens no adapter itself; the
 * setters replace these or store pointers owned elsewhere. Flags shared with the receive thread
 * are atomics, while the message map has its own mutex.
 */
#include "boardlink/link/Cwinpcap.h"

#include <cstring>

#include "boardlink/link/CodedLog.h"
#include "platform/net/AdapterList.h"
#include "platform/net/PcapPort.h"
#include "platform/os/Clock.h"

Cwinpcap::Cwinpcap()
    : portFactory_([] { return std::unique_ptr<RawPort>(new PcapPort()); }),
      adapterSource_([] {
          std::vector<std::string> names;
          for (const auto& a : ListBoardAdapters()) names.push_back(a.name);
          return names;
      }),
      linkSpeedSource_([](const std::string& name) { return ReadAdapterLinkSpeed(name); }) {
    for (auto& image : images_) {
        image.reset(new uint8_t[kImageSize]);
        std::memset(image.get(), 0xFF, kImageSize);
    }
    constructed_.Start();
    port_ = portFactory_();
}

Cwinpcap::~Cwinpcap() {
    // The receive thread is joined first, so it cannot use the port or the messages while they are
    // torn down.
    StopReceiveThread();
    if (port_) port_->Close();
    ReleaseMessages();
}

void Cwinpcap::SetPortFactory(RawPortFactory factory) {
    // port_ is swapped without a lock, so the receive thread must not be running. An empty factory
    // leaves the link without a port.
    portFactory_ = std::move(factory);
    if (port_) port_->Close();
    port_ = portFactory_ ? portFactory_() : nullptr;
}

void Cwinpcap::SetAdapterSource(std::function<std::vector<std::string>()> source) {
    adapterSource_ = std::move(source);
}

void Cwinpcap::SetLinkSpeedSource(std::function<double(const std::string&)> source) {
    linkSpeedSource_ = std::move(source);
}

void Cwinpcap::SetConfiguredAdapters(std::vector<std::string> adapters) {
    configuredAdapters_ = std::move(adapters);
}

void Cwinpcap::SetBoardIndex(int32_t index) { boardIndex_ = index; }

void Cwinpcap::SetBoardNumber(int32_t number) {
    boardNumber_ = number;
    // The default number is already 1, but the table exists only after this call. It starts
    // zeroed, and a repeated call keeps the same array and its values.
    if (number == 1 && !ownVoltageTable_) {
        ownVoltageTable_.reset(new double[kSharedVoltageCount]());
        voltageTable_ = ownVoltageTable_.get();
    }
}

void Cwinpcap::SetVoltageTable(double* table) { voltageTable_ = table; }
void Cwinpcap::SetSharedLock(CriticalSection* lock) { sharedLock_ = lock; }
void Cwinpcap::SetStateFlagPtr(uint8_t* flag) { stateFlag_ = flag; }
void Cwinpcap::SetSingleEepromMode(uint8_t value) { singleEepromMode_ = value; }
void Cwinpcap::SetTimeout(double seconds) { timeout_ = seconds; }
void Cwinpcap::SetAdapterTable(AdapterUseMap* table) { adapterTable_ = table; }

bool Cwinpcap::TakeLinkUpEvent() {
    // Reading and clearing in one atomic step keeps an event raised in between from being lost.
    return linkUpEvent_.exchange(0) != 0;
}

bool Cwinpcap::TakeFrameReceived() {
    return frameReceived_.exchange(0) != 0;
}

double Cwinpcap::SecondsSinceLastReceive() const {
    const uint64_t now = platform::TickCount64();
    const uint64_t last = lastReceiveTick_.load();
    // A frame may arrive after `now` was read, and the unsigned difference would then wrap to a
    // huge value. Before the first frame the stored tick is 0, so the result is the full tick
    // count in seconds.
    return now > last ? double(now - last) / 1000.0 : 0.0;
}

bool Cwinpcap::UsesMainBoardEeprom() const {
    // The small-core test comes last because it also sets the eight-head flag; it runs only when
    // the first two conditions hold.
    return singleEepromMode_ != 0 && boardNumber_ != 1 && !IsSmallCoreBoard();
}

int32_t Cwinpcap::GetMBConnectStatus() const {
    return UsesMainBoardEeprom() ? 0 : mbConnectStatus_.load();
}

void Cwinpcap::SetCodec(Decode* codec) {
    std::lock_guard<std::mutex> lock(messagesMutex_);
    // Cached pointers belong to the codec that made them, so they are dropped on a change; setting
    // the same codec again keeps them.
    if (codec != codec_) messages_.clear();
    codec_ = codec;
}

void Cwinpcap::ReleaseMessages() {
    // The codec owns the instances it made; the link only forgets them.
    std::lock_guard<std::mutex> lock(messagesMutex_);
    messages_.clear();
}

void Cwinpcap::WriteLog(int code, std::string text, std::string fileName) {
    WriteCodedLog(sharedLock_, code, text, fileName);
}

void Cwinpcap::WriteLogJoined(std::string a, std::string b, std::string c) {
    // Joined lines all carry code 3267, and nothing is written when the three parts are all empty.
    WriteCodedLog(sharedLock_, 3267, a + b + c);
}
