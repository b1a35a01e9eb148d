/*
 * Checks the threshold table from stored bytes to finished rows: decoding and its rejections, the
 * spread of the shipped table, loading from a folder or the built-in copy, and the row builders
 * against a per-pixel reference. The loaded table and its geometry are state shared by the whole
 * process, so a test must install the table it needs or free the old one first. Most expected
 * values come from SyntheticThreshold, which gives the threshold of a row and column without
 * consulting the loaded table.
 */
#include "printdata/ThresholdTable.h"

#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testutil::PixelAt;
using testutil::SyntheticThreshold;

class TempFolder {
public:
    TempFolder() {
        // The process id separates test programs running at the same time, and the counter
        // separates folders within one process.
        path_ = fs::temp_directory_path() / ("prn2_table_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string Folder() const { return path_.string() + "/"; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test loads it.
        std::ofstream(path_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Each plane gets a different transform of one base pattern. The first two fields shift column and
// row, the third swaps them, and the fourth mirrors the columns. Plane 0 keeps its default
// transform and must equal the base.
TEST(ThresholdTableFile, DecodeExpandsThePlaneTransforms) {
    threshold_file::PlaneTransform planes[threshold_file::kPlanes];
    planes[1] = {5, 7, 0, 0};
    planes[2] = {0, 0, 1, 0};
    planes[3] = {3, 0, 0, 1};
    const auto stored = testutil::EncodeTable(SyntheticThreshold, planes);
    std::vector<uint16_t> table(threshold_file::kTableValues);
    ASSERT_TRUE(threshold_file::Decode(stored.data(), stored.size(), table.data()));
    // Values lie plane by plane, then row by row, with 544 columns to a row.
    auto at = [&](int p, int r, int x) { return table[p * threshold_file::kPlaneValues + r * 544 + x]; };
    for (int r : {0, 1, 100, 543}) {
        // Column 543 makes the shifts wrap: plane 1 reads column (543 + 5) % 544 = 4. In plane 3
        // the shift comes before the mirror, so x = 543 gives 543 - 2 = 541.
        for (int x : {0, 2, 300, 543}) {
            EXPECT_EQ(at(0, r, x), SyntheticThreshold(r, x));
            EXPECT_EQ(at(1, r, x), SyntheticThreshold((r + 7) % 544, (x + 5) % 544));
            EXPECT_EQ(at(2, r, x), SyntheticThreshold(x, r));
            EXPECT_EQ(at(3, r, x), SyntheticThreshold(r, 543 - (x + 3) % 544));
        }
    }
}

TEST(ThresholdTableFile, RejectsDamagedBytes) {
    auto stored = testutil::EncodeTable(SyntheticThreshold);
    std::vector<uint16_t> table(threshold_file::kTableValues);
    struct Case {
        const char* what;
        size_t offset;
    };
    // One flipped bit in any of these places must be enough for Decode to refuse the bytes. Each
    // case starts from a fresh copy, so the damage does not add up.
    for (const Case& c : {Case{"magic", 0}, Case{"version", 4}, Case{"checksum", 16}, Case{"payload", 5000}}) {
        auto bad = stored;
        bad[c.offset] ^= 0x40;
        EXPECT_FALSE(threshold_file::Decode(bad.data(), bad.size(), table.data())) << c.what;
    }
    // A table one byte short is refused as well, and so is a null pointer with size 0.
    EXPECT_FALSE(threshold_file::Decode(stored.data(), stored.size() - 1, table.data()));
    EXPECT_FALSE(threshold_file::Decode(nullptr, 0, table.data()));
}

TEST(ThresholdTable, ShippedTableIsValidAndEvenlySpread) {
    ASSERT_TRUE(testutil::UseRepoTable(2, 136, 544));
    const uint16_t* table = GetThresholdTable();
    for (int p = 0; p < kThresholdPlanes; ++p) {
        std::vector<int> perValue(65536, 0);
        for (size_t i = 0; i < kThresholdPlaneValues; ++i) ++perValue[table[p * kThresholdPlaneValues + i]];
        // 295,936 pixels over 65,536 values: every value 4 or 5 times, so every range splits evenly.
        EXPECT_EQ(*std::min_element(perValue.begin(), perValue.end()), 4) << "plane " << p;
        EXPECT_EQ(*std::max_element(perValue.begin(), perValue.end()), 5) << "plane " << p;
    }
}

TEST(ThresholdTable, ShippedTableIsDispersed) {
    ASSERT_TRUE(testutil::UseRepoTable(2, 136, 544));
    // At every level the dots of a 16 x 16 tile stay close to the level's share (clumped or
    // ordered-by-region tables fail this), and at a tenth no two dots touch along a row or column.
    for (int level : {6554, 16384, 32768, 49152}) {
        // The level's share of 256 pixels: 16384 gives 64 dots, so a tile may hold 48 to 80.
        const double share = level / 65536.0 * 256;
        for (int ty = 0; ty < 544; ty += 16) {
            for (int tx = 0; tx < 544; tx += 16) {
                int dots = 0;
                for (int r = ty; r < ty + 16; ++r)
                    for (int x = tx; x < tx + 16; ++x) dots += ThresholdAt(8, r, x) < level;
                ASSERT_NEAR(dots, share, 16) << "level " << level << " tile " << tx << "," << ty;
            }
        }
    }
    // Looking only right and down counts each touching pair once. At row or column 543 the
    // neighbour index is 544, which wraps to 0, so the seam between repeated tables is checked
    // too.
    int touching = 0;
    for (int r = 0; r < 544; ++r)
        for (int x = 0; x < 544; ++x)
            if (ThresholdAt(12, r, x) < 6554)
                touching += (ThresholdAt(12, r, x + 1) < 6554) + (ThresholdAt(12, r + 1, x) < 6554);
    EXPECT_EQ(touching, 0);
}

TEST(ThresholdTable, LoadsUiDllFromTheFolderAndRecordsTheGeometry) {
    // A table that is already loaded would be kept and the folder not read, so the old one has to
    // go first.
    FreeThresholdTable();
    TempFolder folder;
    folder.Write("Ui.dll", testutil::EncodeTable(SyntheticThreshold));
    EXPECT_TRUE(LoadThresholdTable(2, 40, 150, folder.Folder()));
    EXPECT_TRUE(IsThresholdTableValid());
    EXPECT_EQ(ThresholdAt(0, 1, 2), SyntheticThreshold(1, 2));
    // Already loaded: only the geometry changes.
    EXPECT_TRUE(LoadThresholdTable(1, 12, 90, "/nonexistent/"));
    const ScreenGeometry g = GetScreenGeometry();
    EXPECT_EQ(g.bitsPerPixel, 1);
    EXPECT_EQ(g.bytesPerLine, 12u);
    EXPECT_EQ(g.widthPixels, 90u);
    EXPECT_EQ(ThresholdAt(0, 1, 2), SyntheticThreshold(1, 2));
    FreeThresholdTable();
    EXPECT_FALSE(IsThresholdTableLoaded());
    EXPECT_EQ(GetThresholdTable(), nullptr);
}

TEST(ThresholdTable, BuiltInTableWithoutAFile) {
    FreeThresholdTable();
    TempFolder folder;
    size_t size = 0;
    ASSERT_NE(BuiltInThresholdTableData(&size), nullptr) << "the table resource is not linked in";
    EXPECT_EQ(size, testutil::RepoTableBytes().size());
    EXPECT_TRUE(LoadThresholdTable(2, 136, 544, folder.Folder()));
    testutil::UseRepoTable(2, 136, 544);
    // Copied because the table is freed before the comparison, and GetThresholdTable then returns
    // null.
    std::vector<uint16_t> repo(GetThresholdTable(), GetThresholdTable() + 1000);
    FreeThresholdTable();
    ASSERT_TRUE(LoadThresholdTable(2, 136, 544, folder.Folder()));
    EXPECT_TRUE(std::equal(repo.begin(), repo.end(), GetThresholdTable()));
}

TEST(ThresholdTable, DamagedFileIsReportedAndLeavesAZeroTable) {
    FreeThresholdTable();
    TempFolder folder;
    auto stored = testutil::EncodeTable(SyntheticThreshold);
    // A single changed bit is enough to make the load fail.
    stored[200] ^= 1;
    folder.Write("Ui.dll", stored);
    EXPECT_FALSE(LoadThresholdTable(2, 40, 150, folder.Folder()));
    EXPECT_TRUE(IsThresholdTableLoaded());
    EXPECT_FALSE(IsThresholdTableValid());
    EXPECT_EQ(ThresholdAt(3, 100, 100), 0);
    // In the undamaged pattern this pixel holds 65535, the highest threshold, so reading 0 shows
    // that the damaged values were not kept.
    EXPECT_EQ(ThresholdAt(0, 97, 536), 0);
    // Later loads keep reporting it until the table is freed.
    EXPECT_FALSE(LoadThresholdTable(2, 40, 150, folder.Folder()));
    FreeThresholdTable();
    EXPECT_TRUE(testutil::UseTable(testutil::EncodeTable(SyntheticThreshold), 2, 40, 150));
}

// Reference for the row builders: pixel-by-pixel, bytes 0 .. written-1 computed, the rest untouched.
size_t WrittenBytes(uint32_t width, int bpp) {
    const uint32_t ppb = 8 / bpp;
    return (width + ppb - 1) / ppb;
}

TEST(ThresholdRows, MatchAPerPixelReferenceForManyWidths) {
    const auto stored = testutil::EncodeTable(SyntheticThreshold);
    for (int bpp : {1, 2}) {
        // The widths around 544 and 1088 end just before, on and just after the column where the
        // table repeats; others end inside a byte.
        for (uint32_t width : {1u, 3u, 5u, 100u, 543u, 544u, 545u, 547u, 1088u, 1090u, 2001u}) {
            const uint32_t bpl = testutil::Stride(width, bpp);
            ASSERT_TRUE(testutil::UseTable(stored, static_cast<uint8_t>(bpp), bpl, width));
            const size_t written = WrittenBytes(width, bpp);
            // Row 600 lies past the table and must read as row 56.
            for (int row : {0, 97, 600}) {
                // The 0xAA fill exposes bytes that a builder leaves alone, and the 4 extra bytes
                // catch writes past the stride. The wrap buffer starts at zero so that its pixels
                // outside the range can be checked as well.
                std::vector<uint8_t> below(bpl + 4, 0xAA), range(bpl + 4, 0xAA), wrap(bpl + 4, 0);
                ASSERT_EQ(ThresholdRowBelow(30000, row, 0, below.data()), below.data());
                ASSERT_EQ(ThresholdRowInRange(20000, 40000, row, 0, range.data()), range.data());
                // A low end above the high end selects both ends of the scale: 60000 to 65535 and
                // 0 to 5000.
                ThresholdRowInRange(60000, 5000, row, 0, wrap.data());
                // Goes on to the end of the last written byte, beyond the width: 5 pixels at 2
                // bits are checked as 8.
                for (size_t x = 0; x < written * (8 / bpp); ++x) {
                    const uint16_t t = SyntheticThreshold(row % 544, static_cast<int>(x % 544));
                    const unsigned full = (1u << bpp) - 1;
                    ASSERT_EQ(PixelAt(below.data(), static_cast<int>(x), bpp), t < 30000 ? full : 0u)
                        << "width " << width << " x " << x;
                    // Both ends belong to the range, while ThresholdRowBelow leaves out its level.
                    // Pixels outside the range are not compared here because this buffer did not
                    // start at zero.
                    if (t >= 20000 && t <= 40000) {
                        ASSERT_EQ(PixelAt(range.data(), static_cast<int>(x), bpp), full);
                    }
                    ASSERT_EQ(PixelAt(wrap.data(), static_cast<int>(x), bpp), (t >= 60000 || t <= 5000) ? full : 0u);
                }
                for (size_t b = written; b < bpl; ++b) {
                    ASSERT_EQ(below[b], 0) << "width " << width;  // cleared, not written
                    ASSERT_EQ(range[b], 0xAA) << "width " << width;  // untouched
                }
                EXPECT_EQ(below[bpl], 0xAA);  // nothing past the line
            }
        }
    }
}

TEST(ThresholdRows, LevelsAndRangesAtTheEnds) {
    const uint32_t width = 544;
    ASSERT_TRUE(testutil::UseTable(testutil::EncodeTable(SyntheticThreshold), 2, 136, width));
    std::vector<uint8_t> row(136);
    ThresholdRowBelow(0, 97, 0, row.data());
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; }));
    ThresholdRowBelow(65535, 97, 0, row.data());  // includes the pixel whose threshold is 65535
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0xFF; }));
    // One level lower, the pixel at column 536 with threshold 65535 must stay off.
    ThresholdRowBelow(65534, 97, 0, row.data());
    EXPECT_EQ(PixelAt(row.data(), 536, 2), 0u);

    // The row still holds dots from the previous call, and the check below expects zero everywhere
    // but column 536.
    std::fill(row.begin(), row.end(), 0);
    ThresholdRowInRange(65535, 65535, 97, 0, row.data());
    for (int x = 0; x < 544; ++x) EXPECT_EQ(PixelAt(row.data(), x, 2), x == 536 ? 3u : 0u) << x;
}

TEST(ThresholdRows, NullWithoutTableAndPlanesWrap) {
    FreeThresholdTable();
    uint8_t row[16] = {};
    EXPECT_EQ(ThresholdRowBelow(100, 0, 0, row), nullptr);
    EXPECT_EQ(ThresholdRowInRange(0, 100, 0, 0, row), nullptr);

    threshold_file::PlaneTransform planes[threshold_file::kPlanes];
    // The column shift makes plane 1 differ from an unshifted plane, so wrapping plane 17 to one
    // of those would show in the comparison.
    planes[1] = {11, 0, 0, 0};
    ASSERT_TRUE(testutil::UseTable(testutil::EncodeTable(SyntheticThreshold, planes), 2, 16, 64));
    uint8_t a[16], b[16];
    ThresholdRowBelow(30000, 5, 1, a);
    ThresholdRowBelow(30000, 5, 17, b);  // a plane past the table wraps like rows and columns
    EXPECT_EQ(0, std::memcmp(a, b, 16));
}

}  // namespace
