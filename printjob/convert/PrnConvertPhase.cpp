/*
 * Picks at most one converter for the current job, starts it, waits until its output can be used
 * and settles where the engine reads from. PlanPrnConversion changes nothing and returns its
 * decision as a plan. RunPrnConversionPhase copies that plan into the job state before
 * StartConverter, which takes the y factors and the cache choice from the state. A file converter
 * ends with its output in jobPath, a queue converter with jobPath empty and its lines in the
 * queue. Refusals and cancellation leave through one shared exit that stops the run.
 */
#include "printjob/convert/PrnConvertPhase.h"

#include "boardlink/store/CParamStore.h"
#include "common/FileIO.h"
#include "common/NumberText.h"
#include "platform/os/Files.h"
#include "printdata/RipDataQueue.h"
#include "printjob/convert/PrnConvertFiles.h"
#include "printjob/convert/PrnConvertMath.h"
#include "printjob/convert/PrnConvertMessages.h"
#include "printjob/convert/PrnConvertQueue.h"
#include "printjob/convert/PrinterTypeTests.h"

#include <cmath>
#include <utility>
#include <vector>

using Kind = PrnConverterKind;

PrnConvertPrinter PrnConvertPrinter::FromStore(CParamStore& store)
{
    PrnConvertPrinter p;
    p.colourCount = store.GetColorCount();
    p.groupCount = store.GetGroupCount();
    p.xPrintResolution = store.GetXPrintResolution();
    p.encoderResolution = store.GetXResolution();
    p.type12C = store.IsPrinterType12C();
    p.type8C1G = store.IsPrinterType8C1G();
    p.eightSpChannels = store.HasEightSpChannels();
    p.eightColourExcept4Group = Is8ColorExcept4Group(store);
    p.inkBarMode = store.GetInkBarMode();
    p.inkBarWidth = store.GetInkBarWidth();
    p.inkBarOffset = store.GetInkBarOffset();
    p.colourNameCount = store.GetColorNames().size();
    return p;
}

// The groups of tests below are independent and each may add a converter to the list; the choice
// is made at the end from how many were added. Without a current task the plan stays at its
// defaults.
PrnConvertPlan PlanPrnConversion(const PrnConvertJobState& state, const PrnConvertPrinter& printer)
{
    PrnConvertPlan plan;
    plan.scaledYDpi = state.scaledYDpi;
    if (!state.currentTask)
        return plan;
    const TaskInfo& task = *state.currentTask;
    const PRN_HEADER& h = task.header;
    const uint32_t YD = h.yDpi, XD = h.xDpi, NC = h.channels;
    const double XP = printer.xPrintResolution;
    const unsigned N = printer.colourCount;
    const int groups = printer.groupCount;
    const bool pattern = state.patternPrint;
    // Whole division: 1200 dpi gives 2, and anything below 600 gives 0, which the divisions and
    // the modulo further down guard against.
    plan.yFactorIn = plan.yFactorOut = int(YD / 600);
    plan.dataBytes = uint64_t(h.bytesPerLine) * h.height * NC;
    const std::string tempTemp = state.tempFolder + "temp.temp";
    const std::string temp = state.tempFolder + "temp";

    std::vector<std::pair<Kind, std::string>> chosen;
    if (h.bitsPerPixel == 1)
        chosen.emplace_back(Kind::OneBit, tempTemp);
    if (((N == 4 && groups == 1) || printer.eightColourExcept4Group) && !pattern && task.pass_setting == 8 &&
        YD == 1200) {
        // Four channels give 4 * 1800 / 4 = 1800, eight give 3600.
        plan.scaledYDpi = int(NC * 1800 / 4);
        chosen.emplace_back(Kind::OneAndHalf, temp);
    }
    if (N == 4 && groups == 3 && XP == double(XD) && !pattern && YD == 1200) {
        plan.scaledYDpi = 1800;
        chosen.emplace_back(Kind::ThreeGroupRows, temp);
    } else if (!pattern && printer.eightSpChannels) {
        if (NC != 4 || YD != 1200) {
            plan.refusal = &kPrnResolutionMismatch;
            return plan;
        }
        chosen.emplace_back(Kind::SpPairs, tempTemp);
    } else if (!pattern && printer.type12C) {
        // Its assignment follows its wait, before the y factor out is recomputed: out = in.
        if (plan.yFactorIn > 0)
            plan.scaledYDpi = TruncToInt(YD * 3.0 * plan.yFactorOut / plan.yFactorIn);
        chosen.emplace_back(Kind::TwelveChannel, std::string());
    } else if (!pattern && N != NC) {
        // An entry value of 1200 with four channels in the file and eight colours in the printer
        // becomes 2400. The division is in floating point, so a channel count of 0 does not trap
        // and TruncToInt bounds the result.
        plan.scaledYDpi = TruncToInt(plan.scaledYDpi * double(N) / double(NC));
        // The one-bit conversion already writes the printer's channels.
        if (h.bitsPerPixel != 1)
            chosen.emplace_back(Kind::ChannelCount, tempTemp);
    }

    // For 1200 dpi, one group, a pass setting of 3 and equal x resolutions this is 2 + 1 * 3 / 1 =
    // 5. An x resolution of 0 in the header gives infinity or NaN, and the factor out then falls
    // back to the factor in.
    const double yOut = plan.yFactorIn + groups * double(task.pass_setting) / (double(XD) / XP);
    plan.yFactorOut = std::isfinite(yOut) ? TruncToInt(yOut) : plan.yFactorIn;

    // Choosing this converter skips the x-ratio and y-factor tests and leaves the copy-cache
    // setting as the job gave it.
    if (printer.type8C1G && !pattern && NC == 8 && printer.colourNameCount == 8) {
        chosen.emplace_back(Kind::EightChannel, tempTemp);
    } else {
        plan.decidesCopyCache = true;
        const bool ratioKnown = XP > 0;
        if (groups == 3 && !pattern && ratioKnown && double(XD) / XP == 3.0 && YD / 600 != 3) {
            chosen.emplace_back(Kind::ThirdWidth, tempTemp);
        } else if (groups == 3 && !pattern && ratioKnown && double(XD) != XP &&
                   TruncToInt(double(uint32_t(XD * YD)) / (XP * 600)) % 3 == 0 && YD / 600 != 3) {
            // A job of 540 x 1200 dpi on a 360 dpi printer comes here: 540 * 1200 / (360 * 600) =
            // 3, a multiple of three, while the x ratio is 1.5 and so missed the test above.
            chosen.emplace_back(Kind::TwoThirdsWidth, tempTemp);
        } else if (!pattern && plan.yFactorIn != 0 && plan.yFactorOut % plan.yFactorIn != 0) {
            // Factors 2 and 5 leave a remainder, so 1200 dpi becomes 1200 * 5 / 2 = 3000.
            plan.scaledYDpi = TruncToInt(YD * double(plan.yFactorOut) / plan.yFactorIn);
            chosen.emplace_back(Kind::YFactor, std::string());
        }
    }

    // The refused plan keeps converter None but still carries the y factors and data size, which
    // the phase stores before it looks at the refusal.
    if (chosen.size() > 1) {
        plan.refusal = &kPrnResolutionMismatch; // no one converter serves this job
        return plan;
    }
    if (!chosen.empty()) {
        plan.converter = chosen.front().first;
        plan.output = chosen.front().second;
    }
    return plan;
}

namespace {

// The arguments are captured by value because the converter goes on working after this function
// returns. The queue is captured by reference and must outlive the run. A current task is
// required; a plan made without one has converter None and never gets here.
bool StartConverter(const PrnConvertPlan& plan, PrnConvertJobState& state, const PrnConvertPrinter& printer,
                    PrnConverterRun& run, RipDataQueue& queue)
{
    const TaskInfo& task = *state.currentTask;
    if (!IsQueueConverter(plan.converter)) {
        PrnFileConvertArgs a;
        a.source = task.file_path;
        a.output = plan.output;
        a.colourCount = int(printer.colourCount);
        a.programFolder = state.programFolder;
        a.task = task;
        PrnConvertResult (*body)(PrnConverterRun&, const PrnFileConvertArgs&) = nullptr;
        switch (plan.converter) {
        case Kind::OneBit: body = ConvertPrnOneBit; break;
        case Kind::OneAndHalf: body = ConvertPrnOneAndHalfFile; break;
        case Kind::ThreeGroupRows: body = ConvertPrnThreeGroupRows; break;
        case Kind::SpPairs: body = ConvertPrnSpPairs; break;
        case Kind::ChannelCount: body = ConvertPrnChannelCount; break;
        default: body = ConvertPrnEightChannel; break;
        }
        return run.Start(plan.converter, [body, a](PrnConverterRun& r) { return body(r, a); });
    }
    PrnQueueConvertArgs a;
    const bool x = plan.converter == Kind::ThirdWidth || plan.converter == Kind::TwoThirdsWidth;
    a.source = x ? task.file_path : state.jobPath;
    a.output = plan.output;
    a.cropTop = task.area_print ? task.area_y_mm : 0.0;
    a.cropLength = task.area_print ? task.area_height_mm : 0.0;
    a.copiesAlong = task.copies_y;
    a.gapAlong = task.space_y_mm;
    a.noCache = state.noCopyCache != 0;
    a.xPrintResolution = printer.xPrintResolution;
    // Taken from the state and not the plan: for the twelve-channel converter the state's factor
    // out still equals the factor in at this point.
    a.yFactorIn = state.yFactorIn;
    a.yFactorOut = state.yFactorOut;
    a.programFolder = state.programFolder;
    a.task = task;
    PrnConvertResult (*body)(PrnConverterRun&, RipDataQueue&, const PrnQueueConvertArgs&) = nullptr;
    switch (plan.converter) {
    case Kind::ThirdWidth: body = ConvertPrnThirdWidth; break;
    case Kind::TwoThirdsWidth: body = ConvertPrnTwoThirdsWidth; break;
    case Kind::TwelveChannel: body = ConvertPrnTwelveChannel; break;
    default: body = ConvertPrnYFactor; break;
    }
    return run.Start(plan.converter, [body, a, &queue](PrnConverterRun& r) { return body(r, queue, a); });
}

// Waits (1 ms steps) until the file converter has written past row t and its output holds a
// whole header for the engine to open, or until it has ended.
void WaitForFileRows(PrnConverterRun& run, PrnConvertServices& services, int64_t t, const std::string& output)
{
    // The caller cannot tell from here which way the wait ended, so it checks for failure and
    // cancellation itself. The comparison is strict: with t = 0 at least one row must have been
    // reported.
    while (!services.IsCancelRequested() && !run.Ended()) {
        const uint32_t p = run.Progress();
        // The end mark may come just before the end itself is recorded: that is awaited. The
        // one-and-a-half converter writes through a buffer, so its header can lag its progress.
        if (p != kPrnConvertEndMark && t < int64_t(p) && platform::FileSize(output) >= int64_t(kPrnHeaderSize))
            return;
        services.Sleep(1);
    }
}

void TakeConvertedTasks(PrnConverterRun& run, PrnConvertJobState& state)
{
    // When no converted records were published the job keeps its old record. Otherwise currentTask
    // points into the state object itself, so a copy of the state would still refer to the
    // original's record.
    if (run.ConvertedTasks(state.convertSourceTask, state.convertTask)) {
        state.currentTask = &state.convertTask;
        state.scaledYDpi = int(state.convertTask.header.yDpi);
    }
}

// The printed width of the job with its copies and colour strips, in encoder dots.
double PrintedWidthDots(const TaskInfo& t, const PrnConvertPrinter& printer)
{
    const double E = printer.encoderResolution;
    // An uncropped 3600-pixel width at 360 dpi with a 720 dpi encoder is 3600 * 720 / 360 = 7200
    // dots. Two copies 25.4 mm apart then take 7200 * 2 + 720 = 15120.
    double w = t.area_width_mm != 0 && t.area_print ? t.area_width_mm / 25.4 * E
                                                     : double(t.header.width) * E / double(t.header.xDpi);
    w = w * t.copies_x + t.space_x_mm * (t.copies_x - 1) / 25.4 * E;
    const int strips = printer.inkBarMode == 0 ? 0 : printer.inkBarMode == 3 ? 2 : 1;
    return w + strips * (printer.inkBarWidth + printer.inkBarOffset) * E;
}

} // namespace

PrnConvertOutcome RunPrnConversionPhase(PrnConvertJobState& state, const PrnConvertPrinter& printer,
                                        PrnConverterRun& run, RipDataQueue& queue, PrnConvertServices& services)
{
    // A job that does not go on leaves no converter behind, nor lines of its own in the queue.
    auto end = [&](PrnConvertOutcome outcome, const PrnMessagePair* message) {
        // Stopping comes first: a converter still running could push new lines after the queue is
        // cleared, and would work on for as long as the message box stays open.
        run.Stop();
        if (run.Started() && IsQueueConverter(run.Kind()))
            queue.Clear();
        if (message)
            services.ShowMessage(message->chinese, message->english, -1, false);
        return outcome;
    };

    const PrnConvertPlan plan = PlanPrnConversion(state, printer);
    state.yFactorIn = plan.yFactorIn;
    state.yFactorOut = plan.yFactorIn; // until the converters of the colour steps have started
    state.dataBytes = plan.dataBytes;
    services.WriteLog(kLogConversionPrinter, std::to_string(printer.groupCount) + "(xprintercount) " +
                                                 DoubleToString(printer.xPrintResolution) + "(xprintresolution) ");
    if (plan.refusal)
        return end(PrnConvertOutcome::Refused, plan.refusal);
    // Must be settled before the start, since StartConverter hands the result to the queue
    // converters. Data exactly as large as the limit still allows the cache.
    if (plan.decidesCopyCache && !state.configUnread)
        state.noCopyCache = state.printCacheLimit < state.dataBytes ? 1 : 0;

    const Kind kind = plan.converter;
    if (kind != Kind::TwelveChannel)
        state.yFactorOut = plan.yFactorOut;
    state.scaledYDpi = plan.scaledYDpi;
    if (kind != Kind::None) {
        if (!StartConverter(plan, state, printer, run, queue))
            return end(PrnConvertOutcome::Refused, &PrnConvertFailureMessage(run.Result().failure));
        // This file converter is awaited only until its header is written, because the job record
        // has to be replaced by the converted one before the width check.
        if (kind == Kind::EightChannel) {
            state.convertedPath = plan.output;
            while (run.HeaderPending() && !run.Ended() && !services.IsCancelRequested())
                services.Sleep(1);
            TakeConvertedTasks(run, state);
            state.jobPath = state.convertedPath;
        } else if (IsQueueConverter(kind)) {
            while (queue.GetPendingCount() <= 0 && !run.Ended() && !services.IsCancelRequested())
                services.Sleep(1);
            // Taken however the wait ended; a converter still running can queue more lines
            // meanwhile.
            services.Sleep(1000);
            // The x-ratio converters publish their records before their first line, so a queue
            // with lines in it means the records are there to take.
            if (kind == Kind::ThirdWidth || kind == Kind::TwoThirdsWidth)
                TakeConvertedTasks(run, state);
            state.jobPath.clear();
        } else {
            state.convertedPath = plan.output;
            const TaskInfo& task = *state.currentTask;
            // A crop start of 25.4 mm with a pass setting of 3 at 1200 dpi gives 1 * 4 * 1200 =
            // 4800, and the converter must have passed that row.
            const int64_t t = TruncToInt64(task.area_y_mm / 25.4 * (task.pass_setting + 1) * task.header.yDpi);
            state.jobPath = state.convertedPath;
            WaitForFileRows(run, services, t, state.convertedPath);
        }
        // The waits also end when the converter does, so a failure shows up here and not inside
        // them.
        if (run.Failed())
            return end(PrnConvertOutcome::Refused, &PrnConvertFailureMessage(run.Result().failure));
        if (kind == Kind::TwelveChannel)
            state.yFactorOut = plan.yFactorOut;
    }

    // Done after the conversion because currentTask may now be the converted record, whose header
    // supplies the width.
    if (!state.ripWhilePrinting && state.currentTask && state.materialWidthDots > 0 &&
        PrintedWidthDots(*state.currentTask, printer) > state.materialWidthDots + 5 * printer.xPrintResolution)
        return end(PrnConvertOutcome::Refused, &kPrnWidthExceedsMedia);

    // Read once, so that the tests below agree even if the request arrives between them.
    const bool cancel = services.IsCancelRequested();
    if (cancel || state.ripWhilePrinting || !state.jobPath.empty() || queue.GetPendingCount() > 0) {
        if (!cancel && !state.ripWhilePrinting && !FileExists(state.jobPath) && queue.GetPendingCount() <= 0)
            return end(PrnConvertOutcome::Refused, &kPrnFileNotFound);
        if (cancel)
            return end(PrnConvertOutcome::Cancelled, nullptr);
        // The converter is not stopped on this way out: it may still be producing rows while the
        // engine prints.
        return PrnConvertOutcome::Proceed;
    }
    return end(PrnConvertOutcome::Refused, &kPrnNoPrintJob);
}
