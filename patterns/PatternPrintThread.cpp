#include "patterns/PatternPrintThread.h"

#include <chrono>

#include "mainwindow/CQuenlo.h"
#include "patterns/PatternGate.h"

PatternPrinter::PatternPrinter(CQuenlo& window) : window_(window) {}

PatternPrinter::~PatternPrinter()
{
    quit_ = true;
    Join();
}

void PatternPrinter::Join()
{
    std::lock_guard<std::mutex> hold(threadLock_);
    if (thread_.joinable()) thread_.join();
}

bool PatternPrinter::Stopping() const { return quit_.load() || g_stopPatternFeed.load() != 0; }

void PatternPrinter::StartPattern(PatternStartPlan plan, PatternPrintJob job)
{
    // Drawn off the UI thread: a job may have started since the gate let the drawing in, and its
    // passes would take this pattern's table.
    if (window_.State().printJobRunning.load() != 0) {
        window_.WriteLog(0, "图案打印被拒绝: job printing");
        window_.ShowMessage(PatternGate::kBusyChinese, PatternGate::kBusyEnglish, -1, true);
        if (job.bandList) job.bandList->Abandon();
        return;
    }
    window_.SetPatternPending(true);
    window_.JobWindow().voltageTest = plan.voltageTest;
    window_.ClearPatternPassTable();
    for (size_t k = 0; k < plan.steps.size() && k < size_t(kPatternPassSteps); ++k)
        window_.SetPatternPassStep(int(k), plan.steps[k]);
    if (job.xResolution <= 0) job.xResolution = int(window_.Store().GetXPrintResolution());
    window_.SetPatternXResolution(job.xResolution);
    if (plan.copies != 1) window_.SetCalibrationCopies(plan.copies);
    if (!job.bitmap && job.bands.empty() && !job.bandList && !plan.keepCanvasBitmap)
        job.bitmap = std::move(window_.Canvas().m_bitmap);
    StartThread(std::move(job));
}

void PatternPrinter::StartThread(PatternPrintJob job)
{
    std::lock_guard<std::mutex> hold(threadLock_);
    if (running_.load()) return;  // one at a time; the job's bitmaps go with it
    if (thread_.joinable()) thread_.join();
    running_ = true;  // before the thread runs: the gate sees it at once
    thread_ = std::thread([this, job = std::move(job)]() mutable { Run(std::move(job)); });
}

void PatternPrinter::Run(PatternPrintJob job)
{
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = false; }
    } release{running_};
    // Rows of another stream still wait (they came after the gate): this pattern would print
    // inside that job. Nothing of it is queued, so it is no longer pending either.
    if (window_.RipQueue().GetPendingCount() > 0) {
        window_.WriteLog(0, "图案未打印: 队列中仍有数据");
        window_.SetPatternPending(false);
        return;
    }
    g_stopPatternFeed = 0;
    window_.DisableToolbarForPrinting();

    PatternFeedControl control = control_;
    const std::function<bool()> outer = control.stop;
    control.stop = [this, outer] { return quit_.load() || (outer ? outer() : g_stopPatternFeed.load() != 0); };
    RipDataQueue& queue = window_.RipQueue();
    const int x = job.xResolution > 0 ? job.xResolution : int(window_.Store().GetXPrintResolution());

    if (job.bandRepeat > 0) {
        QueuePatternBands(job.bands, queue, job.bandRepeat, x, 600, control);
    } else if (job.bandList) {
        PatternBandList& list = *job.bandList;
        const auto cancelled = [this] {
            return window_.IsLinkLost() || window_.IsCancelRequested() || window_.State().jobCancelled.load() != 0 ||
                   Stopping();
        };
        int firstHeight = 0;
        for (size_t j = 0; j < list.Count(); ++j) {
            std::unique_ptr<platform::gfx::Bitmap> band = list.Take(j, cancelled);
            if (!band) break;
            if (j == 0) firstHeight = band->Height();
            if (!cancelled())
                QueuePatternBitmap(*band, queue, 1, int(j), firstHeight * int(list.Count()), x, 600, nullptr, nullptr,
                                   control);
        }
        list.Abandon();
    } else if (job.bitmap) {
        QueuePatternBitmap(*job.bitmap, queue, 1, 0, 0, x, 600, job.overlay.get(),
                           job.rawRows.empty() ? nullptr : &job.rawRows, control);
    }
    job = PatternPrintJob();
    g_stopPatternFeed = 0;
}
