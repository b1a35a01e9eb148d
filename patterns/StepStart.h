#pragma once
// Starts of the step patterns: rough, exact, and the exact series fed as a band list 1000 times.
// The rough and exact starts do nothing while a job prints.
class CQuenlo;
class PatternPrinter;

void StartStepRoughPrint(CQuenlo& window, PatternPrinter& printer);
void StartStepExactPrint(CQuenlo& window, PatternPrinter& printer);
void StartStepTestPrint(CQuenlo& window, PatternPrinter& printer);
