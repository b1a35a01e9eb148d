#pragma once
// The picture of the mark print: the mark text, turned by 90 degrees and mirrored, on a 150 x 800
// canvas saved as "test.bmp" beside the program. The main window's mark print then converts that
// file into print lines.
#include "boardlink/records/CDrawCanvas.h"

#include <string>

// An empty text takes "mark.txt" beside the program. False, with nothing drawn or saved, when
// there is no mark text. The canvas scale is set to 1 first, so the picture never depends on the
// divisor an earlier drawing left behind.
bool DrawMarkPicture(CDrawCanvas& canvas, std::string text);
