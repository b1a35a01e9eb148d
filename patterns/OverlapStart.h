#pragma once
// Starts of the overlap pattern: right-to-left (direction 1), left-to-right (0), and the printer
// test print, which draws the same pattern.
#include <cstdint>

class CQuenlo;
class PatternPrinter;

void StartOverlapPrint(CQuenlo& window, PatternPrinter& printer, uint32_t directionWord);
