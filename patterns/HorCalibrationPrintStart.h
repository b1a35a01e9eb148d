#pragma once
// Starts of the horizontal calibration print: several head groups or one.
class CQuenlo;
class PatternPrinter;

void StartHorCalibrationPrint(CQuenlo& window, PatternPrinter& printer);
// Nothing at all for an odd head count.
void StartHorCalibrationPrintOneGroup(CQuenlo& window, PatternPrinter& printer);
