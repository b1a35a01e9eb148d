#pragma once
// Starts of the vertical calibration print (1141, two bands) and the left / right test (1234,
// the canvas bitmap; the request skips the pending check).
#include <cstdint>

class CQuenlo;
class PatternPrinter;

void StartVerticalCalibrationPrint(CQuenlo& window, PatternPrinter& printer);
void StartVerticalTestPrint(CQuenlo& window, PatternPrinter& printer, uint32_t directionWord);
