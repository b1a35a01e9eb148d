/*
 * Turns a print file into small JPEG previews, one composite and one per ink, and a file of drop
 * counts per raster line. MakeJobPreview guards MakePreview, which reads the header, picks a step
 * for each axis, has RenderPreviewImages sample the raster into blue-first pixel buffers, shrinks
 * these with ToRgb32 and saves them. WriteInkDropFile then walks the raster again through the same
 * open file. It seeks to the raster start itself, so it does not depend on where rendering
 * stopped.
 */
#include "printdata/JobPreview.h"

#include "printdata/DropCountTable.h"
#include "printdata/PrnHeader.h"

#include "common/DataCipher.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/os/Paths.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include <unistd.h>

namespace {

// Deleter that closes the file on every way out of a function, including when an allocation
// failure unwinds the stack.
struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

// Weights of pixel values 3, 2, 1 by point type.
constexpr int kWeights[11][3] = {{3, 2, 1}, {3, 3, 2}, {3, 3, 3}, {2, 2, 2}, {1, 1, 1}, {3, 0, 0},
                                 {0, 2, 0}, {0, 0, 1}, {3, 2, 0}, {3, 1, 1}, {3, 2, 2}};

bool IsLegacyTag(uint32_t tag) { return tag == kPrnMagicFyft || tag == kPrnMagic5555 || tag == 0; }

bool Seek(std::FILE* f, uint64_t at) { return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0; }

// "print_cache.txt" beside the program, read as the parameter store reads it (printdata sits below
// the board link and cannot call it): one digit 1..8 gives n x 10^9 bytes, anything else 6.5e9.
uint64_t PrintCacheSize()
{
    std::ifstream in(platform::ExeDir() + "print_cache.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The length test is strict: a digit followed by a newline, or a missing file, which reads as
    // empty text, gives 6.5e9.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '8')
        return uint64_t(text[0] - '0') * 1000000000ull;
    return 6500000000ull;
}

uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// The rendered image (RGB888 storage holding blue, green, red) to a w x h RGB32 image, each output
// pixel the mean of the source pixels it covers. Done here rather than with Qt's scaling and format
// conversion: those fan out over Qt's own thread pool, and a preview built on a background thread
// while a job prints must not take every core.
QImage ToRgb32(const QImage& bgr, int w, int h)
{
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const int sw = bgr.width(), sh = bgr.height();
    // Source column edges, one more than w, so output x covers x0[x] up to but not including x0[x
    // + 1]: 5 columns to 2 pixels gives 0, 2, 5, and the pixels average 2 and 3 columns.
    std::vector<int> x0(size_t(w) + 1);
    for (int x = 0; x <= w; ++x)
        x0[size_t(x)] = static_cast<int>(int64_t{x} * sw / w);
    std::vector<uint32_t> sums(size_t(sw) * 3);
    for (int y = 0; y < h; ++y) {
        const int ya = static_cast<int>(int64_t{y} * sh / h);
        // At least one source row is taken; otherwise n would be 0 and the division below would
        // fail when h exceeds the source height.
        const int yb = std::max(ya + 1, static_cast<int>(int64_t{y + 1} * sh / h));
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = ya; sy < yb; ++sy) {
            const uint8_t* src = bgr.constScanLine(sy);
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += src[i];
        }
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int xa = x0[size_t(x)];
            const int xb = std::max(xa + 1, x0[size_t(x) + 1]);
            uint64_t b = 0, g = 0, r = 0;
            for (int sx = xa; sx < xb; ++sx) {
                b += sums[size_t(sx) * 3];
                g += sums[size_t(sx) * 3 + 1];
                r += sums[size_t(sx) * 3 + 2];
            }
            // Adding n / 2 rounds to nearest: a sum of 1000 over 6 pixels gives 167.
            const uint64_t n = uint64_t(xb - xa) * uint64_t(yb - ya);
            dst[x] = 0xFF000000u | uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 |
                     uint32_t((b + n / 2) / n);
        }
    }
    return out;
}

} // namespace

double ByteCoverage(uint8_t byte, int pointType)
{
    if (pointType < 0 || pointType > 10)
        return 0.0;
    // Four 2-bit pixels are read from the high bits down and weighted, with 12 as the full sum.
    // Byte 0x1B holds 0, 1, 2, 3, which gives 6 / 12 for point type 0 and 3 / 12 for type 5.
    int sum = 0;
    for (int p = 0; p < 4; ++p) {
        const int v = (byte >> (6 - 2 * p)) & 3;
        if (v)
            sum += kWeights[pointType][3 - v];
    }
    return sum / 12.0;
}

std::string PreviewFolder() { return platform::ExeDir() + "preview/"; }

std::string PreviewImagePath(const std::string& folder, const std::string& jobName, int image)
{
    return folder + jobName + std::to_string(image) + ".jpg";
}

std::string InkDropFilePath(const std::string& folder, const std::string& jobName)
{
    const size_t n = jobName.size();
    if (n >= 4 && (jobName.compare(n - 4, 4, ".prn") == 0 || jobName.compare(n - 4, 4, ".prt") == 0))
        return folder + jobName.substr(0, n - 4) + ".bin";
    return folder + jobName + ".jpg";
}

// Fills nine buffers, so pixels needs nine entries of outHeight * rowPitch bytes. A file that ends
// early still returns 1 and leaves the remaining rows as the caller filled them.
int RenderPreviewImages(std::FILE* file, uint8_t* const* pixels, size_t rowPitch, const PreviewRender& r)
{
    if (!pixels)
        return 0;
    const size_t lineBytes = size_t(r.channels) * r.bytesPerLine;
    const int samples = std::max(1, r.linesPerSample);
    std::vector<uint8_t> lines(lineBytes * size_t(samples));
    // A bitsPerPixel above 8 would make this 0 and divide by zero below; MakePreview rejects such
    // headers before the call.
    const int perByte = 8 / std::max(1, r.bitsPerPixel);
    const bool legacy = IsLegacyTag(r.headerTag);
    int slotChannel[8];
    // Slots 0 to 3 are yellow, magenta, cyan and black, as the put calls below show. A legacy file
    // without a colour order has its four channels reversed, so slot 0 reads channel 3. Non-legacy
    // files map slot to channel directly and ignore colourOrder.
    for (int t = 0; t < 8; ++t) {
        if (!r.colourOrder.empty() && legacy)
            slotChannel[t] = t < int(r.colourOrder.size()) ? r.colourOrder[size_t(t)] : 8;
        else if (t < 4 && r.channels == 4 && legacy)
            slotChannel[t] = 3 - t;
        else
            slotChannel[t] = t;
    }
    for (int k = 0; k < r.outHeight; ++k) {
        const uint64_t line = static_cast<uint64_t>(k * r.yStep);
        if (!Seek(file, r.dataOffset + line * lineBytes)
            || std::fread(lines.data(), 1, lines.size(), file) != lines.size())
            break;
        for (int m = 0; m < r.outWidth; ++m) {
            const uint64_t x = static_cast<uint64_t>(m * r.xStep);
            // The whole byte stands for the output pixel: at 2 bits and xStep 8, m = 3 is raster
            // pixel 24, in byte 6.
            const size_t byte = size_t(x / uint64_t(perByte));
            double c[8];
            for (int t = 0; t < 8; ++t) {
                const int ch = slotChannel[t];
                c[t] = 0;
                if (ch < 0 || ch >= r.channels || byte >= r.bytesPerLine)
                    continue;
                double sum = 0;
                for (int s = 0; s < samples; ++s)
                    sum += ByteCoverage(lines[size_t(s) * lineBytes + size_t(ch) * r.bytesPerLine + byte], r.pointType);
                c[t] = sum / samples;
            }
            auto put = [&](int image, double b, double g, double rd) {
                uint8_t* p = pixels[image] + size_t(k) * rowPitch + size_t(m) * 3;
                p[0] = Channel(b);
                p[1] = Channel(g);
                p[2] = Channel(rd);
            };
            // Black darkens each colour by multiplication: half yellow with half black leaves 255
            // * 0.5 * 0.5, stored as 63, in blue.
            put(0, 255 * (1 - c[0]) * (1 - c[3]), 255 * (1 - c[1]) * (1 - c[3]), 255 * (1 - c[2]) * (1 - c[3]));
            put(1, 255 * (1 - c[0]), 255, 255);
            put(2, 255, 255 * (1 - c[1]), 255);
            put(3, 255, 255, 255 * (1 - c[2]));
            put(4, 255 * (1 - c[3]), 255 * (1 - c[3]), 255 * (1 - c[3]));
            for (int t = 4; t < 8; ++t) {
                // The further inks are shown in grey and squared, so half coverage gives 63, not
                // 127. A slot without a channel stays white.
                const double v = slotChannel[t] < r.channels ? 255 * (1 - c[t]) * (1 - c[t]) : 255;
                put(1 + t, v, v, v);
            }
        }
    }
    return 1;
}

bool WriteInkDropFile(std::FILE* file, uint64_t dataOffset, uint32_t bytesPerLine, uint32_t channels,
                      uint32_t height, const std::string& outputPath, uint64_t cacheBytes)
{
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(outputPath.c_str(), "wb"));
    if (!out)
        return false;
    std::vector<DropCountEntry> table(kDropCountEntries);
    BuildDropCountTable(table.data());
    const uint64_t lineBytes = uint64_t(bytesPerLine) * channels;
    const bool counting = lineBytes && lineBytes * height <= cacheBytes && Seek(file, dataOffset);
    std::vector<uint8_t> line(counting ? size_t(lineBytes) : 0);
    uint64_t sums[3] = {};
    uint64_t written = 0;
    bool ok = true;
    // Records are written as they are made, so a tall raster needs no memory of its height.
    while (counting && ok && written < height && std::fread(line.data(), 1, line.size(), file) == line.size()) {
        uint8_t record[kInkDropRecordBytes] = {};
        // sums is not cleared between lines, so the call starts from the values the previous line
        // left. Each sum is then stored lowest byte first, 24 bytes for the three.
        AccumulateLineDrops(line.data(), line.size(), sums, table.data());
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < 8; ++b)
                record[k * 8 + b] = static_cast<uint8_t>(sums[k] >> (8 * b));
        ok = std::fwrite(record, 1, sizeof record, out.get()) == sizeof record;
        ++written;
    }
    // The reader takes only a file of one record per header line, so the lines not counted (a file
    // still being written, a raster above the cache size) get zero records. They are added by
    // extending the file, which stores no bytes for them: a damaged height cannot fill the disk.
    if (ok && written < height)
        ok = std::fflush(out.get()) == 0
             && ftruncate(fileno(out.get()), static_cast<off_t>(uint64_t(height) * kInkDropRecordBytes)) == 0;
    // Closed by hand because the last buffered bytes may fail to be written only here, which the
    // deleter would not report.
    return std::fclose(out.release()) == 0 && ok;
}

namespace {

// Returns -1 when the file cannot be opened, the header values are unusable or an image cannot be
// allocated. A file that is too short or has an unknown tag returns 0, like a finished preview, so
// 0 does not prove that images were written.
int32_t MakePreview(const std::string& prnPath, const std::string& jobName, int32_t baseResolution,
                    int32_t pointType, const std::vector<int>& colourOrder)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(prnPath.c_str(), "rb"));
    if (!file)
        return -1;
    uint8_t header[kPrnHeaderSize] = {};
    if (std::fread(header, 1, 16, file.get()) != 16)
        return 0;
    DecryptPrnHeaderIfNeeded(header);
    const uint32_t tag = PrnLoadLe32(header);
    size_t headerBytes = 0;
    if (tag == kPrnMagicVKDR || tag == kPrnMagicDUZI)
        headerBytes = kPrnHeaderSize;
    else if (IsLegacyTag(tag))
        headerBytes = kPrnLegacyHeaderSize;
    else
        return 0;
    // The first 16 bytes, read to learn the tag, were decrypted in place, so the header is read
    // again from the start and decrypted as a whole.
    std::fill(std::begin(header), std::end(header), 0);
    if (!Seek(file.get(), 0) || std::fread(header, 1, headerBytes, file.get()) != headerBytes)
        return 0;
    DecryptPrnHeaderIfNeeded(header);

    uint32_t width, height, channels, bpp, xDpi, yDpi, bpl;
    if (headerBytes == kPrnHeaderSize) {
        width = PrnLoadLe32(header + 8);
        height = PrnLoadLe32(header + 12);
        channels = PrnLoadLe32(header + 16);
        bpp = PrnLoadLe32(header + 20);
        xDpi = PrnLoadLe32(header + 24);
        yDpi = PrnLoadLe32(header + 28);
        bpl = PrnLoadLe32(header + 36);
    } else {
        xDpi = PrnLoadLe32(header + 4);
        yDpi = PrnLoadLe32(header + 8);
        bpl = PrnLoadLe32(header + 12);
        height = PrnLoadLe32(header + 16);
        width = PrnLoadLe32(header + 20);
        channels = PrnLoadLe32(header + 28);
        bpp = PrnLoadLe32(header + 32);
    }
    // Values that would divide by zero or read without bound give no preview.
    if (!xDpi || !yDpi || !bpp || bpp > 8 || channels > 64)
        return -1;

    // Doubles f until the longer side falls below 2000: 10000 x 6000 goes through 5000 and 2500 to
    // 1250, with f = 8. A raster narrower than 2000 keeps f = 1 however tall it is.
    double f = 1;
    if (width >= 2000)
        while (std::max(width, height) / f >= 2000)
            f *= 2;
    // The dpi ratio keeps the printed proportions: f = 8 at 600 x 1200 dpi gives steps 4 and 8. A
    // step under 1 would repeat pixels, so f = 1 at the same dpi turns 0.5 and 1 into 1 and 2.
    double xStep = f * xDpi / yDpi, yStep = f;
    if (xStep < 1) {
        yStep = f / xStep;
        xStep = 1;
        if (yStep < 1) {
            xStep /= yStep;
            yStep = 1;
        }
    }
    // A damaged header's size can exceed an int even after the scaling: clamp before converting.
    const auto toInt = [](double v) { return v >= double(INT_MAX) ? INT_MAX : static_cast<int>(v); };
    const int outWidth = toInt(width / xStep);
    int outHeight = toInt(height / yStep);
    if (outHeight < 1) {
        outHeight = 1;
        yStep = height;
    }
    if (outWidth == 0 || outHeight == 0)
        return -1;
    // Limits the height to 100 times the width: width 10 with 50000 lines becomes 1000 rows with
    // step 50. The comparison uses 64 bits because 100 * outWidth may exceed an int; inside the
    // branch it fits, being below outHeight.
    if (int64_t{outHeight} > 100 * int64_t{outWidth}) {
        outHeight = 100 * outWidth;
        yStep = double(height / uint32_t(100 * outWidth));
    }

    std::vector<QImage> images;
    std::vector<uint8_t*> pixels;
    for (int i = 0; i < kPreviewImages; ++i) {
        images.emplace_back(outWidth, outHeight, QImage::Format_RGB888);
        if (images.back().isNull())
            return -1;
        // White stands for blank paper, which the rows past the end of a short file keep.
        images.back().fill(Qt::white);
        pixels.push_back(images.back().bits());
    }
    // Rendered blue-first into RGB888 storage: byte for byte the blue, green, red of RGB32's pixels.
    PreviewRender r;
    r.outWidth = outWidth;
    r.outHeight = outHeight;
    r.channels = static_cast<int>(channels);
    r.bitsPerPixel = static_cast<int>(bpp);
    r.xStep = xStep;
    r.yStep = yStep;
    r.bytesPerLine = bpl;
    r.dataOffset = headerBytes;
    r.headerTag = tag;
    // 1200 dpi on a base of 600 averages 2 lines per row; a base of 0 or one above yDpi gives 1.
    r.linesPerSample = std::max<int>(1, baseResolution > 0 ? static_cast<int>(yDpi / uint32_t(baseResolution)) : 1);
    r.pointType = pointType;
    r.colourOrder = colourOrder;
    RenderPreviewImages(file.get(), pixels.data(), size_t(images[0].bytesPerLine()), r);

    const std::string folder = PreviewFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int i = 0; i < kPreviewImages; ++i) {
        const QImage& rendered = images[size_t(i)];
        int w = rendered.width(), h = rendered.height();
        if (w > kPreviewMaxSide) {
            h = static_cast<int>(int64_t{h} * kPreviewMaxSide / w);
            w = kPreviewMaxSide;
        } else if (h > kPreviewMaxSide) {
            w = static_cast<int>(int64_t{w} * kPreviewMaxSide / h);
            h = kPreviewMaxSide;
        }
        // A long thin picture could round to 0 on its short side, and Qt makes a null image of
        // that size.
        w = std::max(w, 1);
        h = std::max(h, 1);
        const QImage image = ToRgb32(rendered, w, h);
        if (image.isNull())
            return -1;
        platform::gfx::SaveImageFile(platform::gfx::Bitmap(image), PreviewImagePath(folder, jobName, i),
                                     platform::gfx::ImageEncoder::Jpeg);
    }
    WriteInkDropFile(file.get(), headerBytes, bpl, channels, height, InkDropFilePath(folder, jobName),
                     PrintCacheSize());
    return 0;
}

} // namespace

// Only bad_alloc is turned into -1; other exceptions pass to the caller.
int32_t MakeJobPreview(const std::string& prnPath, const std::string& jobName, int32_t baseResolution,
                       int32_t pointType, const std::vector<int>& colourOrder)
{
    try {
        return MakePreview(prnPath, jobName, baseResolution, pointType, colourOrder);
    } catch (const std::bad_alloc&) {
        // A header whose sizes cannot be served gives no preview rather than ending the program.
        return -1;
    }
}
