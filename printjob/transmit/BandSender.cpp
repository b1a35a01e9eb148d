/*
 * Runs one thread per board that announces a band, waits until the board accepts it, and sends
 * frames until the board's resume index reaches the last one. The index read after a round is the
 * start of the next, so only the rest is sent again. Boards after the first then issue the pass
 * command, with the feed turned into pulses. The threads share the window's flags: one per board
 * shows its sender running, and the cancel request is polled to end the waits and is raised when a
 * pass command fails.
 */
#include "printjob/transmit/BandSender.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/ThreadPriority.h"
#include "codec/Decode.h"
#include "printjob/transmit/BandFrameRebuild.h"
#include "printjob/transmit/FeedPulses.h"
#include "printjob/transmit/BandSendServices.h"

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// From the 102nd check on the instruction is sent again before each check.
constexpr int kChecksBeforeReannounce = 101;

// m_busyFlags[k] is 1 while the sender runs and 0 however it ends.
class BusyMark {
public:
    explicit BusyMark(std::atomic<uint8_t>& flag) : flag_(flag) { flag_ = 1; }
    ~BusyMark() { flag_ = 0; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::atomic<uint8_t>& flag_;
};

// Ended means cancelled, Complete lets the pass command follow, and Rerun asks for the whole band
// again from its announcement.
enum class BandRun { Ended, Complete, Rerun };

struct Band {
    BandSendServices& window;
    unsigned boardIndex;
    Cwinpcap* link;
    uint8_t* frameBase;
    int32_t bandIndex;
    int32_t n;
    int32_t heads;

    bool Cancelled() const { return window.BusyFlag(BandSendServices::kCancelRequest).load() != 0; }

    // Reads the board's resume index; Rerun when it stays at its default.
    BandRun ReadResumeIndex(uint32_t& r) const {
        Decode* codec = link->GetCodec();
        _Message* reply = link->GetMessage("打印返回");
        // Without a codec or reply r keeps its value, so a further round starts at the same frame.
        if (codec == nullptr || reply == nullptr) return BandRun::Complete;
        if (codec->isDefault(reply, "curFWFrameIndex")) {
            // Gives a reply that is still being filled in a millisecond to land before the band is
            // started over.
            SleepMs(1);
            if (codec->isDefault(reply, "curFWFrameIndex")) {
                window.WriteLog(16264, "curFWFrameIndex isDefault");
                return BandRun::Rerun;
            }
        }
        const double value = codec->getParmentValue(reply, "curFWFrameIndex");
        // Outside 0 .. n - 1 the chunk arithmetic means nothing: send the band again from 0.
        if (value < 0 || value >= double(n)) {
            window.WriteLog(16265, "curFWFrameIndex out of range:" + std::to_string(int64_t(value)) + " n:" +
                                       std::to_string(n));
            r = 0;
        } else {
            r = uint32_t(value);
        }
        return BandRun::Complete;
    }

    BandRun Run() const {
        window.WriteLog(0, std::to_string(bandIndex) + ":数据发送过程:" + std::to_string(uint32_t(n / heads)));
        window.WriteLog(0, "开始发送打印数据");
        window.SendPrintInstruction(bandIndex, n, link);
        for (int checks = 0;; ++checks) {
            // A board that never answers must not hold the job: the cancel request ends the wait.
            if (Cancelled()) return BandRun::Ended;
            if (checks >= kChecksBeforeReannounce) window.SendPrintInstruction(bandIndex, n, link);
            SleepMs(1);
            if (window.CheckPrintReturn(link, bandIndex, n)) break;
        }
        window.WriteLog(0, "SendForce");
        bool lastGood = true;
        uint32_t r = 0;
        for (uint32_t attempt = 0;;) {
            if (Cancelled()) return BandRun::Ended;
            // A pause keeps r and does not count as an attempt; a cancel still gets through
            // because it is tested first.
            if (window.IsPauseActive()) {
                SleepMs(100);
                continue;
            }
            if (lastGood && r != 0)
                window.WriteErrorLog(16218, "Resend:" + std::to_string(r) + ",Index:" +
                                                std::to_string(int(boardIndex)) + ",Pass:" + std::to_string(bandIndex));
            window.WriteLog(16221, std::to_string(r));
            // Attempts 5, 10, 15 and so on ask for new headers, time stamps and checksums before
            // sending.
            if (++attempt % 5 == 0) {
                window.WriteLog(16226, "SendForceSum" + std::to_string(r));
                RebuildBandFrames(*link, frameBase, int32_t(r), bandIndex, n, heads);
            }
            // The extra pass sends blank frames built on the spot and ignores the records at
            // frameBase.
            const bool good = window.IsExtraPassPending()
                                  ? SendBandFramesRebuilt(*link, frameBase, int32_t(r), bandIndex, n, heads)
                                  : link->SendBandFrames(frameBase, int32_t(r), bandIndex, n, heads);
            lastGood = good;
            if (!good) SleepMs(500);
            window.WriteLog(0, "数据发送完毕,发送check0");
            window.SendPrintCommand(link);
            if (Cancelled()) return BandRun::Ended;
            if (window.CheckPrintReturn(link, bandIndex, n) && ReadResumeIndex(r) == BandRun::Rerun)
                return BandRun::Rerun;
            window.WriteLog(0, std::to_string(r));
            // The band is done when the index names its last frame: with n = 720 the loop ends at
            // r = 719.
            if (int64_t(r) + 1 == n) return BandRun::Complete;
        }
    }
};

}  // namespace

void SendBandThread(BandSendServices& window, unsigned boardIndex, BandSendJob job, std::vector<Cwinpcap*>& boards,
                    std::vector<int32_t> headCounts, PRINTCMDINFO command) {
    // Stands before the guards below, so that an early return also lowers the flag RunBandSenders
    // raised.
    BusyMark busy(window.BusyFlag(int(boardIndex)));
    if (!RaiseThreadPriority()) window.WriteLog(0, "band sender: thread priority not raised");
    if (boardIndex >= boards.size() || boardIndex >= headCounts.size() || boards[boardIndex] == nullptr) return;
    const int32_t heads = headCounts[boardIndex];
    // heads must be positive, since Run divides by it.
    if (heads <= 0 || job.records == nullptr || job.firstColumn < 0) return;
    // Takes off the columns that would run past lastColumn. With 8 heads, frameTotal 800,
    // firstColumn 10, columns 100 and lastColumn 99, the overrun is 10 + 100 - 1 - 99 = 10
    // columns, so n = 800 - 80 = 720.
    const int64_t n = int64_t(job.frameTotal) -
                      (int64_t(job.firstColumn) + int64_t(job.columns) - 1 - job.lastColumn) * heads;
    if (n <= 0) return;
    // A record takes 848 bytes, so in that example the base moves on by 10 * 8 * 848 = 67840
    // bytes.
    Band band{window,       boardIndex, boards[boardIndex], job.records + size_t(job.firstColumn) * heads * 848,
              job.bandIndex, int32_t(n), heads};
    // A default index twice runs the whole band again, in this loop rather than by recursion.
    BandRun outcome;
    while ((outcome = band.Run()) == BandRun::Rerun) {
    }
    // A cancelled band sends no pass command, and board 0 never sends one from here.
    if (outcome == BandRun::Complete && boardIndex > 0) {
        const bool pattern = window.IsPatternPrint();
        const double factor = pattern ? 0.0 : window.GetStepFactorForNozzles(command.passHeight);
        const std::optional<int32_t> pulses = FeedPulses(command.yStep, factor, pattern);
        Cwinpcap* target = command.boardIndex >= 0 && size_t(command.boardIndex) < boards.size()
                               ? boards[size_t(command.boardIndex)]
                               : nullptr;
        // A feed the field cannot carry is not sent at all: the job ends as on a failed send.
        const int32_t result =
            !pulses ? -1
                    : window.SendPassCommand(command.xDirection, command.fireFrameCount, command.xFrequency,
                                             command.startPosition, command.fireColumns, command.fireFrequency,
                                             *pulses, command.yDirection, target, command.bandIndex);
        // Raising the cancel request also stops the other boards' senders, which poll the same
        // flag.
        if (result < 0) {
            window.SetPassCommandFailed();
            window.BusyFlag(BandSendServices::kCancelRequest) = 1;
            window.WriteLog(16305, "打印指令发送失败");
        }
    }
    if (outcome != BandRun::Ended) window.WriteLog(0, "打印数据发送完毕" + std::to_string(int(boardIndex)));
}

void RunBandSenders(BandSendServices& window, const std::vector<BandSendJob>& jobs, std::vector<Cwinpcap*>& boards,
                    const std::vector<int32_t>& headCounts, const std::vector<PRINTCMDINFO>& commands) {
    std::vector<std::thread> senders;
    for (size_t k = 0; k < jobs.size() && k < boards.size(); ++k) {
        // Raised before the thread exists, so that a reader does not see the board idle before its
        // sender gets to run.
        window.BusyFlag(int(k)) = 1;
        // window and boards go in by reference and must outlive the threads, which the joins below
        // ensure; job, head counts and command are copies. A board without a command of its own
        // gets a default one.
        senders.emplace_back(SendBandThread, std::ref(window), unsigned(k), jobs[k], std::ref(boards),
                             headCounts, k < commands.size() ? commands[k] : PRINTCMDINFO{});
    }
    for (std::thread& t : senders) t.join();
}
