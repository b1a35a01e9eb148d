#pragma once
// Phases 5 to 7 of the print job over the main window: the job-run services, the band senders'
// services and the pass command, all answered from what CQuenlo owns.
#include <cstdint>
#include <memory>

class CQuenlo;
class Cwinpcap;
class JobRunServices;
struct PRINTCMDINFO;

std::unique_ptr<JobRunServices> MakeQuenloJobRun(CQuenlo& window);

// The spray after a resume (automatic clean and spray on): code logging at send time, text
// logging at fetch time.
void RunResumeSpray(JobRunServices& run, CQuenlo& window, bool codeLogging);

// The print path's pass command to one board (the supervision's pass-command seam).
int32_t SendQuenloPassCommand(CQuenlo& window, Cwinpcap* board, const PRINTCMDINFO& command, int32_t step);
