/*
 * Checks the voltage test file and head set-up, then lays the file's records out as raw rows and
 * draws a canvas with head labels to go with them. BuildVoltageTestPattern picks between the
 * three-group layout, which holds a single group column, and the general one with all groups side
 * by side. It does not check its input: the two problem functions have to return empty first,
 * because the copy loops and fixed-size arrays rely on those limits.
 */
#include "patterns/VoltageTestPattern.h"

#include <array>
#include <cstring>

#include "common/LangText.h"
#include "patterns/PatternText.h"
#include "platform/gfx/Text.h"

namespace {

constexpr int kBH = 800;
constexpr int kHeadRecords = 4 * kBH;
constexpr int kMaxGroups = 4;
constexpr int kMaxHeadIndex = 127;

// The remainder keeps the sign in C++, so a position moved back below zero needs the second step:
// -40 becomes 25560.
int64_t Wrap(int64_t position) { return ((position % kVoltageRecords) + kVoltageRecords) % kVoltageRecords; }

// Indexed by absolute head number, which is why VoltageShapeProblem limits the last head to 127.
// Without stacking all entries are 0 and the blocks follow each other without a step back.
std::array<int, kMaxHeadIndex + 1> OverlapTable(const VoltageTestShape& s)
{
    std::array<int, kMaxHeadIndex + 1> ov{};
    for (int i = s.firstHead; i < s.firstHead + s.heads; ++i)
        ov[size_t(i)] = s.stacked && s.overlapT ? int(s.overlapT(i - 1)) : 0;
    return ov;
}

int OverlapSum(const VoltageTestShape& s)
{
    int sum = 0;
    // Each addition cuts off the fraction, and a missing overlapT counts as 0. Unlike the table,
    // the sum does not depend on stacked.
    for (int i = s.firstHead; i < s.firstHead + s.heads; ++i) sum = int(sum + (s.overlapT ? s.overlapT(i - 1) : 0.0));
    return sum;
}

// Copies a head block's 3200 records to byte `at` of its rows; the next head of the group starts
// again as many printed rows earlier as the block's overlap entry.
void CopyHeadBlock(const std::vector<uint8_t>& file, std::vector<uint8_t>& rows, size_t lineBytes, int f, size_t at,
                   int64_t& position)
{
    for (int r = 0; r < kHeadRecords; ++r) {
        const size_t from = size_t(Wrap(position)) * kVoltageRecordBytes;
        // The source wraps at the end of the image but the target does not, so f must be below the
        // head count. With two groups a row is 4224 bytes, and the second group writes at byte
        // 2112 of each.
        std::memcpy(&rows[(size_t(kHeadRecords) * size_t(f) + size_t(r)) * lineBytes + at], &file[from],
                    kVoltageRecordBytes);
        ++position;
    }
}

std::string HeadText(int number)
{
    return PickLangString("喷头" + std::to_string(number), "Printer" + std::to_string(number));
}

} // namespace

std::string VoltageFileName(const std::string& vsdName, bool adjust)
{
    const bool first = vsdName == "VSD1" || vsdName == (adjust ? "VSD4" : "VSD5");
    return first ? "voltage1.bin" : "voltage2.bin";
}

std::string VoltageFileProblem(size_t fileBytes)
{
    const size_t whole = size_t(kVoltageRecords) * kVoltageRecordBytes;
    // Needs at least 25600 x 2112 = 54067200 bytes. Further whole records are accepted but not
    // read, as positions wrap at 25600.
    if (fileBytes < whole) return "shorter than " + std::to_string(kVoltageRecords) + " records";
    if (fileBytes % kVoltageRecordBytes != 0) return "not a whole number of records";
    return {};
}

std::string VoltageShapeProblem(const VoltageTestShape& s, int testIndex)
{
    if (s.heads < 1 || s.groups < 1 || s.headsPerGroup < 1) return "no head";
    // The loader's position array has one entry per group, up to this limit.
    if (s.groups > kMaxGroups) return "more than 4 head groups";
    if (s.firstHead < 0 || s.firstHead + s.heads - 1 > kMaxHeadIndex) return "head index above 127";
    if (s.groups == 3) {
        if (testIndex < 0 || testIndex > 2) return "test index " + std::to_string(testIndex);
        // The test's last block must exist: with three heads per group and test 0 it is 3 x 2 + 2
        // = 8, so nine heads are needed.
        if (3 * (s.headsPerGroup - 1) + (2 - testIndex) >= s.heads) return "head block beyond the working heads";
    } else if (s.groups * s.headsPerGroup > s.heads) {
        return "head block beyond the working heads";
    }
    return {};
}

std::vector<uint8_t> LoadVoltageTestRows(const std::vector<uint8_t>& file, const VoltageTestShape& s)
{
    const size_t L = size_t(s.groups) * kVoltageRecordBytes;
    // Zero-filled, so head blocks that no group reaches stay blank.
    std::vector<uint8_t> rows(size_t(s.heads) * kHeadRecords * L, 0);
    const auto ov = OverlapTable(s);
    std::array<int64_t, kMaxGroups> position{};
    for (int q = 0; q < s.groups; ++q) {
        for (int k = 0; k < s.headsPerGroup; ++k) {
            const int f = s.groups * k + q;
            CopyHeadBlock(file, rows, L, f, size_t(q) * kVoltageRecordBytes, position[size_t(q)]);
            // Four records make one printed row, so an overlap of 10 moves back 40 records and the
            // next block starts at 3160 instead of 3200. The table is read from the far end: of 8
            // heads, block 0 takes entry 7.
            position[size_t(q)] -= 4 * ov[size_t(s.heads - 1 - f)];
        }
    }
    return rows;
}

std::vector<uint8_t> LoadVoltageTestRowsThreeGroups(const std::vector<uint8_t>& file, const VoltageTestShape& s,
                                                    int testIndex)
{
    const size_t L = kVoltageRecordBytes;
    std::vector<uint8_t> rows(size_t(s.heads) * kHeadRecords * L, 0);
    const auto ov = OverlapTable(s);
    // Test 0 fills blocks 2, 5, 8 and so on, test 2 fills 0, 3, 6; the other blocks stay zero.
    const int q = 2 - testIndex;
    int64_t position = 0;
    for (int k = 0; k < s.headsPerGroup; ++k) {
        const int f = 3 * k + q;
        CopyHeadBlock(file, rows, L, f, 0, position);
        position -= 4 * ov[size_t(s.heads - 1 - f)];
    }
    return rows;
}

void DrawVoltageHeadLabels(CDrawCanvas& canvas, int heads, int bandHeight, int groups)
{
    if (!canvas.m_bitmap) return;
    for (int n = 0; n < heads; ++n)
        DrawPatternText(*canvas.m_bitmap, {HeadText(n + 1), 150, (n % groups) * kVoltageWidth + kVoltageWidth / 2,
                                           bandHeight * n + bandHeight / 2, 0, platform::gfx::kBlack});
}

void DrawVoltageHeadLabelsThreeGroups(CDrawCanvas& canvas, int heads, int bandHeight, int first, int step)
{
    // A step below 1 would keep the loop from ending.
    if (!canvas.m_bitmap || step < 1) return;
    for (int n = first; n < heads; n += step) {
        const std::string text = HeadText(n + 1);
        const platform::gfx::TextSize box = platform::gfx::MeasureText(text, {kPatternFont, 150});
        DrawPatternText(*canvas.m_bitmap, {text, 150, kVoltageWidth / 2 - box.width / 2,
                                           bandHeight * n + bandHeight / 2 - box.height / 2, 0, platform::gfx::kBlack});
    }
}

// On false the scale is already set, but the bitmap and rawRows are left as they were.
bool BuildVoltageTestPattern(CDrawCanvas& canvas, const std::vector<uint8_t>& file, const VoltageTestShape& s,
                             int testIndex, std::vector<uint8_t>& rawRows)
{
    canvas.SetScale(1);
    int ov = OverlapSum(s);
    if (s.groups == 3) {
        const int height = s.stacked ? s.heads * kBH : s.heads * kBH - ov;
        if (height <= 0) return false;
        canvas.CreateBitmap(kVoltageWidth, height, false);
        DrawVoltageHeadLabelsThreeGroups(canvas, s.heads, kBH, testIndex, s.groups);
        rawRows = LoadVoltageTestRowsThreeGroups(file, s, testIndex);
        return true;
    }
    // A negative sum must not add rows here, while the three-group branch above uses it as it is.
    // Four unstacked heads with a sum of 30 give 3200 - 30 - 8 = 3162 rows.
    if (ov < 0) ov = 0;
    const int height = s.stacked ? s.heads * kBH : s.heads * kBH - ov - 8;
    if (height <= 0) return false;
    canvas.CreateBitmap(s.groups * kVoltageWidth, height, false);
    DrawVoltageHeadLabels(canvas, s.heads, kBH, s.groups);
    rawRows = LoadVoltageTestRows(file, s);
    return true;
}
