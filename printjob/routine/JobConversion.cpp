// Phase 3 of the job routine: the conversion phase on the job's state; the converter run stays
// in the job context, so every way out of the routine stops and joins it.
#include "boardlink/store/CParamStore.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobRoutine.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobWindowState.h"

bool RunJobConversion(JobRoutineServices& s, JobContext& job)
{
    JobWindowState& w = s.Window();
    PrnConvertJobState& c = job.convert;
    c.currentTask = job.task;
    c.patternPrint = job.pattern;
    c.ripWhilePrinting = w.ripWhilePrinting.load();
    c.configUnread = w.configUnread.load();
    c.programFolder = job.programFolder;
    c.tempFolder = job.tempFolder;
    c.printCacheLimit = job.printCacheLimit;
    c.materialWidthDots = job.materialWidthDots;
    c.jobPath = job.jobPath;
    c.scaledYDpi = w.scaledYDpi;
    c.noCopyCache = 1;

    job.converter = std::make_unique<PrnConverterRun>(s);
    const PrnConvertOutcome outcome =
        RunPrnConversionPhase(c, PrnConvertPrinter::FromStore(s.Store()), *job.converter, s.RipQueue(), s);
    if (outcome != PrnConvertOutcome::Proceed)
        return false;
    job.task = c.currentTask;
    job.jobPath = c.jobPath;
    w.scaledYDpi = c.scaledYDpi;
    job.dataBytes = c.dataBytes;
    job.yFactorIn = c.yFactorIn;
    job.yFactorOut = c.yFactorOut;
    return true;
}
