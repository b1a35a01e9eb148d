#pragma once
// Drawings of the job set-up on the canvas: the label strip that runs along the colour strip and
// the step mark whose lines show the media feed step. (The mark print's turned text is
// CDrawCanvas::DrawRotatedText.)
#include "boardlink/records/CDrawCanvas.h"

// The label text in yellow, "Microsoft Sans Serif" 150 px (100 px for exactly "xxxxxxx"), drawn on a
// plain 600 x 110 canvas at (0, -30), stretched to (int)(w / 110 x 600 x b / a) x w and transposed,
// where w is the integer part of L + 3 rounded down to a multiple of 4: a w-pixel-wide strip whose
// text runs along the feed. a: x print resolution, b: y resolution, L: label width in dots. Sizes
// that come out 0 or less, or not at all (no x resolution), leave the canvas without a picture.
void DrawLabelText(CDrawCanvas& canvas, const CString& text, double a, double b, double L);

// On the canvas as it is: the rows 100 and n across the whole width, and 4-pixel edge marks at
// both sides of every row from 0 to n + 59 but those from 100 up to n. Colour index 0 black,
// 1 cyan, 2 magenta, 3 yellow, any other black; pixels are set one by one, nothing else changes.
void DrawStepMark(CDrawCanvas& canvas, int n, int colourIndex);
