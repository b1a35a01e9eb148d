#include "patterns/VoltageTestStart.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/FileIO.h"
#include "common/Paths.h"
#include "mainwindow/CQuenlo.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"
#include "patterns/VoltageTestPattern.h"

void VoltageTestWorker::Start(std::function<void()> work)
{
    std::lock_guard<std::mutex> hold(threadLock_);
    if (thread_.joinable()) thread_.join();
    running_ = true;  // before the thread runs: the gate sees it at once
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        running_ = false;
    });
}

void VoltageTestWorker::Join()
{
    std::lock_guard<std::mutex> hold(threadLock_);
    if (thread_.joinable()) thread_.join();
}

namespace {

void Refuse(CQuenlo& w, const std::string& fileName, const std::string& why)
{
    w.WriteLog(0, "电压测试图案未打印: " + fileName + ": " + why);
    w.ShowMessage("电压测试文件 " + fileName + " 无法打印 (" + why + ")",
                  "The voltage test file " + fileName + " cannot be printed (" + why + ")", -1, true);
    // The adjustment's handler set pending before the worker started.
    w.SetPatternPending(false);
}

void Run(CQuenlo& w, PatternPrinter& printer, int testIndex, uint32_t direction, bool adjust)
{
    CParamStore& store = w.Store();
    const std::string fileName = VoltageFileName(store.GetVsdName(), adjust);
    VoltageTestShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    shape.headsPerGroup = int(store.GetHeadsPerGroup());
    shape.firstHead = store.GetFirstHeadIndex();
    shape.stacked = w.GetHeadStackMode() != 0;
    shape.overlapT = [&store](int s) { return store.GetOverlapT(s); };
    if (const std::string why = VoltageShapeProblem(shape, testIndex); !why.empty()) return Refuse(w, fileName, why);
    // A file of the wrong size is refused before its tens of megabytes are read (what is not a
    // plain file is read as it comes).
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(GetExeDir() + fileName, sizeError);
    if (!sizeError) {
        if (const std::string why = VoltageFileProblem(size_t(size)); !why.empty()) return Refuse(w, fileName, why);
    }
    int32_t length = 0;
    std::unique_ptr<char[]> bytes = ReadBinaryFile(GetExeDir() + fileName, length);
    if (!bytes) return Refuse(w, fileName, "missing");
    // Read again: the file may have changed since its size was taken.
    if (const std::string why = VoltageFileProblem(size_t(length)); !why.empty()) return Refuse(w, fileName, why);
    const std::vector<uint8_t> file(bytes.get(), bytes.get() + length);
    bytes.reset();
    const auto feed = CheckedPatternFeed(w, int64_t(800) * shape.heads, "StartVoltageTestPrint");
    if (!feed) {
        w.SetPatternPending(false);
        return;
    }
    // A canvas of its own: the window's canvas belongs to the UI thread (job labels).
    CDrawCanvas canvas;
    canvas.m_caption = w.Canvas().m_caption;
    PatternPrintJob job;
    if (!BuildVoltageTestPattern(canvas, file, shape, testIndex, job.rawRows))
        return Refuse(w, fileName, "no rows left by the overlaps");
    job.bitmap = std::move(canvas.m_bitmap);
    job.xResolution = w.JobWindow().patternXDpi.load();
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, direction}};
    plan.copies = 1;
    plan.voltageTest = true;
    w.SetCalibrationCopies(1);
    printer.StartPattern(std::move(plan), std::move(job));
}

} // namespace

void StartVoltageTestPrint(CQuenlo& w, PatternPrinter& printer, VoltageTestWorker& worker, int testIndex,
                           uint32_t direction)
{
    worker.Start([&w, &printer, testIndex, direction] { Run(w, printer, testIndex, direction, false); });
}

void StartVoltageAdjustPrint(CQuenlo& w, PatternPrinter& printer, VoltageTestWorker& worker, int testIndex)
{
    worker.Start([&w, &printer, testIndex] { Run(w, printer, testIndex, 1, true); });
}
