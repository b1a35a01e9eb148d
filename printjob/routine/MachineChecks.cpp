// Phase 2 of the job routine: the window's head tables and per-job values, then the machine
// checks (heads, links, paper, print origin), the print settings the later phases read, the
// discard rows, the colour count and the first job parameters.
#include <algorithm>
#include <string>
#include <vector>

#include "boardlink/motion/MachineState.h"
#include "boardlink/records/TaskInfo.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/OptionFiles.h"
#include "printdata/RipDataQueue.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobMessages.h"
#include "printjob/convert/PrnConvertSource.h"
#include "printjob/routine/JobRoutine.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobWindowState.h"

namespace {

bool Refuse(JobRoutineServices& s, const JobMessage& m)
{
    s.ShowMessage(m.chinese, m.english, -1, false);
    return false;
}

std::vector<int> WorkHeads(CParamStore& store)
{
    WorkPrinterSettings settings;
    settings.modelHeads = store.GetModelHeadCount();
    settings.groupCount = store.GetGroupCount();
    settings.is8C4G = store.IsPrinterType8C4G();
    settings.calibrationPrint = store.IsCalibrationPrint();
    const uint8_t* order = store.GetHeadInterleaveTable();
    settings.headOrder.assign(order, order + 128);
    std::vector<int> heads;
    LoadWorkPrinterGroups(settings, heads);
    return heads;
}

// One flag per nozzle row of every head of the model, for each of Y, M, C and K, from the nozzle
// discard table; rows the table does not reach stay 0, so a short table never reads past its end.
void DiscardRows(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    const size_t band = s.BandHeight();
    const size_t model = size_t(std::max(store.GetModelHeadCount(), 0));
    const size_t first = size_t(std::max(store.GetFirstHeadIndex(), 0));
    const size_t rows = band * std::max(model, first + 1);
    const std::map<std::string, std::vector<int>> table = s.NozzleDiscardTable(int(model));
    static const char* const kColours[4] = {"Y", "M", "C", "K"};
    std::vector<int32_t>* colours[4] = {&job.discardRowsY, &job.discardRowsM, &job.discardRowsC, &job.discardRowsK};
    for (int c = 0; c < 4; ++c) {
        colours[c]->assign(rows, 0);
        const auto flags = table.find(kColours[c]);
        if (flags != table.end())
            std::copy_n(flags->second.begin(), std::min(rows, flags->second.size()), colours[c]->begin());
        job.discardRows[c] = colours[c]->data() + band * first;
    }
}

}  // namespace

bool RunMachineChecks(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    JobWindowState& w = s.Window();
    MachineState& machine = s.Machine();

    s.EnableProgressOverlay(true);
    job.workHeads = WorkHeads(store);
    s.ClearBandBitmaps();
    w.passesSinceClean = 0;
    w.jobClock.Start();
    store.LoadVsdTable();
    w.convertStop = true;
    w.convertProgress = 0x0FFFFFFF;
    w.inkLowPaused = false;

    // Until its head board has reported, a board's head count is a guess from its printer variant:
    // the head count check, the head table and the band frames all need every board's own count.
    const std::vector<int> unreported = store.WaitHeadBoardReports();
    if (!unreported.empty()) {
        std::string boards;
        for (int b : unreported)
            boards += (boards.empty() ? "" : ",") + std::to_string(b);
        s.WriteLog(3547, "头板信息未收到,板卡:" + boards);
        return Refuse(s, jobmsg::kFibre);
    }
    store.CountHeads();
    if (store.GetFirstHeadIndex() + store.GetWorkHeadCount() > store.GetTotalHeadCount())
        return Refuse(s, jobmsg::kHeadCount);
    if (s.BoardConnectStatus() == 0.0)
        return Refuse(s, jobmsg::kFibre);
    machine.jobCancelled = 0;
    if (s.IsLinkLost())
        return Refuse(s, jobmsg::kNetwork);

    if (job.pattern)
        s.WriteLog(3548, "校准打印开始");
    else
        s.WriteLog(3550, "打印开始");
    store.ApplyWorkPrinter();
    w.jobHeadCount = unsigned(std::max(store.GetWorkHeadCount(), 0));

    const bool pendulum = s.IsStoragePendulumOverLimit();
    if (pendulum || !s.IsPaperPresent())
        return Refuse(s, pendulum ? jobmsg::kPendulum : jobmsg::kNoPaper);

    w.jobStopped = false;
    job.interleaveHeads = false;
    job.twoPassFourGroup = false;
    s.CommitXOriginEdit();
    w.paused = false;

    job.terminalDots = int(store.GetTerminalPosition());
    job.materialWidthDots = int(store.GetMaterialWidth());
    if (job.materialWidthDots > 0) {
        job.materialWidthDots = int(job.materialWidthDots + 0.1968503937007874 * store.GetXResolution());
        if (!job.pattern)
            s.MarkPreviewPrinting();
    }

    store.SetCalibrationPrint(job.pattern && !w.voltageTest.load());
    const std::string vsdName = store.GetVsdName();
    store.LoadCurrentPrintSettings(vsdName);
    job.vsdValue = int(store.GetCurrentVsdValue());
    job.vsdName = vsdName;
    job.printSpeedHz = int(store.GetXPrintSpeedHz());
    job.twoWayAdjust = int(store.GetAdjustedTwoWayForSpeed());

    if (w.ripWhilePrinting.load()) {
        job.xStartDots = int(store.GetAccDistanceAlias());
    } else {
        job.xStartDots = int(store.GetXOriginDots() + store.GetXDeviationDots());
        if (store.GetAccDistance() > job.xStartDots)
            return Refuse(s, jobmsg::kAccDistance);
    }

    DiscardRows(s, job);

    job.passCount = store.GetPrintPass();
    job.passLimit = 1e10;
    job.featherWidth = store.GetFeatherWidth();
    if (job.pattern) {
        job.passCount = 1.0;
        job.featherWidth = 0.0;
    } else if (job.task == nullptr) {
        return Refuse(s, jobmsg::kPrintError);
    }

    if (job.task != nullptr) {
        job.jobPath = job.task->file_path;
        if (!job.pattern)
            s.WriteLog(3649, job.jobPath);
        // A file whose data ends before its header's rows would leave the job waiting for rows
        // that never come; one the RIP receiver still writes (printing while receiving, the RIP
        // cache) is still growing.
        if (!job.pattern && !w.ripWhilePrinting.load() && !s.RipQueue().HasReceivedFile() &&
            PrnFileIsShort(job.jobPath)) {
            s.WriteLog(3650, "PRN数据不完整:" + job.jobPath);
            return Refuse(s, jobmsg::kPrnDataShort);
        }
    }
    job.programFolder = s.ProgramFolder();
    job.tempFolder = job.programFolder + "temp/";
    const PRN_HEADER header = job.task != nullptr ? job.task->header : PRN_HEADER{};
    w.scaledYDpi = int(header.yDpi * (header.channels / 4.0));
    job.prnYDpi = int(header.yDpi);

    if (header.channels < 4)
        return Refuse(s, jobmsg::kColours);

    job.job.twoPassMode = store.Get2PassMode();
    job.job.continuePrint = store.IsContinuePrint() ? 1 : 0;
    job.job.threadCount = uint32_t(GetThreadCount());
    return true;
}
