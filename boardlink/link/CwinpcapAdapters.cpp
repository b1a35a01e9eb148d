// Adapter search of a board link: the candidate list, admission by link speed, open and close.

#include <algorithm>

#include "boardlink/link/Cwinpcap.h"
#include "common/ScopedLock.h"

namespace {
constexpr double k1G = 1e9;
constexpr double k2_5G = 2.5e9;
constexpr double k10G = 1e10;
}  // namespace

// Blocks the caller until at least one non-empty name turns up, looking again about every 0.1 s. A
// configured list takes precedence over the adapter source. The result is empty only when a stop
// request ends the wait.
void Cwinpcap::getBoardNames(std::vector<std::string>& list) {
    list.clear();
    for (;;) {
        WriteLog(917, "getBoardNamesStart");
        std::vector<std::string> names =
            !configuredAdapters_.empty() ? configuredAdapters_
                                         : (adapterSource_ ? adapterSource_() : std::vector<std::string>{});
        const std::vector<std::string> known = GetAdapterList();
        for (const auto& name : names) {
            if (name.empty()) continue;
            list.push_back(name);
            // Diagnostics in the day log (not on the console): each adapter once, not at every
            // turn of the search.
            if (std::find(known.begin(), known.end(), name) == known.end()) WriteLog(918, "Adapter Name : " + name);
        }
        if (!list.empty()) {
            WriteLog(950, "getBoardNamesEnd");
            return;
        }
        // No wired adapter yet: look again shortly, unless the link is being torn down.
        if (!PauseUnlessStopped(0.1)) return;
    }
}

double Cwinpcap::GetAdapterLinkSpeed(const std::string& device) {
    return linkSpeedSource_ ? linkSpeedSource_(device) : 0.0;
}

bool Cwinpcap::AdmitAdapter(const std::string& device) {
    ScopedLock hold(sharedLock_);
    const double speed = GetAdapterLinkSpeed(device);
    // The match is exact: any other speed, such as 1e8 or the 0.0 of a missing source, clears all
    // three flags and leaves the previous limit in force.
    speed1G_ = speed == k1G;
    speed2_5G_ = speed == k2_5G;
    speed10G_ = speed == k10G;
    if (speed1G_) {
        linksPerAdapter_ = 1;
    } else if (speed2_5G_ || speed10G_) {
        linksPerAdapter_ = 10;
    }
    if (adapterTable_ == nullptr) return true;
    // A device not yet in the table starts at 0 uses, so with a limit of 1 the first link gets in
    // and the second is refused.
    int& uses = (*adapterTable_)[device];
    if (uses < linksPerAdapter_) {
        ++uses;
        return true;
    }
    return false;
}

int Cwinpcap::OpenAdapter(int32_t /*ignored*/) {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(namesMutex_);
        if (!adapterList_.empty()) {
            const int32_t n = int32_t(adapterList_.size());
            // The index can lie outside the list, since BeginReceive sets it from the board index.
            // With 3 adapters, 4 becomes 1, and -1 becomes 2.
            int32_t index = adapterIndex_.load() % n;
            if (index < 0) index += n;
            adapterIndex_ = index;
            name = adapterList_[size_t(index)];
        }
    }
    return OpenAdapterByName(name);
}

int Cwinpcap::OpenAdapterByName(const std::string& device) {
    std::string name = device;
    bool admitted = !name.empty() && AdmitAdapter(name);
    if (!admitted) name.clear();
    WriteLog(2586, name);
    {
        std::lock_guard<std::mutex> lock(namesMutex_);
        adapterName_ = name;
    }
    // The claim stands even if the port then fails to open; CloseAdapter gives it back.
    claimed_ = admitted;
    if (!port_ || name.empty()) return -1;
    // Band chunks are sent under this same lock, so the port is not reopened in the middle of one.
    ScopedLock hold(&replyLock_);
    if (port_->Open(name) != 0) {
        WriteLog(2587, name + " " + port_->LastError());
        return -1;
    }
    return 0;
}

void Cwinpcap::CloseAdapter() {
    {
        ScopedLock hold(sharedLock_);
        std::string name = GetAdapterName();
        // Only a link that was admitted gives a use back, so closing twice cannot take away
        // another link's count.
        if (claimed_ && adapterTable_ != nullptr) {
            auto it = adapterTable_->find(name);
            if (it != adapterTable_->end() && it->second > 0) --it->second;
        }
        claimed_ = false;
    }
    {
        ScopedLock hold(&replyLock_);
        if (port_) port_->Close();
    }
    size_t listSize = 0;
    {
        std::lock_guard<std::mutex> lock(namesMutex_);
        listSize = adapterList_.size();
    }
    int32_t next = adapterIndex_.load() + 1;
    // With 3 adapters the index goes 0, 1, 2, then back to 0, with a new list if still searching.
    if (next >= int32_t(listSize)) {
        if (IsSearching()) {
            std::vector<std::string> fresh;
            // Called without namesMutex_, which getBoardNames takes itself through GetAdapterList;
            // holding it here would deadlock.
            getBoardNames(fresh);
            std::lock_guard<std::mutex> lock(namesMutex_);
            adapterList_ = std::move(fresh);
        }
        next = 0;
    }
    adapterIndex_ = next;
    linkUp_ = 0;
}

std::string Cwinpcap::GetAdapterName() const {
    std::lock_guard<std::mutex> lock(namesMutex_);
    return adapterName_;
}

// Holds the adapter on which a frame was last accepted while searching; opening another adapter
// leaves it unchanged.
std::string Cwinpcap::GetGoodAdapterName() const {
    std::lock_guard<std::mutex> lock(namesMutex_);
    return goodAdapterName_;
}

std::vector<std::string> Cwinpcap::GetAdapterList() const {
    std::lock_guard<std::mutex> lock(namesMutex_);
    return adapterList_;
}
