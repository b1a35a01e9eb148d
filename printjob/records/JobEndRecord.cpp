/*
 * Completes the job's running history record with the final length, area, copies, drop counts and
 * ink volume, then hands a copy to the history store, whose result is returned.
 */
#include "printjob/records/JobEndRecord.h"

#include "boardlink/records/InkDayCounter.h"
#include "history/HistoryPaths.h"
#include "history/PrintHistoryAdministration.h"
#include "history/PrintHistoryRecord.h"
#include "printjob/records/PrintJobServices.h"

bool FinishPrintHistoryRecord(PrintJobServices& window, const TaskStatistics& statistics)
{
    PrintHistoryRecord& record = window.GetPrintHistoryRecord();
    // Millimetres to metres: 12000 becomes 12.
    record.length = statistics.print_length / 1000;
    record.area = statistics.area;
    // The full product, 3 by 2 giving 6, whereas UpdatePrintProgress scales it by the progress.
    record.copiesDone = statistics.copies_y * statistics.copies_x;
    const InkDayCounter& counter = window.GetInkDayCounter();
    const double big = double(counter.GetBigDropsSinceBaseline());
    const double middle = double(counter.GetMiddleDropsSinceBaseline());
    const double small = double(counter.GetSmallDropsSinceBaseline());
    record.bigDrops = big;
    record.middleDrops = middle;
    record.smallDrops = small;
    record.inkMl = InkMillilitres(big, middle, small, window.GetBigCountPerLitre());
    const PrintHistoryRecord copy = record;
    return window.GetPrintHistory().AddRecord(copy, false, kPrintHistoryFileName);
}
