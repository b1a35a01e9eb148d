/*
 * Adds printed amounts to the decoded board and settings records, and turns the progress of a job
 * into its running history record and the texts for the operator. UpdatePrintProgress first
 * refreshes the record, stores it from time to time, then sends speed, times, counts and length to
 * the sink. The fraction done is kept between calls, so ResetForJob has to run before a new job's
 * first update.
 */
#include "printjob/records/PrintStatistics.h"

#include <cmath>
#include <cstdio>

#include "boardlink/records/InkDayCounter.h"
#include "codec/Decode.h"
#include "history/HistoryPaths.h"
#include "history/PrintHistoryAdministration.h"
#include "history/PrintHistoryRecord.h"
#include "printjob/records/JobEndRecord.h"
#include "printjob/records/PrintJobServices.h"

namespace {

// Reads the field, adds and writes it back without taking a lock. A null message or a zero amount
// changes nothing.
void AddTo(Decode& codec, _Message* msg, const char* key, double amount)
{
    if (msg == nullptr || amount == 0)
        return;
    codec.setValue(msg, key, codec.getParmentValue(msg, key) + amount);
}

std::string Format(const char* format, double a, double b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

void AddPrintArea(Decode& codec, _Message* boardInfo, double amount) { AddTo(codec, boardInfo, "m_print_area", amount); }

void AddPrintLength(Decode& codec, _Message* boardInfo, _Message* settings, double amount)
{
    if (amount == 0)
        return;
    AddTo(codec, boardInfo, "m_print_length", amount);
    // Counts down only while the value is above zero, so a 0 stays 0.
    if (settings != nullptr && codec.getParmentValue(settings, "m_Remaining_paper_length") > 0)
        AddTo(codec, settings, "m_Remaining_paper_length", -amount);
}

void AddPrintTime(Decode& codec, _Message* boardInfo, double amount) { AddTo(codec, boardInfo, "m_print_time", amount); }

std::string FormatClockText(double seconds)
{
    // A first pass reported as pass 0 or a zero clock must not turn into an undefined conversion.
    const int total = std::isfinite(seconds) && seconds > 0 && seconds < 2147483647.0 ? int(seconds) : 0;
    char text[32];
    // Fractions of a second are cut off: 3725.9 gives 01:02:05. Hours may pass two digits, 360000
    // giving 100:00:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
    return text;
}

PrintProgress::PrintProgress(PrintJobServices& window, TextSink sink) : window_(window), sink_(std::move(sink)) {}

void PrintProgress::ResetForJob()
{
    fraction_ = 0;
    areaSpeed_ = 0;
}

void PrintProgress::UpdatePrintProgress(int32_t done, int32_t total, double elapsed, const PrintProgressView& view)
{
    // A call that arrives while another runs returns at once instead of waiting; a later call
    // brings the newer figures. Release clears the flag on every return below.
    if (busy_.exchange(true))
        return;
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = false; }
    } release{busy_};
    if (view.printedArea == 0)
        return;

    PrintHistoryRecord& record = window_.GetPrintHistoryRecord();
    const InkDayCounter& counter = window_.GetInkDayCounter();
    const double big = double(counter.GetBigDropsSinceBaseline());
    const double middle = double(counter.GetMiddleDropsSinceBaseline());
    const double small = double(counter.GetSmallDropsSinceBaseline());
    const double copies = view.statistics.copies_y * view.statistics.copies_x;
    record.hours = view.jobClockSeconds / 3600;
    record.area = view.printedArea;
    record.bigDrops = big;
    record.middleDrops = middle;
    record.smallDrops = small;
    // fraction_ still holds the value of the previous call here, or 0 after ResetForJob.
    record.copiesDone = copies * fraction_.load();
    record.inkMl = InkMillilitres(big, middle, small, window_.GetBigCountPerLitre());

    const double fraction = total != 0 ? double(done) / double(total) : 0.0;
    fraction_ = fraction;
    const double lengthMm = view.statistics.print_length * fraction;

    // Every 0.3 m the running record is written over its place in the file, so a job that ends
    // without its job-end record still leaves one.
    const int t = int(double(record.length) * 10);
    // t is the previous length in tenths of a metre, u the new one. Going from 0.62 m to 710 mm
    // gives 6 and 7: they differ and 6 divides by 3, so the record is written. record.length must
    // therefore be updated only after this test.
    const int u = int(lengthMm / 100);
    if (t != u && t > 0 && t % 3 == 0) {
        const PrintHistoryRecord copy = record;
        window_.GetPrintHistory().AddRecord(copy, false, kPrintHistoryFileName);
    }
    record.length = lengthMm / 1000;

    // Area per hour: 5 m² in 100 s gives 180, and with a pass width of 1.5 m that is 120 m per
    // hour.
    const double speed = view.printedArea / elapsed * 3600;
    areaSpeed_ = speed;
    sink_("print_speed", Format(view.english ? "%.02fm²(%.02fm)/h" : "%.02fm²(%.02fm)/小时", speed,
                                speed / view.passWidthM));

    if (view.haveSelection && view.selectionIsCurrent) {
        sink_("print_time", FormatClockText(elapsed));
        // Assumes the pace so far: 25 of 100 done in 50 s leaves 150 s. With done at 0 the result
        // is not finite, and FormatClockText shows 00:00:00.
        const double remaining = elapsed / double(done) * double(total - done);
        if (!view.ripWhilePrinting) {
            if (!view.selectionHasFile) {
                sink_("print_count", "0/1");
            } else {
                sink_("print_count", Format("%.02f/%.02f", copies * fraction, copies));
            }
        }
        sink_("print_length", Format(view.english ? "%.02f/%.02fm" : "%.02f/%.02f米", lengthMm / 1000,
                                     view.statistics.print_length / 1000));
        sink_("remaine_time", FormatClockText(remaining));
        window_.GetInkDayCounter().Save();
    }
}
