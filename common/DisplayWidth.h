#pragma once
// Column widths of mixed Latin and Chinese text: a character above 255 takes two columns.

#include "platform/os/WideString.h"

// Number of characters whose code is above 255.
int CountWideChars(const CString& text);
// Appends '$' until the length reaches width minus the wide characters of the original text.
void PadWithDollar(CString& text, int width);
