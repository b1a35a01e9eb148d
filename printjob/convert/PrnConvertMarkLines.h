#pragma once
// The mark print: the mark text drawn on the canvas, saved as "test.bmp" beside the program,
// converted to "test.bmp.prn" and loaded as channel lines for the engine's mark rows.
#include "boardlink/records/CDrawCanvas.h"
#include "printdata/PrnJobParams.h"

#include <string>

// The channel lines of a small PRN file: an 84-byte header (height at 12, bytes per line at 36)
// and H rows of four lines. Each call sizes its lines for its own file. Empty when the file cannot
// be read, its header is not a plain 84-byte one, or it holds fewer lines than its header says.
MarkRowList LoadPrnLines(const std::string& path);

// Draws the text (an empty text takes "mark.txt" beside the program), converts it at 360 x 600 dpi
// and returns its lines; empty when there is no mark text or a step fails.
MarkRowList GenerateMarkPrint(CDrawCanvas& canvas, const std::string& text);
