/*
 * Implements a pixel picture on a QImage kept in 32-bit straight-alpha format. Drawing is clipped
 * to the picture and then stores colours through row pointers, so nothing is blended. A null
 * bitmap has width and height 0, which leaves the loops here without a row to visit.
 */
#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform::gfx {

Bitmap::Bitmap(int width, int height, Argb fill)
{
    if (width <= 0 || height <= 0)
        return;
    image_ = QImage(width, height, QImage::Format_ARGB32);
    if (!image_.isNull())
        image_.fill(fill);
}

Bitmap::Bitmap(const QImage& image)
{
    if (!image.isNull())
        image_ = image.convertToFormat(QImage::Format_ARGB32);
}

Argb Bitmap::GetPixel(int x, int y) const
{
    return Contains(x, y) ? Row(y)[x] : 0;
}

void Bitmap::SetPixel(int x, int y, Argb colour)
{
    if (Contains(x, y))
        Row(y)[x] = colour;
}

const Argb* Bitmap::Row(int y) const
{
    return reinterpret_cast<const Argb*>(image_.constScanLine(y));
}

Argb* Bitmap::Row(int y)
{
    // scanLine first detaches pixels shared with another QImage, so writes through this pointer do
    // not show up in copies. y is not checked here; callers must clip it.
    return reinterpret_cast<Argb*>(image_.scanLine(y));
}

void Bitmap::Fill(Argb colour)
{
    if (!IsNull())
        image_.fill(colour);
}

void Bitmap::FillRect(int x, int y, int width, int height, Argb colour)
{
    if (width <= 0 || height <= 0)
        return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The sum is taken in 64 bits so that a large x plus width cannot wrap. With x = -5 and width
    // 3, left is 0 and right is -2; the max below then makes the fill range empty.
    const int right = int(std::min<long long>((long long)x + width, Width()));
    const int bottom = int(std::min<long long>((long long)y + height, Height()));
    for (int row = top; row < bottom; ++row)
        std::fill(Row(row) + left, Row(row) + std::max(left, right), colour);
}

void Bitmap::DrawLine(int x0, int y0, int x1, int y1, Argb colour)
{
    if (IsNull())
        return;
    if (y0 == y1) { // the common case: horizontal pattern lines
        FillRect(std::min(x0, x1), y0, std::abs(x1 - x0) + 1, 1, colour);
        return;
    }
    // Bresenham over 64-bit steps, so far-off end points cannot overflow.
    long long x = x0, y = y0;
    const long long dx = std::llabs((long long)x1 - x0), dy = -std::llabs((long long)y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // err decides which axis steps next. From (0, 0) to (4, 2), dx = 4, dy = -2 and err starts at
    // 2, which draws (0,0), (1,1), (2,1), (3,2), (4,2).
    long long err = dx + dy;
    for (;;) {
        if (x >= 0 && y >= 0 && x < Width() && y < Height())
            Row(int(y))[x] = colour;
        if (x == x1 && y == y1)
            break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Bitmap::DrawImage(const Bitmap& source, int x, int y, int width, int height)
{
    if (source.IsNull() || IsNull() || width <= 0 || height <= 0)
        return;
    const int top = std::max(y, 0), bottom = int(std::min<long long>((long long)y + height, Height()));
    const int left = std::max(x, 0), right = int(std::min<long long>((long long)x + width, Width()));
    for (int row = top; row < bottom; ++row) {
        // Source positions count from the unclipped corner, so clipping does not shift the
        // picture. Two source rows stretched over six give 0, 0, 0, 1, 1, 1.
        const int sy = int((long long)(row - y) * source.Height() / height);
        const Argb* src = source.Row(sy);
        Argb* dst = Row(row);
        for (int col = left; col < right; ++col)
            dst[col] = src[(long long)(col - x) * source.Width() / width];
    }
}

Bitmap Bitmap::Transposed() const
{
    Bitmap out(Height(), Width());
    for (int y = 0; y < Height(); ++y) {
        const Argb* src = Row(y);
        for (int x = 0; x < Width(); ++x)
            out.Row(x)[y] = src[x];
    }
    return out;
}

void Bitmap::MirrorLeftRight()
{
    for (int y = 0; y < Height(); ++y)
        std::reverse(Row(y), Row(y) + Width());
}

} // namespace platform::gfx
