/*
 * Pads text so that columns line up when wide characters take two places: width 10 with two wide
 * characters pads to length 8.
 */
#include "common/DisplayWidth.h"

int CountWideChars(const CString& text) {
    int n = 0;
    for (char16_t c : text)
        if (c > 255) ++n;
    return n;
}

void PadWithDollar(CString& text, int width) {
    const long target = long(width) - CountWideChars(text);
    while (long(text.size()) < target) text += u'$';
}
