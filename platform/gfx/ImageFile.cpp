/*
 * Loads and saves pictures by choosing between the BMP code and Qt. Loading goes by content,
 * trying the BMP reader first, while saving goes by the encoder given.
 */
#include "platform/gfx/ImageFile.h"

#include "platform/gfx/BmpFile.h"

#include <QImage>
#include <QImageReader>

#include <cctype>

namespace platform::gfx {

std::optional<ImageEncoder> FindImageEncoder(std::string_view mimeType)
{
    std::string lower(mimeType);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "image/bmp")
        return ImageEncoder::Bmp;
    if (lower == "image/png")
        return ImageEncoder::Png;
    if (lower == "image/jpeg")
        return ImageEncoder::Jpeg;
    return std::nullopt;
}

std::optional<Bitmap> LoadImageFile(const std::string& path)
{
    // A BMP that our reader refuses, such as one with 8 bits per pixel, still gets a chance with
    // Qt below.
    if (auto bmp = LoadBmp(path))
        return bmp;
    QImage image;
    if (!image.load(QString::fromStdString(path)))
        return std::nullopt;
    return Bitmap(image);
}

bool SaveImageFile(const Bitmap& bitmap, const std::string& path, ImageEncoder encoder, int quality)
{
    if (bitmap.IsNull())
        return false;
    switch (encoder) {
    case ImageEncoder::Bmp:
        return SaveBmp(bitmap, path);
    case ImageEncoder::Png:
        return bitmap.Image().save(QString::fromStdString(path), "PNG");
    case ImageEncoder::Jpeg:
        // JPEG has no alpha channel, so the alpha byte is dropped here and a reloaded picture is
        // opaque.
        return bitmap.Image().convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(path), "JPEG", quality);
    }
    return false;
}

} // namespace platform::gfx
