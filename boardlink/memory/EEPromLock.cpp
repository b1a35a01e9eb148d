/*
 * Sends a lock frame to one link or a list of links on construction, and a closing frame on
 * destruction if the code was the unlock code. Both directions share frame_, so BuildFrame has to
 * run before SendPasses. The links are kept as plain pointers and must outlive the object.
 */
#include "boardlink/memory/EEPromLock.h"

#include <cstring>

#include "boardlink/link/CodedLog.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/LockFrame.h"

EEPromLock::EEPromLock(Cwinpcap* link, int32_t code) : link_(link), code_(code) {
    BuildFrame(code_);
    SendPasses(true);
}

EEPromLock::EEPromLock(const std::vector<Cwinpcap*>& links, int32_t code) : links_(links), code_(code) {
    BuildFrame(code_);
    SendPasses(false);
}

EEPromLock::~EEPromLock() {
    WriteLog(3774, "~EEPromLock");
    // Tests the code given at construction; a later BuildFrame call changes the frame but not this
    // decision.
    if (code_ == kCodeUnlock) {
        BuildFrame(kCodeLock);
        SendPasses(true);
    }
    links_.clear();
    link_ = nullptr;
}

void EEPromLock::BuildFrame(int32_t code) {
    const uint32_t mode = (code == kCodeRegionA || code == kCodeRegionB) ? LockFrame::kModeRegion
                                                                         : LockFrame::kModeDefault;
    frame_ = LockFrame::Build(mode, static_cast<uint8_t>(code));
}

void EEPromLock::SendPasses(bool includeOwnLink) {
    // Send failures are not fatal: the frame simply goes out three times.
    for (int pass = 0; pass < kPasses; ++pass) {
        for (Cwinpcap* link : links_) {
            if (link == nullptr) continue;
            // Each send gets its own copy, so frame_ stays unchanged for the next link and pass.
            std::array<uint8_t, 88> copy = frame_;
            link->SendPacketWithRetry(copy.data(), GetFrameSize());
        }
        if (includeOwnLink && link_ != nullptr) {
            std::array<uint8_t, 88> copy = frame_;
            link_->SendPacketWithRetry(copy.data(), GetFrameSize());
        }
    }
}

void EEPromLock::WriteLog(int number, const std::string& text, const std::string& fileName) {
    WriteCodedLog(&logLock_, number, text, fileName);
}
