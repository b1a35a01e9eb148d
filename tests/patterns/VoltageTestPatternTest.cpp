// Voltage test: the file each VSD entry takes, the records each head block receives (one group,
// stacked groups with rewinding, three groups), the wrap of the read position, the canvas and its
// labels, and the set-ups and files that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "common/LangText.h"
#include "patterns/VoltageTestPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

// A file whose records hold their own index in their first four bytes and a mark in the last.
std::vector<uint8_t> IndexedFile(int records)
{
    std::vector<uint8_t> file(size_t(records) * kVoltageRecordBytes, 0);
    for (int n = 0; n < records; ++n) {
        std::memcpy(&file[size_t(n) * kVoltageRecordBytes], &n, 4);
        file[size_t(n + 1) * kVoltageRecordBytes - 1] = 0xC3;
    }
    return file;
}

// The record index found at byte `at` of raw row `row`; -1 for a zero record slot.
int RecordAt(const std::vector<uint8_t>& rows, size_t lineBytes, size_t row, size_t at)
{
    int n = 0;
    std::memcpy(&n, &rows[row * lineBytes + at], 4);
    bool zero = true;
    for (size_t b = 0; b < kVoltageRecordBytes; ++b) zero = zero && rows[row * lineBytes + at + b] == 0;
    return zero ? -1 : n;
}

const std::vector<uint8_t>& File() { static const std::vector<uint8_t> f = IndexedFile(kVoltageRecords); return f; }

TEST(VoltageTest, FileOfEachVsdEntry)
{
    struct Case {
        const char* vsd;
        const char* test;
        const char* adjust;
    };
    const Case cases[] = {{"VSD5", "voltage1.bin", "voltage2.bin"}, {"VSD4", "voltage2.bin", "voltage1.bin"},
                          {"VSD1", "voltage1.bin", "voltage1.bin"}, {"VSD2", "voltage2.bin", "voltage2.bin"},
                          {"", "voltage2.bin", "voltage2.bin"}};
    for (const Case& c : cases) {
        EXPECT_EQ(VoltageFileName(c.vsd, false), c.test) << c.vsd;
        EXPECT_EQ(VoltageFileName(c.vsd, true), c.adjust) << c.vsd;
    }
}

TEST(VoltageTest, OneGroupCanvasIsShorterAndNeverRewinds)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetScale(2);  // the voltage canvas is drawn at 1 unit a pixel whatever was set
    VoltageTestShape shape;
    shape.heads = 2;
    shape.headsPerGroup = 2;
    shape.overlapT = [](int) { return 10.0; };
    std::vector<uint8_t> rows;
    ASSERT_TRUE(BuildVoltageTestPattern(canvas, File(), shape, 0, rows));
    EXPECT_EQ(canvas.m_bitmap->Width(), 8448);
    EXPECT_EQ(canvas.m_bitmap->Height(), 1600 - 20 - 8);
    ASSERT_EQ(rows.size(), size_t(2) * 3200 * 2112);
    for (size_t r : {size_t(0), size_t(3199), size_t(3200), size_t(6399)})
        EXPECT_EQ(RecordAt(rows, 2112, r, 0), int(r)) << r;
    ASSERT_EQ(texts.calls.size(), 2u);
    EXPECT_EQ(texts.calls[1].text, "喷头2");
    EXPECT_EQ(texts.calls[1].x, 4224);
    EXPECT_EQ(texts.calls[1].y, 1200);
    EXPECT_EQ(texts.calls[1].pixelSize, 150);
    EXPECT_EQ(texts.calls[1].colour, 0xFF000000u);
}

TEST(VoltageTest, StackedGroupsRewindByTheOverlapOfTheBlockBefore)
{
    struct Case {
        double overlap;
        int secondStart;  // record of the first row of each group's second head
    };
    // ov[2] = ov[3] = overlap: every group's second head starts 4 x overlap records earlier;
    // a rewind past record 0 wraps to the file's end.
    for (const Case& c : {Case{5, 3200 - 20}, Case{1000, 25600 - 800}}) {
        SCOPED_TRACE(c.overlap);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        VoltageTestShape shape;
        shape.heads = 4;
        shape.groups = 2;
        shape.headsPerGroup = 2;
        shape.stacked = true;
        shape.overlapT = [&](int s) { return s < 1 ? 0.0 : c.overlap; };
        std::vector<uint8_t> rows;
        ASSERT_TRUE(BuildVoltageTestPattern(canvas, File(), shape, 0, rows));
        EXPECT_EQ(canvas.m_bitmap->Width(), 2 * 8448);
        EXPECT_EQ(canvas.m_bitmap->Height(), 3200);
        const size_t L = 2 * 2112;
        ASSERT_EQ(rows.size(), size_t(4) * 3200 * L);
        // Blocks 0 and 2 are group 0 (byte 0), blocks 1 and 3 group 1 (byte 2112).
        EXPECT_EQ(RecordAt(rows, L, 0, 0), 0);
        EXPECT_EQ(RecordAt(rows, L, 3199, 0), 3199);
        EXPECT_EQ(RecordAt(rows, L, 3200, 2112), 0);
        EXPECT_EQ(RecordAt(rows, L, 3200, 0), -1);
        EXPECT_EQ(RecordAt(rows, L, 6400, 0), c.secondStart);
        EXPECT_EQ(RecordAt(rows, L, 9600, 2112), c.secondStart);
        EXPECT_EQ(RecordAt(rows, L, 9600 + 3199, 2112), (c.secondStart + 3199) % 25600);
        EXPECT_EQ(texts.calls[3].x, 8448 + 4224);
    }
}

TEST(VoltageTest, ThreeGroupsFillOnlyTheTestsGroup)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    VoltageTestShape shape;
    shape.heads = 9;
    shape.groups = 3;
    shape.headsPerGroup = 3;
    shape.stacked = true;
    shape.overlapT = [](int) { return 0.0; };
    std::vector<uint8_t> rows;
    ASSERT_TRUE(BuildVoltageTestPattern(canvas, File(), shape, 1, rows));
    EXPECT_EQ(canvas.m_bitmap->Width(), 8448);
    EXPECT_EQ(canvas.m_bitmap->Height(), 7200);
    ASSERT_EQ(rows.size(), size_t(9) * 3200 * 2112);
    // Blocks 1, 4, 7 (canvas heads 7, 4, 1) hold the file in order; all others stay zero.
    for (int f = 0; f < 9; ++f) {
        const int k = (f - 1) / 3;
        const bool filled = f % 3 == 1;
        EXPECT_EQ(RecordAt(rows, 2112, size_t(3200 * f), 0), filled ? 3200 * k : -1) << f;
        EXPECT_EQ(RecordAt(rows, 2112, size_t(3200 * f + 3199), 0), filled ? 3200 * k + 3199 : -1) << f;
    }
    std::vector<std::string> labels;
    for (const auto& t : texts.calls) {
        labels.push_back(t.text);
        EXPECT_LT(t.x, 4224);
        EXPECT_LT(t.y, 800 * (std::stoi(t.text.substr(6)) - 1) + 400);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"喷头2", "喷头5", "喷头8"}));
}

TEST(VoltageTest, ReadPositionWrapsAfter6400PrintedRows)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    VoltageTestShape shape;
    shape.heads = 9;
    shape.headsPerGroup = 9;
    shape.overlapT = [](int) { return 0.0; };
    std::vector<uint8_t> rows;
    ASSERT_TRUE(BuildVoltageTestPattern(canvas, File(), shape, 0, rows));
    EXPECT_EQ(RecordAt(rows, 2112, 25599, 0), 25599);
    EXPECT_EQ(RecordAt(rows, 2112, 25600, 0), 0) << "after 8 heads (6400 printed rows)";
    EXPECT_EQ(RecordAt(rows, 2112, 28799, 0), 3199);
}

TEST(VoltageTest, RefusedFilesAndSetUps)
{
    const size_t whole = size_t(25600) * 2112;
    EXPECT_EQ(VoltageFileProblem(whole), "");
    EXPECT_EQ(VoltageFileProblem(whole + 2112), "");
    EXPECT_NE(VoltageFileProblem(whole - 2112), "");
    EXPECT_NE(VoltageFileProblem(whole + 1), "");
    EXPECT_NE(VoltageFileProblem(0), "");
    struct Case {
        const char* what;
        int heads, groups, perGroup, first, testIndex;
        bool refused;
    };
    const Case cases[] = {
        {"plain", 4, 2, 2, 0, 0, false},
        {"five groups", 5, 5, 1, 0, 0, true},
        {"head index 128", 4, 1, 4, 125, 0, true},
        {"head index 127", 4, 1, 4, 124, 0, false},
        {"narrow work range", 3, 2, 2, 0, 0, true},
        {"three groups, test 2", 9, 3, 3, 0, 2, false},
        {"three groups, test 3", 9, 3, 3, 0, 3, true},
        {"three groups, narrow", 7, 3, 3, 0, 0, true},
        {"three groups, narrow, test 2", 7, 3, 3, 0, 2, false},
    };
    for (const Case& c : cases) {
        VoltageTestShape shape;
        shape.heads = c.heads;
        shape.groups = c.groups;
        shape.headsPerGroup = c.perGroup;
        shape.firstHead = c.first;
        EXPECT_EQ(!VoltageShapeProblem(shape, c.testIndex).empty(), c.refused) << c.what;
    }
}

}  // namespace
