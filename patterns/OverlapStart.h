#pragma once
// Starts of the overlap pattern: right-to-left (direction 1), left-to-right (0), and the printer
// test print, which draws the same pattern and feeds half a band.
#include <cstdint>

class CQuenlo;
class PatternPrinter;

void StartOverlapPrint(CQuenlo& window, PatternPrinter& printer, uint32_t directionWord);
// The printer test print (1189): the same pattern right to left, fed half a band after its pass.
void StartPrinterTestPrint(CQuenlo& window, PatternPrinter& printer);
