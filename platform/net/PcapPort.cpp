/*
 * Sends and captures Ethernet frames on a real adapter through a libpcap handle. Open configures,
 * activates and checks the handle before storing it, so a non-null handle_ is ready for use. Calls
 * that use the handle hold handleMutex_ shared, while Open and Close hold it exclusively, so the
 * handle cannot be freed under a running call. The error text has its own mutex because it is
 * written under either kind of lock.
 */
#include "platform/net/PcapPort.h"

#include <pcap/pcap.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/net/BandRecord.h"

namespace {
using Clock = std::chrono::steady_clock;
}

PcapPort::~PcapPort() { Close(); }

void PcapPort::SetError(const std::string& text) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    error_ = text;
}

std::string PcapPort::LastError() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return error_;
}

std::string PcapPort::AdapterName() const {
    std::shared_lock<std::shared_mutex> lock(handleMutex_);
    return adapter_;
}

bool PcapPort::IsOpen() const {
    std::shared_lock<std::shared_mutex> lock(handleMutex_);
    return handle_ != nullptr;
}

int PcapPort::Open(const std::string& adapter) {
    std::unique_lock<std::shared_mutex> lock(handleMutex_);
    // Calling Close here would deadlock, as handleMutex_ is already held and is not recursive.
    CloseLocked();
    if (adapter.empty()) {
        SetError("no adapter name");
        return -1;
    }
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t* p = pcap_create(adapter.c_str(), errbuf);
    if (p == nullptr) {
        SetError(errbuf);
        return -1;
    }
    // These options take effect only if set between pcap_create and pcap_activate.
    pcap_set_snaplen(p, kSnapLength);
    pcap_set_buffer_size(p, kBufferBytes);
    pcap_set_promisc(p, 1);
    pcap_set_timeout(p, kReadTimeoutMs);
    // Board replies are awaited in 1 ms polls: deliver each frame at once, not per filled block.
    pcap_set_immediate_mode(p, 1);
    int rc = pcap_activate(p);
    // Positive results are warnings, with the handle activated, so only negative ones fail.
    if (rc < 0) {
        // The text belongs to the handle and must be copied before pcap_close frees it.
        SetError(std::string(pcap_statustostr(rc)) + ": " + pcap_geterr(p));
        pcap_close(p);
        return -1;
    }
    if (pcap_datalink(p) != DLT_EN10MB) {
        SetError("adapter is not Ethernet");
        pcap_close(p);
        return -1;
    }
    // Our own sent frames are of no use to the receiver.
    pcap_setdirection(p, PCAP_D_IN);
    // In immediate mode a blocking read ignores the read time-out on Linux: read without blocking
    // and wait on the descriptor ourselves, so Receive keeps its time-out.
    if (pcap_setnonblock(p, 1, errbuf) != 0 || pcap_get_selectable_fd(p) < 0) {
        SetError(std::string("cannot wait on the adapter: ") + errbuf);
        pcap_close(p);
        return -1;
    }
    handle_ = p;
    adapter_ = adapter;
    return 0;
}

void PcapPort::CloseLocked() {
    if (handle_ != nullptr) {
        pcap_close(handle_);
        handle_ = nullptr;
    }
}

void PcapPort::Close() {
    std::unique_lock<std::shared_mutex> lock(handleMutex_);
    CloseLocked();
}

int PcapPort::Send(const uint8_t* frame, size_t length) {
    std::shared_lock<std::shared_mutex> lock(handleMutex_);
    if (handle_ == nullptr) {
        SetError("adapter not open");
        return -1;
    }
    int sent = pcap_inject(handle_, frame, length);
    if (sent < 0 || size_t(sent) != length) {
        SetError(pcap_geterr(handle_));
        return -1;
    }
    return 0;
}

int PcapPort::Receive(RawFrame& frame, int timeoutMs) {
    // A negative time-out counts as 0 here: one read attempt, then return.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // Taken anew in each round, so a waiting Open or Close gets a chance between polls, which
        // last at most kReadTimeoutMs each.
        std::shared_lock<std::shared_mutex> lock(handleMutex_);
        if (handle_ == nullptr) return -1;
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int rc = pcap_next_ex(handle_, &header, &data);
        if (rc == 1) {
            // libpcap owns the data and may reuse it at the next read, hence the copy.
            frame.bytes.assign(data, data + header->caplen);
            frame.wireLength = header->len;
            return 1;
        }
        if (rc < 0) {
            SetError(pcap_geterr(handle_));
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return 0;
        pollfd fd{pcap_get_selectable_fd(handle_), POLLIN, 0};
        // Rounded up to whole milliseconds, since a remainder under 1 ms would otherwise become 0
        // and spin: 1500 us left polls for 2 ms, 50000 us for the cap of 10. The result of poll is
        // not needed, as the next round reads again and checks the deadline.
        poll(&fd, 1, int(std::min<long long>((left.count() + 999) / 1000, kReadTimeoutMs)));
    }
}

size_t PcapPort::TransmitRecords(const uint8_t* records, size_t length, bool paced) {
    // Held for the whole run, so Open and Close wait until the last record is out.
    std::shared_lock<std::shared_mutex> lock(handleMutex_);
    if (handle_ == nullptr || records == nullptr) return 0;
    const uint8_t* end = records + length;
    const uint8_t* at = records;
    const auto start = Clock::now();
    uint64_t firstMicros = 0;
    bool first = true;
    BandRecordHeader header;
    while (at < end && ReadBandRecordHeader(at, end, header)) {
        if (paced) {
            const uint64_t micros = BandRecordMicros(header);
            if (first) firstMicros = micros;
            // A stamp at or before the first one is sent at once; the unsigned subtraction below
            // would wrap for an earlier one. With a first stamp of 5000000 and a current one of
            // 5000250, the frame is due 250 us after the start.
            if (micros > firstMicros) {
                const auto due = start + std::chrono::microseconds(micros - firstMicros);
                while (Clock::now() < due) {
                    // busy wait: sleeping is far too coarse for microsecond spacing
                }
            }
        }
        first = false;
        const uint8_t* data = at + kBandRecordHeaderSize;
        int sent = pcap_inject(handle_, data, header.capturedLength);
        if (sent < 0 || uint32_t(sent) != header.capturedLength) {
            SetError(pcap_geterr(handle_));
            // `at` still points to the failed record, so the returned count leaves it out.
            break;
        }
        at = data + header.capturedLength;
    }
    return size_t(at - records);
}
