#pragma once
// Enters the group calibration, vertical, tilt and head-joint, wave line and horizontal position
// and voltage test starts into the main dialog's request table.
class CQuenlo;
class MainDialogRequests;
class PatternPrinting;

// Also makes the gate count this family's workers as in use while they run.
void RegisterCalibrationPatterns2(CQuenlo& window, MainDialogRequests& requests, PatternPrinting& patterns);
// Ends and joins those workers; called before the pattern printing goes.
void StopCalibrationPatterns2(PatternPrinting& patterns);
