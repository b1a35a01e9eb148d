#pragma once
// An off-screen 32-bit ARGB picture (straight alpha). Every write here is exact: the colour given
// is stored as it is, never blended with what was there, because printed pictures carry the drop
// size in the alpha byte. Coordinates outside the picture are clipped silently.
#include "platform/gfx/Argb.h"

#include <QImage>

namespace platform::gfx {

class Bitmap {
public:
    Bitmap() = default; // a null bitmap (0 x 0)
    // A width x height picture filled with the colour; sizes of 0 or less give a null bitmap.
    Bitmap(int width, int height, Argb fill = 0);
    // Adopts a QImage, converted to straight-alpha ARGB32.
    explicit Bitmap(const QImage& image);

    bool IsNull() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

    // 0 outside the picture.
    Argb GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Argb colour);
    // Row y as Width() consecutive pixels (the stride is exactly 4 x Width() bytes).
    const Argb* Row(int y) const;
    Argb* Row(int y);

    void Fill(Argb colour);
    void FillRect(int x, int y, int width, int height, Argb colour);
    // A 1-pixel line without anti-aliasing; both end pixels are drawn.
    void DrawLine(int x0, int y0, int x1, int y1, Argb colour);
    // Copies the whole source stretched over the rectangle (nearest pixel, colours unchanged).
    void DrawImage(const Bitmap& source, int x, int y, int width, int height);

    // Pixel (x, y) becomes pixel (y, x) of the result.
    Bitmap Transposed() const;
    // Swaps pixel x and pixel Width() - 1 - x of every row.
    void MirrorLeftRight();

    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }

private:
    QImage image_;
};

} // namespace platform::gfx
