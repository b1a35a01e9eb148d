#pragma once
// Start of the line test: mode 3 the "2Pass" form, every other mode the one-pass form.
#include <cstdint>

class CQuenlo;
class PatternPrinter;

void StartLineTestPrint(CQuenlo& window, PatternPrinter& printer, int mode, uint32_t directionWord);
