#pragma once
// Start routines of the horizontal calibration pattern: "Print" prints without the stored
// horizontal offsets, "Test" with them. They run inside the pattern gate.
class CQuenlo;
class PatternPrinter;

// direction: 1 right-to-left, 0 left-to-right.
void StartHorizontalPrint(CQuenlo& window, PatternPrinter& printer, int direction);
void StartHorizontalTestPrint(CQuenlo& window, PatternPrinter& printer, int direction);
