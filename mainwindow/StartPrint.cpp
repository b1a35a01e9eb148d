/*
 * Decides whether a print command may proceed, queues the chosen jobs and starts a run if none is
 * active. RunStartPrint passes the ink, pattern and link checks first, then queues ticked rows
 * before the selected one, all under one lock. The remaining functions carry out a warning pause
 * and compute the simulation band.
 */
#include "mainwindow/StartPrint.h"

#include <cmath>
#include <cstdio>

namespace {

// Holds the start-print lock for a scope, so each early return in RunStartPrint releases it.
class Held {
public:
    explicit Held(StartPrintServices& s) : s_(s) { s_.Lock(); }
    ~Held() { s_.Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    StartPrintServices& s_;
};

void Queue(StartPrintServices& s, int jobIndex, int row)
{
    s.AppendToQueue(jobIndex);
    s.ClearLastJobFlag();
    s.MarkJobWaiting(row);
}

}  // namespace

void RunStartPrint(StartPrintServices& s, bool useCheckedRows)
{
    Held hold(s);
    const double inkSeconds = s.InkLowSeconds();
    if (inkSeconds > double(s.InkTimeoutSeconds())) {
        char text[64];
        std::snprintf(text, sizeof text, "ink_acc.End()%f", inkSeconds);
        s.WriteLog(kStartPrintInkLogCode, text);
        s.ShowMessage(kInkLowZh, kInkLowEn);
        return;
    }
    if (s.IsPatternPrinting() && !s.IsQueueEmpty())
        return;  // a pattern print owns the queue
    if (s.IsLinkLost()) {
        s.PostListUnselectAll();
        return;
    }
    if (useCheckedRows) {
        // Jobs without a row are surplus; a row posted but not yet added still counts.
        while (s.JobCount() > s.RowCount() + s.RowsQueuedForAdding())
            s.RemoveJob(0);
        const int rows = s.RowCount();
        for (int row = 0; row < rows; ++row) {
            if (!s.IsJobRowChecked(row))
                continue;
            const int job = s.FindJobOfRow(row);
            // The -1 test comes first, so the calls after it get a real index.
            if (job < 0 || s.IsQueuedFromCursor(job) || !s.JobFileExists(job))
                continue;
            Queue(s, job, row);
        }
        s.PostListUnselectAll();
    }
    const int sel = s.SelectedRow();
    // The queue test keeps a job that the loop above has just queued from being added again.
    if (sel != -1 && sel < s.JobCount() && !s.IsQueuedFromCursor(sel))
        Queue(s, sel, sel);
    if (!s.IsPrintJobRunning())
        StartNewRun(s);
}

void StartNewRun(StartPrintServices& s)
{
    // The pattern flag and the old run's state are cleared before the thread starts, so it cannot
    // begin on stale values.
    s.ClearPatternPrinting();
    s.PrepareNewRun();
    s.StartPrintJobThread();
}

void RunWarningTimePause(WarningPauseServices& s)
{
    s.WriteDayLog(kWarningTimePauseLogCode, kWarningTimePauseText);
    s.ClearAlarmLamps();
    s.SetPauseRequest();
    s.PausePrintAsync();
    s.SetPauseTooltip(true);
    s.EnableButton("Toolbar_Clean", true);
    s.EnableButton("Toolbar_Clean2", true);
}

int SimulationPrintWidth(const std::vector<double>& grilleSpaceLeftMm, double xResolution, double terminalPosition,
                         double accDistance)
{
    double widest = 0;  // signed: the value of the largest magnitude
    for (double v : grilleSpaceLeftMm)
        if (std::fabs(v) > widest)
            widest = v;
    // With spaces {-10, 25.4}, resolution 300, terminal 20000 and acceleration 1000, s is 300, w
    // is 20000 - 2000 - 300 - 2400 = 15300, and the result is 14100. An empty list gives s = 0.
    const double s = std::fabs(widest) / 25.4 * xResolution;
    const int w = int(terminalPosition - 2 * accDistance - s - 8 * xResolution);
    return int(w - 4 * xResolution);
}
