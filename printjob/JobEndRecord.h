#pragma once
// The job-end print history record: the running record of the job completed from the job's
// statistics and the day counter, then written over the job's record in "PrintHistory".
#include "boardlink/records/JobRecords.h"

class PrintJobServices;

// Ink in mL from drop counts; k is "m_big_count_per_L" of board 0's "板卡信息".
double InkMillilitres(double big, double middle, double small, double k);

// False when the store refused (a calibration job) or the write failed.
bool FinishPrintHistoryRecord(PrintJobServices& window, const TaskStatistics& statistics);
