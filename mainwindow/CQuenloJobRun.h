#pragma once
// Phases 5 to 7 of the print job over the main window: the job-run services, the band senders'
// services and the pass command, all answered from what CQuenlo owns.
#include <cstdint>
#include <memory>

class CQuenlo;
class Cwinpcap;
class JobRunServices;
struct PRINTCMDINFO;
struct PrnImage;
struct PrnLabel;

std::unique_ptr<JobRunServices> MakeQuenloJobRun(CQuenlo& window);

// The print path's pass command to one board (the supervision's pass-command seam).
int32_t SendQuenloPassCommand(CQuenlo& window, Cwinpcap* board, const PRINTCMDINFO& command, int32_t step);

// The engine's view of a picture the window holds.
void ViewOfPrnImage(const PrnImage& image, PrnLabel& label);

// The step label for a pass of `rows` nozzle rows, `width` dots wide (0: the step calibration
// width), drawn on the window's canvas and taken into `image`; null when it cannot be drawn.
const PrnLabel* MakeStepLabel(CQuenlo& window, PrnImage& image, PrnLabel& label, int rows, int width);

// The X and the Y motor profiles of a job set-up (the Y one with speed 0), over `run` as
// MakeQuenloJobRun made it.
void SendJobMotorProfiles(JobRunServices& run);
