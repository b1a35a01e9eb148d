/*
 * Draws calibration bands one after another on a thread of its own and hands each finished bitmap
 * to a shared band list. Start joins the earlier run, clears the kinds and launches Run, which
 * polls before each band until the consumer has caught up. The thread handle and the kinds have a
 * lock each; of the two atomic flags one carries the stop request in, the other the running state
 * out.
 */
#include "patterns/GroupCalibrationWorker.h"

#include <chrono>

GroupCalibrationWorker::~GroupCalibrationWorker()
{
    quit_ = true;
    Join();
}

void GroupCalibrationWorker::Join()
{
    std::lock_guard<std::mutex> hold(threadLock_);
    if (thread_.joinable()) thread_.join();
}

void GroupCalibrationWorker::Stop()
{
    // Cleared again only after the join, so that the old run sees the request and the next Start
    // is not ended by it.
    quit_ = true;
    Join();
    quit_ = false;
}

std::vector<int> GroupCalibrationWorker::BandKinds() const
{
    std::lock_guard<std::mutex> hold(kindsLock_);
    return kinds_;
}

void GroupCalibrationWorker::Start(GroupBandWorkerSetup setup, std::shared_ptr<PatternBandList> list,
                                   GroupBandWorkerWatch watch)
{
    // Run itself never takes threadLock_, so the old thread can finish while this join holds it.
    std::lock_guard<std::mutex> hold(threadLock_);
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard<std::mutex> kinds(kindsLock_);
        kinds_.clear();
    }
    running_ = true;  // before the thread runs: the gate sees it at once
    thread_ = std::thread([this, setup = std::move(setup), list = std::move(list), watch = std::move(watch)] {
        Run(setup, *list, watch);
        running_ = false;
    });
}

void GroupCalibrationWorker::Run(const GroupBandWorkerSetup& setup, PatternBandList& list,
                                 const GroupBandWorkerWatch& watch)
{
    const int H = setup.heads < 1 ? 1 : setup.heads;
    const auto stop = [&] {
        return quit_.load() || (watch.cancelled && watch.cancelled()) || list.IsAbandoned();
    };
    const auto mayDraw = [&](size_t i) {
        const int pending = watch.pendingSlots ? watch.pendingSlots() : 0;
        // With H = 2 drawing waits while more than 3200 slots are pending. Bands 0 to 2 skip the
        // list check; band 3 waits until the list no longer holds band 1.
        return pending <= 2 * 800 * H && (i < 3 || !list.Holds(i - 2));
    };
    // A canvas of its own: the window's canvas belongs to the UI thread (job labels).
    CDrawCanvas canvas;
    canvas.SetScale(setup.scale);
    canvas.m_dotCode = setup.dotCode;
    canvas.m_firstHead = setup.firstHead;
    canvas.m_caption = setup.caption;
    size_t i = 0;
    int headBands = 0, referenceBands = 0;
    for (const auto& [position, records] : setup.bands) {
        for (const BitMapInfo& record : records) {
            while (!stop() && !mayDraw(i)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stop()) return;
            canvas.CreateBitmap(kGroupBandWidth, 800 * H, i != 0);
            int kind;
            if (record.kind == 1) {
                // For H = 2, head bands 0 to 3 pass the pairs 0/0, 1/0, 0/1 and 1/1 as remainder
                // and quotient.
                DrawGroupHeadBand(canvas, 800 * record.head, headBands % H, setup.colour, headBands / H);
                ++headBands;
                kind = 0;
            } else {
                DrawGroupReferenceBand(canvas, 800 * (referenceBands / H), setup.colour);
                ++referenceBands;
                kind = 1;
            }
            if (stop()) return;
            {
                // Recorded before Put, so whoever takes band i from the list already finds its
                // kind.
                std::lock_guard<std::mutex> hold(kindsLock_);
                kinds_.push_back(kind);
            }
            if (watch.kind) watch.kind(i, kind);
            if (!list.Put(i, std::move(canvas.m_bitmap))) {
                std::lock_guard<std::mutex> hold(kindsLock_);
                kinds_.pop_back();  // the list was given up: this band does not exist
                return;
            }
            if (watch.afterPut) watch.afterPut(i);
            ++i;
        }
    }
}
