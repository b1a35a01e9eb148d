#pragma once
// The main window's off-screen drawing surface: one 32-bit ARGB bitmap on which calibration and
// test patterns, job labels and mark texts are drawn before they become print rows. Horizontal
// sizes and positions of most drawings are given at 720 dpi and divided by the scale divisor.
//
// The canvas lives here, below every subsystem that draws on it (job label and mark print here,
// print job labels, main window, patterns); pattern drawers use the public bitmap and the drawing
// layer of platform/gfx. It has no lock: one thread draws at a time.
#include "platform/os/WideString.h"
#include "platform/gfx/Argb.h"
#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDrawCanvas {
public:
    CDrawCanvas();

    // Sets the divisor; 0 becomes 1.
    void SetScale(int divisor);
    // 720 / dpi rounded to the nearest integer (1 for 0 dpi).
    static int ScaleForResolution(int dpi);

    // Replaces the bitmap by a white one of width / divisor by height pixels; unless plain, stamps
    // the caption (or, when it is empty, the current time) in black at (75, 75).
    // The largest canvas (in bitmap pixels, after the scale): 3.5 m at 720 dpi, 1 GB of pixels.
    static constexpr int64_t kMaxCanvasWidth = 100000;
    static constexpr int64_t kMaxCanvasPixels = int64_t(1) << 28;
    void CreateBitmap(int width, int height, bool plain);
    // Replaces the bitmap by a new stamped one (CreateBitmap, not plain) with the old picture
    // stretched over (0, 0, width, height).
    void Resize(int width, int height);
    void SetCaption(std::string text);
    // One line of label text, drawn at 300 dpi on a 9000 x 120 strip and scaled to the resolutions.
    void RenderLabelText(CString text, int xResolution, int yResolution);
    // The 21 reference marks (values -10 .. 10) of the bidirectional calibration, with labels.
    void DrawOffsetScale(int startX, platform::gfx::Argb colour, bool labels, int top);
    // Their counterpart for the other direction: each mark shifted right by its value.
    void DrawShiftedScale(int startX, platform::gfx::Argb colour, int top);
    // Draws the text centred on the bitmap and turned by 90 degrees, black, 60 pixels.
    void DrawRotatedText(const CString& text);
    // Saves the bitmap as a 32-bit BMP file beside the program, then lets go of it.
    void SaveAsBmp(const std::string& fileName);
    // Replaces a width x height bitmap by its transpose: pixel (x, y) moves to (y, x).
    void Transpose(int width, int height);
    // Index of the first of the four colour names of a head in the colour-name list.
    int GetColorNameIndex(int head, int selector) const;

    int m_scale;               // scale divisor
    int m_overlapCount;        // overlap calibration steps
    int m_dotCode;             // calibration dot-size code: the alpha of single mark pixels
    int m_headCount;           // pattern head count
    std::unique_ptr<platform::gfx::Bitmap> m_bitmap;
    std::vector<CString> m_colorNames; // four channel names per head
    int m_is8C1G;
    CString m_caption;
    int m_firstHead;           // first working head, added to printed head numbers
};
