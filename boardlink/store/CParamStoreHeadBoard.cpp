// The parameter store's view of the head boards: head counts, the head table, the head-board
// version and the board-information texts.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"

namespace {

// The threshold is inclusive: IsNewHeadBoardVersion compares with >=, so 0x9000 itself counts as
// new.
constexpr uint16_t kNewHeadBoardVersion = 0x9000;
constexpr double kNewVersionAnswerSeconds = 1.0;

void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A value that is not finite becomes 0, which both waiting loops read as "no answer yet", so they
// go on polling.
double BoardValue(Cwinpcap* board, const char* message, const char* key) {
    const double v = board->GetParamValue(message, key);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// Empty places in boards_ are skipped, so the answer is also 1 when there is no board at all.
uint8_t CParamStore::CanUpgradeWaveforms() {
    ScopedLock guard(&lock_);
    for (Cwinpcap* board : boards_)
        if (board != nullptr && !board->SupportsWaveUpgrade()) return 0;
    return 1;
}

// Besides returning the sum, this refreshes totalHeadCount_ and, when the sum is exactly 2 and the
// first place holds a board, twoHead_. With another sum twoHead_ keeps its earlier value.
int CParamStore::CountHeads() {
    ScopedLock guard(&lock_);
    int total = 0;
    for (Cwinpcap* board : boards_)
        if (board != nullptr) total += board->GetHeadCount();
    totalHeadCount_ = total;
    if (total == 2 && !boards_.empty() && boards_[0] != nullptr) twoHead_ = boards_[0]->IsTwoHeadVariant() != 0;
    return total;
}

std::vector<int> CParamStore::GetHeadCounts() {
    ScopedLock guard(&lock_);
    std::vector<int> counts;
    // An empty place adds a 0 instead of being dropped, so that an index in the result is still
    // the index in boards_.
    for (Cwinpcap* board : boards_) counts.push_back(board != nullptr ? board->GetHeadCount() : 0);
    return counts;
}

std::vector<CParamStore::HeadTableEntry> CParamStore::BuildHeadTable() {
    ScopedLock guard(&lock_);
    // Called for its effect on the stored totals; the result is dropped. It takes lock_ again
    // while this method holds it, so lock_ has to allow nested locking by one thread.
    CountHeads();
    std::vector<HeadTableEntry> table;
    int first = 0;
    for (size_t b = 0; b < boards_.size(); ++b) {
        const int heads = boards_[b] != nullptr ? boards_[b]->GetHeadCount() : 0;
        // Each row holds the board's head count, the number of its first head, the board index and
        // the head's index on the board. Boards with 2, none and 3 heads give (2,0,0,0),
        // (2,0,0,1), (3,2,2,0), (3,2,2,1), (3,2,2,2).
        for (int h = 0; h < heads; ++h)
            table.push_back({uint8_t(heads), uint8_t(first), uint8_t(b), uint8_t(h)});
        first += heads;
    }
    return table;
}

// Polls the first board until its version is not 0. A result of 0 means that there is no first
// board or that the time ran out.
uint16_t CParamStore::WaitHeadBoardVersion(double maxSeconds) {
    Cwinpcap* board = nullptr;
    {
        // Only the lookup is under the store lock: getters on other threads go on while we wait.
        ScopedLock guard(&lock_);
        if (boards_.empty() || boards_[0] == nullptr) return 0;
        board = boards_[0];
    }
    StopWatch waited;
    waited.Start();
    for (;;) {
        SleepOneMs();
        const int version = ToInt(BoardValue(board, "头板信息", "HeaderVer"));
        if (version != 0) return static_cast<uint16_t>(version);
        // The time is tested after the read, so even a limit of 0 gives the board one chance to
        // answer.
        if (waited.Elapsed() > maxSeconds) return 0;
    }
}

std::vector<int> CParamStore::WaitHeadBoardReports(double maxSeconds) {
    std::vector<Cwinpcap*> boards;
    {
        ScopedLock guard(&lock_);
        boards = boards_;
    }
    StopWatch waited;
    waited.Start();
    for (;;) {
        // The list is built afresh in each round, so the result describes the last round only.
        // Empty places are not reported as missing.
        std::vector<int> missing;
        for (size_t b = 0; b < boards.size(); ++b)
            if (boards[b] != nullptr && ToInt(BoardValue(boards[b], "头板信息", "HeaderVer")) == 0)
                missing.push_back(int(b));
        if (missing.empty() || waited.Elapsed() > maxSeconds) return missing;
        SleepOneMs();
    }
}

// No boards gives an empty text, while an empty first place or a timeout gives "0000". The lock is
// released before the wait starts.
std::string CParamStore::FormatHeadBoardVersionA() {
    {
        ScopedLock guard(&lock_);
        if (boards_.empty()) return std::string();
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(WaitHeadBoardVersion()));
    return text;
}

WString CParamStore::FormatHeadBoardVersion() {
    const std::string narrow = FormatHeadBoardVersionA();
    return WString(narrow.begin(), narrow.end());
}

bool CParamStore::IsNewHeadBoardVersion() {
    Cwinpcap* board = nullptr;
    {
        ScopedLock guard(&lock_);
        if (boards_.empty() || boards_[0] == nullptr) return false;
        board = boards_[0];
    }
    StopWatch waited;
    waited.Start();
    for (;;) {
        if (board->IsSmallCoreBoard()) return true;
        // The inner wait gets only what is left of the second, so the two nested loops together
        // stay close to that limit.
        const double left = kNewVersionAnswerSeconds - waited.Elapsed();
        if (WaitHeadBoardVersion(left > 0 ? left : 0) >= kNewHeadBoardVersion) return true;
        // A version below the threshold does not end the loop: a board that keeps reporting 0x8000
        // is asked again until the second is over, so the answer false takes the full time.
        if (waited.Elapsed() > kNewVersionAnswerSeconds) return false;
        SleepOneMs();
    }
}

std::string CParamStore::GetUserIdTextA() {
    ScopedLock guard(&lock_);
    if (boards_.empty() || boards_[0] == nullptr) return std::string();
    const int id = ToInt(GetMessageValue("m_user_id", boards_[0]->GetMessage("板卡信息")));
    return std::to_string(id);
}

WString CParamStore::GetUserIdText() {
    const std::string narrow = GetUserIdTextA();
    return WString(narrow.begin(), narrow.end());
}

// A head board type other than 0 settles the answer without a look at the message; otherwise
// MotionType must be exactly 9. Without a first board hasScraper_ keeps its earlier value.
void CParamStore::DetectScraper() {
    ScopedLock guard(&lock_);
    if (boards_.empty() || boards_[0] == nullptr) return;
    if (GetHeadBoardType() != 0) {
        hasScraper_ = true;
        return;
    }
    hasScraper_ = GetMessageValue("MotionType", boards_[0]->GetMessage("打印返回")) == 9.0;
}

int CParamStore::GetTargetTemperature() { return ToInt(Setting("m_tm")); }
