#pragma once
// Start of the group calibration print (right-to-left 1181, left-to-right 1182): the band set,
// the pass table from the band positions, the band worker and the pattern thread in band-list mode.
#include <cstdint>

class CQuenlo;
class PatternPrinter;
class GroupCalibrationWorker;

// Only wParam 2 has a sender; other values start nothing.
void StartHorizontalGroupPrint(CQuenlo& window, PatternPrinter& printer, GroupCalibrationWorker& worker,
                               bool rightToLeft, uintptr_t wParam);
