// Phase 4 of the job routine: the head layout, the pass and feather rules, the ink bars, the
// labels and the RIP cache wait, then the print data engine opened and started. A job the
// engine cannot take (a feather mode or pass count outside its ranges, or no engine job) is
// refused with a message; the job context closes an opened job on every way out.
#include <cstdio>

#include "boardlink/records/TaskInfo.h"
#include "boardlink/store/CParamStore.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "printdata/RipDataQueue.h"
#include "printjob/routine/HeadLayoutSetup.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobRoutine.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/transmit/FeedPulses.h"
#include "printjob/routine/JobWindowState.h"
#include "printjob/routine/PassSetup.h"
#include "printjob/convert/PrinterTypeTests.h"

namespace {

// Returns false in every case, so a caller can show the message and end the set-up in one return
// statement.
bool Refuse(JobRoutineServices& s, const JobMessage& m)
{
    s.ShowMessage(m.chinese, m.english, -1, false);
    return false;
}

std::string Fixed(double v)
{
    // Six decimals, so 0.5 gives "0.500000". The size limit cuts a very long number short instead
    // of writing past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// Job parameters from the task (copies, gaps, crop) and the store's overlap type.
void JobParamsFromTask(JobRoutineServices& s, JobContext& job, bool stacking)
{
    PrnJobParams& p = job.job;
    CParamStore& store = s.Store();
    // The engine parameters borrow the characters of job.jobPath, so that string must not be
    // changed while they are in use. An empty path is passed as null.
    p.prnPath = job.jobPath.empty() ? nullptr : job.jobPath.c_str();
    s.ResetPrintedArea();
    if (TaskInfo* t = job.task) {
        // The 1.0 is written into the task record itself, not just into the job parameters, so
        // later readers of the task see it too.
        if (t->copies_x == 0) t->copies_x = 1.0;
        if (t->copies_y == 0) t->copies_y = 1.0;
        p.copiesX = t->copies_x;
        p.copiesY = t->copies_y;
        p.gapX = t->space_x_mm;
        p.gapY = t->space_y_mm;
        // With area printing off, all four crop values are set to 0, whatever the task still holds
        // in its area fields.
        const bool crop = t->area_print != 0;
        p.cropLeft = crop ? t->area_x_mm : 0;
        p.cropWidth = crop ? t->area_width_mm : 0;
        p.cropTop = crop ? t->area_y_mm : 0;
        p.cropLength = crop ? t->area_height_mm : 0;
    } else {
        p.copiesX = p.copiesY = 1.0;
    }
    if (!job.pattern) {
        p.nFlat = stacking ? 1 : 0;
        p.mirrorX = store.GetMirrorX() ? 1 : 0;
    }
    // Has to follow the stacking rule above, which would otherwise write nFlat back to 0. It
    // applies to patterns too.
    if (job.interleaveHeads || job.twoPassFourGroup)
        p.nFlat = 1;
    const int overlapType = store.GetOverlapType();
    p.overlapType = job.heads.overlapType = uint32_t(overlapType);
    // Type 3 is not handed on as an overlap type: both records get 0, and the head settings
    // receive the cache pass count instead.
    if (overlapType == 3) {
        p.overlapType = job.heads.overlapType = 0;
        job.heads.cachePasses = uint32_t(store.GetCachePassCount());
    }
}

void InkBars(CParamStore& store, JobContext& job, bool ripWhilePrinting)
{
    InkBarSettings& b = job.engine.inkBars;
    b.one = 1;
    // While the job is ripped during printing, the stored bar mode is ignored and 0 is used.
    b.inkBarMode = ripWhilePrinting ? 0 : int32_t(store.GetInkBarMode());
    b.zero = 0.0f;
    b.inkBarWidth = float(store.GetInkBarWidth());
    b.inkBarOffset = float(store.GetInkBarOffset());
    b.overlapFlag = store.GetInkBarOverlap() != 0 ? 1 : 0;
    b.inkBarPercent = int32_t(store.GetInkBarPersent());
    b.colourStripOffset = store.GetColorStripStep() && !job.pattern ? 0.2559055f : 0.0f;
    b.checkBarWidth = float(store.GetCheckBarWidth());
    b.checkBarMode = int32_t(store.GetCheckBarMode());
    b.checkBarOffset = float(store.GetCheckBarOffset());
    // Copies the mode as it stands at this moment, so the pass decision must have been made before
    // this function is called.
    job.heads.featherMode = job.engine.featherMode;
}

// Waits while the RIP receiver's file is too short for the job's data; no wait with a cache
// setting of 0 (the ratio has no meaning then).
void RipCacheWait(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    const uint16_t cache = store.GetRipPrintCache();
    if (job.pattern || !s.RipQueue().HasReceivedFile() || !s.Window().configUnread.load() || cache == 0)
        return;
    const std::string path = job.task != nullptr ? job.task->file_path : std::string();
    for (;;) {
        s.WriteLog(5448, path);
        s.WriteLog(5449, "Rip缓存");
        const int64_t length = GetFileLength(path);
        // The wait ends when dataBytes is below ten times the file length divided by the cache
        // setting. With 1,000,000 data bytes and a setting of 5, a file of 500,000 bytes gives
        // exactly 1,000,000 and still waits, while 600,000 bytes gives 1,200,000 and goes on. A
        // negative length counts as 0 and keeps waiting.
        const double seen = double(std::max<int64_t>(length, 0)) * 10.0;
        if (double(job.dataBytes) < seen / cache)
            return;
        s.PostStatusText("statusled", PickLangString("Rip缓存", "Rip cache"));
        s.Sleep(100);
        // A cancel ends only this wait. The function reports nothing, so the set-up goes on after
        // it.
        if (s.IsCancelRequested())
            return;
    }
}

void Labels(JobRoutineServices& s, JobContext& job, int Y)
{
    CParamStore& store = s.Store();
    PrnJobParams& p = job.job;
    p.colourStripLabel = nullptr;
    p.colourStripOn = 0;
    JobRoutineServices::ColourStrip strip;
    if (!job.pattern && (store.GetColorStripLength() || store.HasColorStripText())) {
        // The conversion drops the fraction: a bar width of 0.25 at a resolution of 635 gives
        // 158.75 and is stored as 158.
        const int width = int(store.GetInkBarWidth() * store.GetXPrintResolution());
        s.Window().colourStripWidth = width;
        strip = s.PrepareColourStripLabel(width, Y);
        p.colourStripLabel = strip.label;
        // The strip is switched on only if a label was really made, so the flag never stands at 1
        // beside a null label.
        p.colourStripOn = strip.label != nullptr ? 1 : 0;
    }
    p.twoPassBlackLabel = s.LoadTwoPassBlackLabel();
    p.labelLengthMm = s.Window().labelIntervalMm.load();
    // With the colour strip on, the label thread counts the rows the engine prints.
    p.rowCounter = strip.label != nullptr && strip.rows != nullptr ? strip.rows : &s.Window().labelRows;
    p.jobLabel = s.PrepareJobLabel(Y);
}

}  // namespace

// Gathers the values DecidePasses works from, so that the decision gets them in one record.
// Without a task the resolutions read from its header become 0, the job counts as one pass and the
// mode is 1.
PassInputs ReadPassInputs(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    JobWindowState& w = s.Window();
    PassInputs in;
    in.pattern = job.pattern;
    in.X = job.task != nullptr ? int(job.task->header.xDpi) : 0;
    in.Y = w.scaledYDpi;
    in.J = int(w.jobHeadCount);
    in.G = int(store.GetHeadsPerGroup());
    in.groupCount = store.GetGroupCount();
    in.colourCount = store.GetColorCount();
    in.modelHeads = store.GetModelHeadCount();
    in.xPrintResolution = store.GetXPrintResolution();
    in.xResolution = store.GetXResolution();
    RipDataQueue& queue = s.RipQueue();
    // The queue's header is used only while something is pending in it; otherwise the task's X
    // resolution stands in.
    in.prnXDpi = queue.GetPendingCount() > 0 ? int(queue.GetHeader().xDpi) : in.X;
    in.patternXDpi = w.patternXDpi.load();
    in.stacking = job.stacking;
    in.featherType = store.GetFatherType();
    in.featherTypeIndex = store.GetFatherTypeIndex();
    in.type12C = store.IsPrinterType12C();
    in.jobMode = job.task != nullptr ? job.task->run_option : 1;
    in.passDisplay = store.IsPassDisplayEnabled();
    // The task stores the pass choice counted from 0: a setting of 3 means 4 passes here, while
    // passIndex keeps the 3.
    in.taskPasses = job.task != nullptr ? job.task->pass_setting + 1 : 1;
    in.passIndex = job.task != nullptr ? job.task->pass_setting : 0;
    in.featherFile = ReadFeatherLevel(job.programFolder);
    in.featherSetting = store.GetFeatherWidth();
    in.taskFeather = job.task != nullptr ? job.task->feather : 0;
    in.yDpiHeader = job.task != nullptr ? int(job.task->header.yDpi) : 0;
    // PickLangString hands back the text for the current language, so comparing its result with
    // "en" shows which language is on.
    in.english = PickLangString("cn", "en") == "en";
    return in;
}

bool RunEngineSetUp(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    JobWindowState& w = s.Window();
    job.job.centreOverlap = 0;
    BuildHeadLayout(ReadHeadLayoutInputs(s, job), job);
    JobParamsFromTask(s, job, job.stacking);

    const PassInputs in = ReadPassInputs(s, job);
    const PassDecision d = DecidePasses(in, job);
    if (d.refusal != nullptr) {
        if (d.logResolution)
            s.WriteLog(5133, "分辨率");
        return Refuse(s, *d.refusal);
    }
    if (!job.pattern && store.IsPrinterType12C())
        store.SetInterleaveMode(1);
    w.passesPerGroup = int(d.passesPerGroup);
    w.stepFactor = s.GetStepFactorForNozzles();
    // Tested before the engine is opened, so a refusal leaves no engine job to close. The value is
    // logged first because the message does not show it.
    if (!FeedFitsStepFactor(w.stepFactor)) {
        s.WriteLog(5134, "步进系数:" + Fixed(w.stepFactor));
        return Refuse(s, jobmsg::kStepDistance);
    }
    if (in.pattern)
        w.patternXDpi = int(store.GetXPrintResolution());

    PrnEngine& e = job.engine;
    if (job.pattern) {
        e.skipBlankX = e.skipBlankY = 0;
        e.directionWord = s.PatternDirectionWord();
    } else {
        e.directionWord = w.directionWord.load();
        e.skipBlankX = store.GetSkipBlankX();
        e.skipBlankY = store.GetSkipBlankY();
    }
    InkBars(store, job, w.ripWhilePrinting.load());
    if (!job.pattern) {
        s.WriteLog(5345, "Feather.Type" + std::to_string(int(e.featherMode)));
        s.WriteLog(5346, "Feather.Percent" + Fixed(d.featherPercent));
    } else {
        e.directionWord = s.PatternDirectionWord();
        e.passDirections = s.TakePatternPassDirections();
        // A pattern prints without feathering, whatever percentage the pass decision left in the
        // engine settings.
        e.featherPercent = 0;
    }
    // These are plain pointers into the job context. From here on the ink sequence must not be
    // resized nor the folder string reassigned, or the engine would read freed memory.
    e.inkSequence = job.inkSequence.data();
    e.programFolder = job.programFolder.c_str();
    e.discardRows = job.discardRows;
    e.inkCounter = job.inkCounter;

    s.SendMotorParameters();
    const int J = in.J;
    // Comes after JobParamsFromTask on purpose: with a single head, 0 overrides the stacking and
    // interleave rules there.
    if (J == 1)
        job.job.nFlat = 0;
    // Negative offsets are raised to 0: -3 becomes 0 and 12 stays. The second bound matters when
    // the job counts more heads than there are offsets.
    for (int i = 0; i < J && size_t(i) < job.headYOffsets.size(); ++i)
        job.headYOffsets[size_t(i)] = std::max(job.headYOffsets[size_t(i)], 0);
    job.job.typeI3200 = store.IsPrinterTypeI3200_4H4G8C() ? 1 : 0;
    if (job.twoPassFourGroup)
        s.WriteLog(5394, "bool_is_2pass_4g！");
    // A negative count would turn into a huge number as unsigned, so it is raised to 0 first.
    job.job.headsPerGroup = uint32_t(std::max(in.G, 0));

    w.statusText = d.statusText;
    s.NotifyPrinterTypeChanged();
    job.job.shufflePasses = IsPrinterTypeS0(store) ? 1 : 0;
    // Whole-number division: 1200 over a file resolution of 600 gives 2. An unknown file
    // resolution of 0 gives 1 instead of a division by zero.
    job.job.yDpiRatio = job.pattern ? 1 : job.prnYDpi != 0 ? in.Y / job.prnYDpi : 1;

    Labels(s, job, in.Y);
    RipCacheWait(s, job);

    const int xp = int(store.GetXPrintResolution());
    // The zero test must come first, as xp is part of the divisor. With xp at 600 the divisor is
    // 360,000: 1200 x 600 leaves no remainder and passes, 900 x 600 leaves 180,000 and is refused.
    // The products are formed in 64 bits so that they cannot overflow an int.
    if (xp == 0 || (int64_t(in.X) * in.Y) % (int64_t(xp) * 600) != 0)
        return Refuse(s, jobmsg::kResolutionFinal);
    job.job.threeHeadSixColour = !job.pattern && store.IsPrinterType3H3G6C() ? 1 : 0;
    s.WriteLog(5468, "nFlat:" + std::to_string(job.job.nFlat));
    DecideCopyCache(job, w.configUnread.load());

    // The engine takes feather modes 0 to 3 and 1 to 8 passes.
    if (e.featherMode > 3 || e.passCount < 1 || e.passCount > 8)
        return Refuse(s, jobmsg::kEngineRange);
    PrnEngine::OpenError error;
    // The job and head records must be complete by now, since the engine borrows them from this
    // call on. The reason for a failure goes to the log only; the user sees one general message.
    job.engineJob = e.Open(job.job, job.heads, &error);
    if (!job.engineJob) {
        s.WriteLog(5469, "PrnEngine::Open " + std::to_string(int(error.failure)));
        return Refuse(s, jobmsg::kEngineOpen);
    }
    job.engineJob->Start();
    return true;
}
