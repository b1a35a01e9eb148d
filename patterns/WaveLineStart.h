#pragma once
// Starts of the wave line (1149) and horizontal position (1180) prints: the grouped form when the
// printer has several head groups.
class CQuenlo;
class PatternPrinter;

void StartWaveLinePrint(CQuenlo& window, PatternPrinter& printer);
void StartHorizontalPositionPrint(CQuenlo& window, PatternPrinter& printer);
