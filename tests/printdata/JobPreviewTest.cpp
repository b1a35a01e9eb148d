#include "printdata/JobPreview.h"
#include "printdata/PrnHeader.h"

#include "platform/gfx/ImageFile.h"
#include "platform/os/Paths.h"

#include "SyntheticPrn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint64_t Le64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Qt is not built with ThreadSanitizer, so its own reference counting reads as races there; the
// tests that draw pictures run in the other builds only.
#if defined(__SANITIZE_THREAD__)
#define SKIP_QT_UNDER_TSAN() GTEST_SKIP() << "Qt is not instrumented for ThreadSanitizer"
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SKIP_QT_UNDER_TSAN() GTEST_SKIP() << "Qt is not instrumented for ThreadSanitizer"
#endif
#endif
#ifndef SKIP_QT_UNDER_TSAN
#define SKIP_QT_UNDER_TSAN() (void)0
#endif

// The program folder is a temporary one, so previews land in <tmp>/preview/.
struct PreviewFixture : ::testing::Test {
    PreviewFixture() { platform::SetExeDirOverride(dir.File("")); }
    ~PreviewFixture() override { platform::SetExeDirOverride(""); }
    std::string Write(const synthprn::JobShape& s, const std::string& name)
    {
        const std::string p = dir.File(name);
        EXPECT_TRUE(synthprn::WriteFile(p, synthprn::File(s)));
        return p;
    }
    TempDir dir;
};

}  // namespace

TEST(JobPreviewNames, ImagesAndInkDropFile)
{
    EXPECT_EQ("/p/a.prn0.jpg", PreviewImagePath("/p/", "a.prn", 0));
    EXPECT_EQ("/p/a.prn8.jpg", PreviewImagePath("/p/", "a.prn", 8));
    EXPECT_EQ("/p/a.bin", InkDropFilePath("/p/", "a.prn"));
    EXPECT_EQ("/p/b.bin", InkDropFilePath("/p/", "b.prt"));
    // Only the job name's own ending counts, not "prt" elsewhere in the path.
    EXPECT_EQ("/prt/a.bin", InkDropFilePath("/prt/", "a.prn"));
    EXPECT_EQ("/p/report.prn.x.jpg", InkDropFilePath("/p/", "report.prn.x"));
}

TEST(JobPreviewCoverage, PointTypeWeights)
{
    EXPECT_DOUBLE_EQ(1.0, ByteCoverage(0xFF, 0));             // four big drops
    EXPECT_DOUBLE_EQ((3 + 2 + 1) / 12.0, ByteCoverage(0xE4, 0));  // 3, 2, 1, 0
    EXPECT_DOUBLE_EQ(3 / 12.0, ByteCoverage(0xE4, 5));       // big drops only
    EXPECT_DOUBLE_EQ(1 / 12.0, ByteCoverage(0xE4, 7));       // small drops only
    EXPECT_DOUBLE_EQ(0.0, ByteCoverage(0xFF, 11));
}

TEST_F(PreviewFixture, NineJpegFilesWithTheExpectedSizes)
{
    SKIP_QT_UNDER_TSAN();
    struct Case {
        uint32_t width, height, xDpi, yDpi;
        int outWidth, outHeight;
    };
    const Case cases[] = {
        {1500, 300, 720, 600, 1250, 300},  // f 1, x step 1.2
        {9000, 64, 600, 600, 1125, 8},     // f 8
        {100, 20000, 600, 600, 20, 2000},  // height cut to 100 x width (10000), then fit into 2000
    };
    int n = 0;
    for (const Case& c : cases) {
        synthprn::JobShape s;
        s.width = c.width;
        s.height = c.height;
        s.xDpi = c.xDpi;
        s.yDpi = c.yDpi;
        const std::string name = "job" + std::to_string(n++) + ".prn";
        ASSERT_EQ(0, MakeJobPreview(Write(s, name), name, 600, 0, {}));
        for (int i = 0; i < kPreviewImages; ++i) {
            const auto image = platform::gfx::LoadImageFile(PreviewImagePath(PreviewFolder(), name, i));
            ASSERT_TRUE(image) << name << " " << i;
            EXPECT_EQ(c.outWidth, image->Width()) << name << " " << i;
            EXPECT_EQ(c.outHeight, image->Height()) << name << " " << i;
        }
        EXPECT_EQ(size_t{c.height} * 32, ReadAll(InkDropFilePath(PreviewFolder(), name)).size());
    }
}

TEST_F(PreviewFixture, FullBlackGivesABlackCompositeAndKImage)
{
    SKIP_QT_UNDER_TSAN();
    synthprn::JobShape s;
    s.width = 64;
    s.height = 16;
    std::vector<uint8_t> bytes = synthprn::HeaderBytes(s);
    const uint32_t bpl = synthprn::BytesPerLine(s);
    for (uint32_t r = 0; r < s.height; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            bytes.insert(bytes.end(), bpl, c == 3 ? 0xFF : 0x00);
    const std::string p = dir.File("k.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    ASSERT_EQ(0, MakeJobPreview(p, "k.prn", 600, 0, {}));
    for (int i : {0, 4}) {
        const auto image = platform::gfx::LoadImageFile(PreviewImagePath(PreviewFolder(), "k.prn", i));
        ASSERT_TRUE(image);
        EXPECT_LT(platform::gfx::RgbOf(image->GetPixel(32, 8)) & 0xFF, 16u) << i;
    }
    const auto yellow = platform::gfx::LoadImageFile(PreviewImagePath(PreviewFolder(), "k.prn", 1));
    ASSERT_TRUE(yellow);
    EXPECT_GT(platform::gfx::RgbOf(yellow->GetPixel(32, 8)) & 0xFF, 240u);
}

// A preview taller than the largest side is scaled down: each part keeps its own colour, red and blue
// in their places.
TEST_F(PreviewFixture, AScaledPreviewKeepsEachPartsColour)
{
    SKIP_QT_UNDER_TSAN();
    synthprn::JobShape s;
    s.width = 100;
    s.height = 20000;  // 100 x 10000 rendered, 20 x 2000 saved
    std::vector<uint8_t> bytes = synthprn::HeaderBytes(s);
    const uint32_t bpl = synthprn::BytesPerLine(s);
    for (uint32_t r = 0; r < s.height; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            bytes.insert(bytes.end(), bpl, (r < s.height / 2 ? c == 0 : c == 3) ? 0xFF : 0x00);
    const std::string p = dir.File("ck.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    ASSERT_EQ(0, MakeJobPreview(p, "ck.prn", 600, 0, {}));
    const auto image = platform::gfx::LoadImageFile(PreviewImagePath(PreviewFolder(), "ck.prn", 0));
    ASSERT_TRUE(image);
    ASSERT_EQ(20, image->Width());
    ASSERT_EQ(2000, image->Height());
    const uint32_t first = platform::gfx::RgbOf(image->GetPixel(10, 500));  // channel 0 draws yellow
    EXPECT_GT(first >> 16 & 0xFF, 240u);
    EXPECT_GT(first >> 8 & 0xFF, 240u);
    EXPECT_LT(first & 0xFF, 16u);
    const uint32_t black = platform::gfx::RgbOf(image->GetPixel(10, 1500));
    for (int shift : {0, 8, 16})
        EXPECT_LT(black >> shift & 0xFF, 16u) << shift;
}

TEST_F(PreviewFixture, RunningBigDropCounts)
{
    synthprn::JobShape s;
    s.width = 16;
    s.height = 2;
    std::vector<uint8_t> bytes = synthprn::HeaderBytes(s);
    const uint32_t bpl = synthprn::BytesPerLine(s);  // 4 bytes, 16 pixels
    const uint8_t lines[2][4] = {{0xFC, 0x00, 0x00, 0x00}, {0xFF, 0xC0, 0x00, 0x00}};  // 3 and 5 big drops
    for (const auto& line : lines) {
        bytes.insert(bytes.end(), line, line + 4);
        bytes.insert(bytes.end(), size_t{bpl} * 3, 0);  // M, C, K empty
    }
    bytes.back() = 0x01;  // one small drop in K of line 1
    const std::string p = dir.File("d.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_TRUE(f);
    const std::string out = dir.File("d.bin"), skipped = dir.File("big.bin");
    EXPECT_TRUE(WriteInkDropFile(f, kPrnHeaderSize, bpl, 4, 2, out, 6500000000ull));
    // A raster above the print cache size is not counted: the records stay zero.
    EXPECT_TRUE(WriteInkDropFile(f, kPrnHeaderSize, bpl, 4, 2, skipped, 31));
    std::fclose(f);
    const std::vector<uint8_t> rec = ReadAll(out);
    ASSERT_EQ(64u, rec.size());
    EXPECT_EQ(3u, Le64(&rec[0]));
    EXPECT_EQ(0u, Le64(&rec[16]));
    EXPECT_EQ(8u, Le64(&rec[32]));
    EXPECT_EQ(1u, Le64(&rec[48]));
    EXPECT_EQ(0u, Le64(&rec[56]));
    EXPECT_EQ(std::vector<uint8_t>(64, 0), ReadAll(skipped));
}

TEST_F(PreviewFixture, RefusalsWriteNothing)
{
    EXPECT_EQ(-1, MakeJobPreview(dir.File("missing.prn"), "missing.prn", 600, 0, {}));
    const std::string p = dir.File("text.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, std::vector<uint8_t>(200, 'x')));
    EXPECT_EQ(0, MakeJobPreview(p, "text.prn", 600, 0, {}));
    EXPECT_FALSE(std::filesystem::exists(PreviewImagePath(PreviewFolder(), "text.prn", 0)));
    EXPECT_FALSE(std::filesystem::exists(InkDropFilePath(PreviewFolder(), "text.prn")));
}

// A four-channel legacy file stores K first: its first channel line shows in the K picture.
TEST(JobPreviewRender, LegacyFourChannelSlots)
{
    TempDir dir;
    synthprn::JobShape s;
    s.width = 16;
    s.height = 1;
    s.legacy = true;
    std::vector<uint8_t> bytes = synthprn::HeaderBytes(s);
    const uint8_t data[16] = {0xFF, 0xFF, 0xFF, 0xFF};  // channel line 0 full, others empty
    bytes.insert(bytes.end(), data, data + 16);
    const std::string p = dir.File("l.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<std::vector<uint8_t>> images(kPreviewImages, std::vector<uint8_t>(16 * 3, 0));
    std::vector<uint8_t*> ptrs;
    for (auto& i : images)
        ptrs.push_back(i.data());
    PreviewRender r;
    r.outWidth = 16;
    r.outHeight = 1;
    r.channels = 4;
    r.bytesPerLine = 4;
    r.dataOffset = kPrnLegacyHeaderSize;
    r.headerTag = kPrnMagicFyft;
    EXPECT_EQ(1, RenderPreviewImages(f, ptrs.data(), 48, r));
    std::fclose(f);
    EXPECT_EQ(0, images[4][0]);      // K image black
    EXPECT_EQ(255, images[1][0]);    // Y image white
    EXPECT_EQ(255, images[5][0]);    // channel 4 absent: white
    EXPECT_EQ(0, RenderPreviewImages(nullptr, nullptr, 0, r));
}

// A damaged header claiming billions of lines: no crash, no huge allocation, and an ink-drop file
// of one record per header line that takes no disk space for the missing lines.
TEST_F(PreviewFixture, HugeHeightInADamagedHeader)
{
    SKIP_QT_UNDER_TSAN();
    synthprn::JobShape s;
    s.width = 64;
    s.height = 4;
    std::vector<uint8_t> bytes = synthprn::File(s);
    PrnStoreLe32(&bytes[12], 0xFFFFFFF0u);
    const std::string p = dir.File("huge.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    ASSERT_EQ(0, MakeJobPreview(p, "huge.prn", 600, 0, {}));
    const std::string bin = InkDropFilePath(PreviewFolder(), "huge.prn");
    EXPECT_EQ(uint64_t{0xFFFFFFF0u} * 32, std::filesystem::file_size(bin));
    struct stat st {};
    ASSERT_EQ(0, ::stat(bin.c_str(), &st));
    EXPECT_LT(uint64_t(st.st_blocks) * 512, uint64_t{1} << 20);
}

// A job whose PRN file is still being written: the ink-drop file has one record per header line,
// the running counts for the lines there and zero records for the rest, as its reader expects.
TEST_F(PreviewFixture, HalfWrittenJobGivesOneRecordPerHeaderLine)
{
    SKIP_QT_UNDER_TSAN();
    synthprn::JobShape s;
    s.width = 64;
    s.height = 10;
    const uint32_t bpl = synthprn::BytesPerLine(s);
    std::vector<uint8_t> bytes = synthprn::File(s);
    bytes.resize(kPrnHeaderSize + size_t{4} * 4 * bpl + 2 * bpl + 5);  // four lines, then mid-line
    const std::string p = dir.File("half.prn");
    ASSERT_TRUE(synthprn::WriteFile(p, bytes));
    ASSERT_EQ(0, MakeJobPreview(p, "half.prn", 600, 0, {}));
    const std::vector<uint8_t> rec = ReadAll(InkDropFilePath(PreviewFolder(), "half.prn"));
    ASSERT_EQ(size_t{s.height} * 32, rec.size());
    uint64_t sums[3] = {};
    for (uint32_t line = 0; line < s.height; ++line) {
        if (line < 4)
            for (uint32_t c = 0; c < 4; ++c)
                for (uint32_t x = 0; x < s.width; ++x)
                    if (const unsigned v = synthprn::Pixel(s, line, c, x))
                        ++sums[3 - v];
        const uint8_t* r = &rec[size_t{line} * 32];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(line < 4 ? sums[k] : 0u, Le64(r + 8 * k)) << "line " << line << " count " << k;
        EXPECT_EQ(0u, Le64(r + 24)) << line;
    }
    EXPECT_GT(sums[0], 0u);
}
