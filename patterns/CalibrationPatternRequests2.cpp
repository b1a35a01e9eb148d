/*
 * Creates one group worker and one voltage worker per pattern printing and shares them between the
 * request handlers, the gate's probe and a map keyed by the address of that pattern printing.
 * Stopping finds the pair by the same address, takes it out of the map and ends both workers. It
 * must run while window and printer still exist, because the workers use them.
 */
#include "patterns/CalibrationPatternRequests2.h"

#include <map>
#include <memory>
#include <mutex>

#include "mainwindow/CQuenlo.h"
#include "patterns/GroupCalibrationStart.h"
#include "patterns/GroupCalibrationWorker.h"
#include "patterns/PatternPrinting.h"
#include "patterns/TiltStart.h"
#include "patterns/VerticalCalibrationStart.h"
#include "patterns/VoltageTestStart.h"
#include "patterns/WaveLineStart.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"

namespace {

// The handlers and the probe own the workers too, so erasing a map entry does not destroy them.
struct Workers {
    std::shared_ptr<GroupCalibrationWorker> group;
    std::shared_ptr<VoltageTestWorker> voltage;
};
// Guards the map only, not the workers behind its pointers.
std::mutex g_workersLock;
std::map<const PatternPrinting*, Workers> g_workers;  // under g_workersLock

} // namespace

void StopCalibrationPatterns2(PatternPrinting& patterns)
{
    // The pair is copied out under the lock and ended after its release, so waiting for a worker
    // does not block users of the map.
    Workers workers;
    {
        std::lock_guard<std::mutex> hold(g_workersLock);
        const auto it = g_workers.find(&patterns);
        // Nothing was registered for this object, or it was stopped before: a second call does
        // nothing.
        if (it == g_workers.end()) return;
        workers = it->second;
        g_workers.erase(it);
    }
    // Both use the printer and the window: they end before the printer does.
    workers.group->Stop();
    workers.voltage->Join();
}

void RegisterCalibrationPatterns2(CQuenlo& w, MainDialogRequests& requests, PatternPrinting& patterns)
{
    PatternPrinter& printer = patterns.Printer();
    using request::U;
    // Held by the handlers, stopped before the printer goes.
    auto group = std::make_shared<GroupCalibrationWorker>();
    auto voltage = std::make_shared<VoltageTestWorker>();
    // The probe holds the workers by shared pointer, so it stays usable after this function
    // returns. One running worker is enough to count as in use.
    patterns.Gate().SetWorkerProbe([group, voltage] { return group->IsRunning() || voltage->IsRunning(); });
    {
        std::lock_guard<std::mutex> hold(g_workersLock);
        g_workers[&patterns] = {group, voltage};
    }
    // This request prints right to left and U(158) left to right. The start itself checks wParam
    // and prints only for 2.
    requests.RegisterPattern(U(157), [&w, &printer, group](uintptr_t wParam, intptr_t) {
        StartHorizontalGroupPrint(w, printer, *group, true, wParam);
    });
    requests.RegisterPattern(U(158), [&w, &printer, group](uintptr_t wParam, intptr_t) {
        StartHorizontalGroupPrint(w, printer, *group, false, wParam);
    });
    requests.RegisterPattern(U(117), [&w, &printer](uintptr_t, intptr_t) { StartVerticalCalibrationPrint(w, printer); });
    // "Left test" sends 1, "Right test" 0: the direction of the job.
    requests.RegisterPattern(U(210), [&w, &printer](uintptr_t wParam, intptr_t) {
        StartVerticalTestPrint(w, printer, uint32_t(wParam));
    });
    // One start serves this request and U(143); the last argument, false or true, selects the
    // pattern.
    requests.RegisterPattern(U(179), [&w, &printer](uintptr_t, intptr_t) { StartJointOrTiltPrint(w, printer, false); });
    requests.RegisterPattern(U(143), [&w, &printer](uintptr_t, intptr_t) { StartJointOrTiltPrint(w, printer, true); });
    requests.RegisterPattern(U(125), [&w, &printer](uintptr_t, intptr_t) { StartWaveLinePrint(w, printer); });
    requests.RegisterPattern(U(156), [&w, &printer](uintptr_t, intptr_t) { StartHorizontalPositionPrint(w, printer); });
    // The test buttons send 1184 when the job prints leftwards only (m_print_direction 2).
    requests.RegisterPattern(U(159), [&w, &printer, voltage](uintptr_t wParam, intptr_t) {
        StartVoltageTestPrint(w, printer, *voltage, int(wParam), 1);
    });
    // U(160) is request 1184, the leftwards one. It passes 0 as the last argument where U(159)
    // passes 1.
    requests.RegisterPattern(U(160), [&w, &printer, voltage](uintptr_t wParam, intptr_t) {
        StartVoltageTestPrint(w, printer, *voltage, int(wParam), 0);
    });
    // The adjustment uses the same worker as both voltage tests, so the probe covers it as well.
    requests.RegisterPattern(U(163), [&w, &printer, voltage](uintptr_t wParam, intptr_t) {
        StartVoltageAdjustPrint(w, printer, *voltage, int(wParam));
    });
}
