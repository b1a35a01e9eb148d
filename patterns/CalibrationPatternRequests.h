#pragma once
// Enters the calibration pattern starts into the main dialog's request table.
class CQuenlo;
class MainDialogRequests;
class PatternPrinting;

// Also the drawings behind the window's nozzle check and step test series starts.
void RegisterCalibrationPatterns(CQuenlo& window, MainDialogRequests& requests, PatternPrinting& patterns);
