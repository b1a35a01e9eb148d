/*
 * Checks which window line each nozzle receives when print rows are arranged for the heads, and
 * which mask row and pass the filter is given for it. Line stores stamp every line with its store
 * and number, a recording filter copies the rows unchanged, and the buffers are then read back
 * nozzle by nozzle. The stamp shows where the data came from, the nozzle map shows which line was
 * assigned, and the recorded calls show the filter arguments. The filter needs its head layout,
 * and the drain shift if there is one, before the arranging call.
 */
#include "printdata/HeadRowArrange.h"

#include "printdata/HeadLayout.h"
#include "printdata/PassFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies rows and records every call.
struct RecordingFilter : I_Filtrate {
    struct Call {
        int pass, maskRow, bytes;
    };
    void Apply(const uint8_t* src, uint8_t* dst, int pass, int maskRow, int byteCount) override {
        calls.push_back({pass, maskRow, byteCount});
        // An unchanged copy keeps the stamp of the source line readable in the destination row.
        std::memcpy(dst, src, static_cast<size_t>(byteCount));
    }
    std::vector<Call> calls;
};

// Heads of `rowsPerHead` nozzle rows with the given y offsets.
struct Layout {
    Layout(int heads, int rowsPerHead, std::vector<int32_t> offsets, int groupSize = 1)
        : yOffsets(std::move(offsets)), inkSequence(8 * heads, 0) {
        // Two halves make up a head, so rowsPerHead has to be even: 12 rows give 6 and 6.
        split.halfBandHeight = split.halfBandHeight2 = static_cast<uint32_t>(rowsPerHead / 2);
        split.rowGroupLines = 1;
        split.columnUnits = 2;
        s.channels = 4;
        s.headCount = heads;
        s.xDpi = 720;
        // The settings point at members of this same object, so it must stay where it was built
        // for as long as the layout is used.
        s.bandSplit = &split;
        s.nozzleRowX = rowX;
        s.inkSequence = inkSequence.data();
        s.headYOffsets = yOffsets.data();
        s.groupSize = static_cast<uint32_t>(groupSize);
        layout = HeadLayout::Create(s);
    }
    BandSplit split;
    double rowX[8] = {};
    std::vector<int32_t> yOffsets;
    std::vector<uint8_t> inkSequence;
    PrnHeadSettings s;
    std::unique_ptr<HeadLayout> layout;
};

// F line stores of S segments x R lines x E bytes; every line holds (store, line low, line high, 0xAB).
struct Stores {
    // E must be at least 4 to hold the stamp, and S may not exceed kLineTableEntriesPerStore, or
    // one store's segments would run into the next store's entries. Entries past S stay null.
    Stores(int F, int S, int R, int E) : R(R), E(E), bytes(F, std::vector<uint8_t>(static_cast<size_t>(S) * R * E)),
                                         table(kLineTableEntriesPerStore * F, nullptr) {
        for (int f = 0; f < F; ++f) {
            for (int line = 0; line < S * R; ++line) {
                uint8_t* p = bytes[f].data() + static_cast<size_t>(line) * E;
                p[0] = static_cast<uint8_t>(f + 1);
                p[1] = static_cast<uint8_t>(line);
                p[2] = static_cast<uint8_t>(line >> 8);
                p[3] = 0xAB;
            }
            for (int i = 0; i < S; ++i) table[f * kLineTableEntriesPerStore + i] = bytes[f].data() + static_cast<size_t>(i) * R * E;
        }
    }
    int R, E;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<const uint8_t*> table;
};

// K row buffers of R rows x E bytes with their nozzle maps cleared to -1.
struct Buffers {
    // Nozzle n is row n % R of buffer n / R: with R = 400, nozzle 805 is row 5 of buffer 2. An
    // entry still at -1 means that no line was assigned.
    Buffers(int K, int R, int E) : R(R), E(E), rows(K, std::vector<uint8_t>(static_cast<size_t>(R) * E, 0)),
                                   maps(K, std::vector<int>(R, -1)) {
        for (auto& r : rows) rowPtrs.push_back(r.data());
        for (auto& m : maps) mapPtrs.push_back(m.data());
    }
    int Map(int n) const { return maps[n / R][n % R]; }
    // The store (1-based, 0 = empty) and window line that nozzle n holds.
    std::pair<int, int> Content(int n) const {
        const uint8_t* p = rows[n / R].data() + static_cast<size_t>(n % R) * E;
        return {p[0], p[1] | (p[2] << 8)};
    }
    int R, E;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<std::vector<int>> maps;
    std::vector<uint8_t*> rowPtrs;
    std::vector<int*> mapPtrs;
};

TEST(InterleaveOrder, Sequences) {
    EXPECT_EQ(InterleaveOrder(1, 0), 0);
    // Even positions come first, then the odd ones; each sequence visits every position below its
    // group size once.
    const int g2[] = {0, 1}, g3[] = {0, 2, 1}, g4[] = {0, 2, 1, 3};
    for (int i = 0; i < 2; ++i) EXPECT_EQ(InterleaveOrder(2, i), g2[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(InterleaveOrder(3, i), g3[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(InterleaveOrder(4, i), g4[i]);
}

TEST(ArrangeHeadRows, ModeZeroNozzleNPrintsWindowLineN) {
    const int R = 4, S = 3, E = 8;
    Layout heads(1, R * S, {0});
    ASSERT_TRUE(heads.layout);
    Stores stores(1, S, R, E);
    Buffers buffers(S, R, E);
    RecordingFilter filter;
    filter.headLayout = heads.layout.get();
    ArrangeHeadRows(filter, stores.table.data(), buffers.mapPtrs.data(), buffers.rowPtrs.data(), S, 100, 5, nullptr,
                    R, E, 0, 1, 1, 1, R * S, heads.yOffsets.data());
    EXPECT_EQ(filter.rowBytes, E);
    EXPECT_EQ(filter.nozzleBase, 0);
    ASSERT_EQ(filter.calls.size(), static_cast<size_t>(R * S));
    for (int n = 0; n < R * S; ++n) {
        EXPECT_EQ(buffers.Map(n), n);
        EXPECT_EQ(buffers.Content(n), std::make_pair(1, n));
        EXPECT_EQ(filter.calls[n].maskRow, 100 + n);
        EXPECT_EQ(filter.calls[n].pass, 5);
        EXPECT_EQ(filter.calls[n].bytes, E);
    }
}

TEST(ArrangeHeadRows, DrainMovesSourcesDownOneBufferPerPass) {
    const int R = 4, S = 3, E = 8;
    Layout heads(1, R * S, {0});
    Stores stores(1, S, R, E);
    for (int drained = 1; drained <= 2; ++drained) {
        Buffers buffers(S, R, E);
        RecordingFilter filter;
        filter.headLayout = heads.layout.get();
        // Reaching a shift of n takes n + 1 calls, hence the <= in the loop.
        for (int i = 0; i <= drained; ++i) filter.SetDrainFlag(true);
        ASSERT_EQ(filter.drainShift, drained);
        ArrangeHeadRows(filter, stores.table.data(), buffers.mapPtrs.data(), buffers.rowPtrs.data(), S, 0, 0, nullptr,
                        R, E, 0, 1, 1, 1, R * S, heads.yOffsets.data());
        for (int n = 0; n < R * S; ++n) {
            if (n < drained * R) {
                EXPECT_EQ(buffers.Map(n), -1) << n;
                EXPECT_EQ(buffers.Content(n), std::make_pair(0, 0)) << n;
            } else {
                EXPECT_EQ(buffers.Map(n), n - drained * R);
                EXPECT_EQ(buffers.Content(n), std::make_pair(1, n - drained * R));
            }
        }
    }
}

TEST(ArrangeHeadRows, UnusableRowsStayEmpty) {
    const int R = 4, S = 3, E = 8;
    Layout heads(1, R * S, {0});
    Stores stores(1, S, R, E);
    Buffers buffers(S, R, E);
    RecordingFilter filter;
    filter.headLayout = heads.layout.get();
    ArrangeHeadRows(filter, stores.table.data(), buffers.mapPtrs.data(), buffers.rowPtrs.data(), S, 0, 0, nullptr,
                    R, E, 0, 1, 1, 1, 10, heads.yOffsets.data());
    EXPECT_EQ(buffers.Map(0), -1);
    EXPECT_EQ(buffers.Map(1), -1);
    EXPECT_EQ(buffers.Map(2), 2);
}

TEST(ArrangeHeadRows, ModeOneHeadsAlternateLineStores) {
    const int R = 400, S = 4, E = 4, H = 2;
    Layout heads(H, 800, {0, 5});
    ASSERT_TRUE(heads.layout);
    Stores stores(2, S, R, E);
    Buffers buffers(S, R, E);
    RecordingFilter filter;
    filter.headLayout = heads.layout.get();
    ArrangeHeadRows(filter, stores.table.data(), buffers.mapPtrs.data(), buffers.rowPtrs.data(), S, 10, 3, nullptr,
                    R, E, 1, 2, 1, H, R * S, heads.yOffsets.data());
    const int reach = 805;
    EXPECT_EQ(filter.nozzleBase, R * S - reach);
    for (int n = 0; n < R * S; ++n) {
        const int h = n / 800;
        const int line = n % 800 + heads.yOffsets[h] + (R * S - reach);
        ASSERT_EQ(buffers.Map(n), line) << n;
        ASSERT_EQ(buffers.Content(n), std::make_pair(h + 1, line)) << n;
    }
    ASSERT_EQ(filter.calls.size(), static_cast<size_t>(R * S));
    // The mask row follows the window line, not the nozzle number.
    EXPECT_EQ(filter.calls[0].maskRow, 10 + 795);
    EXPECT_EQ(filter.calls[0].pass, 3);  // P = F x L / H = 1
}

TEST(ArrangeHeadRows, MoreHeadsThanLineStoresAndPhases) {
    // F x L / H is 0 here: every pass uses its own number as the mask pass, and a head whose line
    // store does not exist gets no data.
    const int R = 400, S = 4, E = 4, H = 2;
    Layout heads(H, 800, {0, 0});
    Stores stores(1, S, R, E);
    Buffers buffers(S, R, E);
    RecordingFilter filter;
    filter.headLayout = heads.layout.get();
    ArrangeHeadRows(filter, stores.table.data(), buffers.mapPtrs.data(), buffers.rowPtrs.data(), S, 0, 6, nullptr,
                    R, E, 1, 1, 1, H, R * S, heads.yOffsets.data());
    // Only head 0's 800 nozzles reach the filter. Head 1 would need a second store, and the table
    // ends after the first, so its entries must not be read.
    ASSERT_EQ(filter.calls.size(), 800u);
    EXPECT_EQ(filter.calls[0].pass, 6);
    EXPECT_EQ(buffers.Content(0).first, 1);
    EXPECT_EQ(buffers.Map(800), -1);
    EXPECT_EQ(buffers.Content(800), std::make_pair(0, 0));
}

TEST(ArrangeStackedHeadRows, GroupedHeadsFillTheLastRowsOfTheBuffers) {
    const int R = 400, K = 4, S = 4, E = 4, H = 2;
    Layout heads(H, 800, {0, 0}, 2);
    ASSERT_TRUE(heads.layout);
    Stores stores(2, S, R, E);
    for (int drained : {0, 1}) {
        Buffers buffers(K, R, E);
        RecordingFilter filter;
        filter.headLayout = heads.layout.get();
        filter.SetBufferCount(K);
        // Makes no call for a shift of 0 and two calls for a shift of 1.
        for (int i = 0; i < drained + 1 && drained; ++i) filter.SetDrainFlag(true);
        ASSERT_EQ(filter.drainShift, drained);
        ArrangeStackedHeadRows(filter, stores.table.data(), buffers.mapPtrs.data(), buffers.rowPtrs.data(), S, 20, 0,
                               nullptr, R, E, 1, 2, 1, H, heads.yOffsets.data());
        EXPECT_EQ(filter.nozzleBase, 800);
        size_t calls = 0;
        for (int n = 0; n < 1600; ++n) {
            const int g = n / 800;
            const int line = n % 800 + 800 - drained * R;
            EXPECT_EQ(buffers.Map(n), line);
            if (line < 800) {  // before the head's first line: no data
                EXPECT_EQ(buffers.Content(n), std::make_pair(0, 0)) << n;
                continue;
            }
            ASSERT_EQ(buffers.Content(n), std::make_pair(g + 1, line)) << n;
            ASSERT_EQ(filter.calls[calls].maskRow, 20 + line + 200 * g) << n;
            ++calls;
        }
        EXPECT_EQ(calls, filter.calls.size());
    }
}

TEST(IsBlankRow, FindsAnyNonZeroByte) {
    // Lengths up to 20 put the marked byte at every position, on both sides of the 8 and 16 byte
    // marks. Length 0 counts as blank, and its data pointer may be null.
    for (size_t n = 0; n <= 20; ++n) {
        std::vector<uint8_t> row(n, 0);
        EXPECT_TRUE(IsBlankRow(row.data(), n));
        for (size_t i = 0; i < n; ++i) {
            row.assign(n, 0);
            row[i] = 0x10;
            EXPECT_FALSE(IsBlankRow(row.data(), n)) << n << " " << i;
            // The marked byte lies just past this shorter length, so a read beyond the end would
            // show up as a wrong answer.
            EXPECT_TRUE(IsBlankRow(row.data(), i));
        }
    }
}

}  // namespace
