#pragma once
// The job-end print history record: the running record of the job completed from the job's
// statistics and the day counter, then written over the job's record in "PrintHistory".
#include "boardlink/records/JobRecords.h"
#include "history/InkVolume.h"

class PrintJobServices;

// False when the store refused (a calibration job) or the write failed.
bool FinishPrintHistoryRecord(PrintJobServices& window, const TaskStatistics& statistics);
