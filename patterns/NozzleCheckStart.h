#pragma once
// Starts of the nozzle check (the window's PrintNozzleCheck, through the pattern gate) and of the
// nozzle discard test.
class CQuenlo;
class PatternPrinter;

void PrintNozzleCheckPattern(CQuenlo& window, PatternPrinter& printer);
void StartNozzleDiscardTestPrint(CQuenlo& window, PatternPrinter& printer);
