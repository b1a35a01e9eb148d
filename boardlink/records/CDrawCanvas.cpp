/*
 * Owns one bitmap at a time and draws scales, labels and texts on it. CreateBitmap drops the old
 * bitmap before it tries to make a new one, so a refused size leaves none, and the drawing methods
 * then return at once. Horizontal positions of the scales are divided by m_scale, vertical ones
 * are not, so the divisor has to be set before the bitmap is created and kept while it is drawn
 * on.
 */
#include "boardlink/records/CDrawCanvas.h"

#include "common/LogFile.h"
#include "common/Paths.h"
#include "common/TextConvert.h"
#include "platform/gfx/BmpFile.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/Text.h"

#include <utility>

using platform::gfx::Argb;
using platform::gfx::Bitmap;
using platform::gfx::Font;

namespace {
constexpr const char* kCanvasFont = "Microsoft Sans Serif";
}

CDrawCanvas::CDrawCanvas()
    : m_scale(2), m_overlapCount(30), m_dotCode(238), m_headCount(2), m_is8C1G(0), m_firstHead(0)
{
}

void CDrawCanvas::SetScale(int divisor)
{
    m_scale = divisor == 0 ? 1 : divisor;
}

int CDrawCanvas::ScaleForResolution(int dpi)
{
    if (dpi == 0)
        return 1; // no resolution yet: draw at full width rather than divide by zero
    // 300 dpi gives 2.4 + 0.5, cut to 2. Above 1440 dpi the result is 0, which SetScale stores as
    // 1.
    return int(720.0f / float(dpi) + 0.5f);
}

void CDrawCanvas::CreateBitmap(int width, int height, bool plain)
{
    m_bitmap.reset();
    // Sizes come from board settings: past the largest pattern a machine prints, no canvas is made
    // (drawing then does nothing and the start refuses) instead of gigabytes on the UI thread.
    const int64_t columns = int64_t(width) / m_scale;
    // The 64-bit product cannot overflow here. At the full 100000 columns, 2684 rows still fit the
    // pixel limit and 2685 do not.
    if (columns <= 0 || height <= 0 || columns > kMaxCanvasWidth || columns * height > kMaxCanvasPixels)
        return;
    auto bitmap = std::make_unique<Bitmap>(width / m_scale, height, platform::gfx::kWhite);
    if (bitmap->IsNull())
        return;
    if (!plain) {
        const CString stamp = m_caption.empty() ? GetTimestampTextW() : m_caption;
        platform::gfx::DrawText(*bitmap, WideToAnsi(stamp), Font{kCanvasFont, 100 / m_scale}, 75, 75,
                                platform::gfx::kBlack);
    }
    m_bitmap = std::move(bitmap);
}

void CDrawCanvas::Resize(int width, int height)
{
    // The old picture is moved out first because CreateBitmap resets m_bitmap. If the new size is
    // refused, the old picture is gone too.
    std::unique_ptr<Bitmap> old = std::move(m_bitmap);
    CreateBitmap(width, height, false);
    if (old && m_bitmap)
        m_bitmap->DrawImage(*old, 0, 0, width, height);
}

void CDrawCanvas::SetCaption(std::string text)
{
    m_caption = AnsiToWide(text);
}

void CDrawCanvas::RenderLabelText(CString text, int xResolution, int yResolution)
{
    SetScale(1);
    CreateBitmap(9000, 120, true);
    if (m_bitmap)
        platform::gfx::DrawText(*m_bitmap, WideToAnsi(text), Font{kCanvasFont, 90 / m_scale}, 0, 0,
                                platform::gfx::kYellow);
    // 360 x 1200 dpi turns the strip into 10800 x 480 pixels. A resolution of 0 gives a zero size
    // and so no bitmap. The divisor stays 1 after this call.
    Resize(int(int64_t(xResolution) * 9000 / 300), int(int64_t(yResolution) * 120 / 300));
}

void CDrawCanvas::DrawOffsetScale(int startX, Argb colour, bool labels, int top)
{
    if (!m_bitmap)
        return;
    const int s = m_scale;
    // The alpha carries the drop size into ApplyPixelToPlanes: the initial code 238 is 0xEE, which
    // prints as value 2.
    const Argb mark = platform::gfx::WithAlpha(colour, uint8_t(m_dotCode));
    const Font font{kCanvasFont, 100 / s};
    for (int i = 0; i <= 20; ++i) {
        const int v = i - 10;
        const int base = startX + 300 * i;
        for (int y = 0; y < 600; y += 2) {
            // With divisor 2 and startX 0, value 0 (i = 10) has base 3000: its pixel lands in
            // column 1574 and its line runs from 1545 to 1520. Only every second row is drawn.
            m_bitmap->SetPixel((base + 149) / s, top + y, mark);
            m_bitmap->DrawLine((base + 90) / s, top + y, (base + 40) / s, top + y, colour);
        }
        if (labels)
            platform::gfx::DrawText(*m_bitmap, std::to_string(v), font, (base + 75) / s, top + 600, colour);
    }
}

void CDrawCanvas::DrawShiftedScale(int startX, Argb colour, int top)
{
    if (!m_bitmap)
        return;
    const double s = m_scale;
    const Argb mark = platform::gfx::WithAlpha(colour, uint8_t(m_dotCode));
    for (int i = 0; i <= 20; ++i) {
        const int v = i - 10;
        const int base = startX + 300 * i;
        for (int y = 40; y < 600; y += 2) {
            // The shift v is added after the division, so it counts bitmap pixels at any divisor.
            // With divisor 2 and startX 0, v = 3 has base 3900 and lands in column 2027 instead of
            // 2024.
            m_bitmap->SetPixel(int(v + (base + 149) / s), top + y, mark);
            m_bitmap->DrawLine(int(v + (base + 209) / s), top + y, int(v + (base + 259) / s), top + y, colour);
        }
    }
}

void CDrawCanvas::DrawRotatedText(const CString& text)
{
    if (!m_bitmap)
        return;
    const Font font{kCanvasFont, 60};
    const std::string utf8 = WideToAnsi(text);
    const platform::gfx::TextSize box = platform::gfx::MeasureText(utf8, font);
    // The start point lies half the text height right of the centre and half the text length above
    // it, because the turned text swaps its two extents.
    const double x = unsigned(m_bitmap->Width()) / 2u + box.height / 2.0;
    const double y = unsigned(m_bitmap->Height()) / 2u - box.width / 2.0;
    platform::gfx::DrawTextRotated(*m_bitmap, utf8, font, x, y, 90.0, platform::gfx::kBlack);
}

void CDrawCanvas::SaveAsBmp(const std::string& fileName)
{
    if (!m_bitmap)
        return;
    const auto encoder = platform::gfx::FindImageEncoder("image/bmp");
    if (!encoder)
        return;
    platform::gfx::SaveImageFile(*m_bitmap, GetExeDir() + fileName, *encoder);
    m_bitmap.reset();
}

void CDrawCanvas::Transpose(int width, int height)
{
    std::unique_ptr<Bitmap> old = std::move(m_bitmap);
    CreateBitmap(height, width, true);
    // CreateBitmap divides the new width by m_scale, so the new bitmap is exactly height pixels
    // wide when the divisor is 1.
    if (!old || !m_bitmap)
        return;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            m_bitmap->SetPixel(y, x, old->GetPixel(x, y));
}

int CDrawCanvas::GetColorNameIndex(int head, int selector) const
{
    const int n = int(m_colorNames.size());
    // Both branches guard the remainder against a zero divisor and wrap large heads. With 16
    // names, head 1 and selector 1 give 12 here; with 8 names, head 3 gives 4 below.
    if (m_is8C1G)
        return n == 0 ? 0 : (selector * 4 + head * 8) % n;
    return n / 4 == 0 ? 0 : (head % (n / 4)) * 4;
}
