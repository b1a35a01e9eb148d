// The editor's slots from files and board tables, and the slots written back as files.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/DacTable.h"
#include "common/FileIO.h"
#include "common/WaveformFile.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/WaveEditorFile.h"

using namespace wave_editor_test;

namespace {

// Tables hold codes while slots hold volts, so expected segments go through the same kind of
// conversion.
double V(int code) { return WaveCodeToVoltage(code); }

// A failed build is recorded with EXPECT because ASSERT can only be used in functions returning
// void, so the caller still receives whatever the builder left in the string.
std::string FileOf(const std::vector<Waveform>& tables, bool wfm) {
    std::string bytes;
    EXPECT_TRUE(BuildWaveformFile(tables, wfm, bytes));
    return bytes;
}

// The text has an opening line but no closing one, and the body lines go in unchecked, so a test
// can pass malformed lines. Values are hexadecimal, so "0064" is code 100.
std::string MifTableText(const std::vector<std::string>& bodyLines) {
    std::string t = "CONTENT BEGIN\n";
    for (const std::string& line : bodyLines) t += line + "\n";
    return t;
}

}  // namespace

// The golden file holds a true digest and a check word for each table, so equal bytes at the end
// cover these words as well as the segments and markers.
TEST_F(WaveEditorTest, WfmFileFillsSlotsAndSavesBackByteForByte) {
    const std::vector<Waveform> tables = {
        WfmFixture(1234, {16, 48}, Join({Seg(100, 500, 125), Seg(500, 100, 250)})),
        WfmFixture(1234, {7}, Seg(300, 320, 50)),
    };
    const std::string golden = FileOf(tables, true);
    WriteAll(Exe("in.wfm"), golden);

    const WaveLoad load = LoadWaveformFile(Exe("in.wfm"), true);
    EXPECT_EQ(load.result, WaveLoadResult::Loaded);
    EXPECT_EQ(load.tables, 2);
    EXPECT_EQ(g_waveSegments[0], (std::vector<WaveSegment>{{V(100), V(500), 125}, {V(500), V(100), 250}}));
    EXPECT_EQ(g_waveSegments[1], (std::vector<WaveSegment>{{V(300), V(320), 50}}));
    EXPECT_EQ(g_waveMarkers[0], (std::set<double>{16, 48}));
    // Word 1 of the header is the user ID that the fixture was given.
    EXPECT_EQ(g_waveHeaders[0][1], 1234);
    // Slots past the file's two tables stay without segments, yet loading a ".wfm" gives even the
    // last slot a header of 20 words.
    EXPECT_TRUE(g_waveSegments[2].empty());
    ASSERT_EQ(g_waveHeaders[39].size(), 20u);

    // The 2 is the number of slots to write, counted from slot 0, and has to match the golden
    // file's two tables for the bytes to agree.
    EXPECT_EQ(SaveWaveformSlots(Exe("out.wfm"), true, 2, 0).status, WaveFileStatus::Written);
    EXPECT_EQ(ReadAll(Exe("out.wfm")), golden);
}

// Without a header a table starts directly with its ten marker words, and its segments follow from
// word 10. The slot's header must therefore stay empty after the load.
TEST_F(WaveEditorTest, MifFileFillsSlotsWithoutHeaderAndSavesBackByteForByte) {
    const std::string golden =
        FileOf({TableWords(false, {}, {5, 64}, Join({Seg(200, 300, 100), Seg(300, 250, 40)}))}, false);
    WriteAll(Exe("in.mif"), golden);
    ASSERT_EQ(LoadWaveformFile(Exe("in.mif"), false).result, WaveLoadResult::Loaded);
    EXPECT_TRUE(g_waveHeaders[0].empty());
    EXPECT_EQ(g_waveSegments[0], (std::vector<WaveSegment>{{V(200), V(300), 100}, {V(300), V(250), 40}}));
    EXPECT_EQ(SaveWaveformSlots(Exe("out.mif"), false, 1, 0).status, WaveFileStatus::Written);
    EXPECT_EQ(ReadAll(Exe("out.mif")), golden);
}

// The limits follow from the layout of 256 words with four words per segment. A ".wfm" has words
// 30 to 254 free, between the markers and the check word: 225 words, so 56 segments. A ".mif" has
// words 10 to 255: 246 words, so 61 segments with two words left over.
TEST_F(WaveEditorTest, SegmentsBeyondATableAreRefusedAndNothingIsWritten) {
    struct Case {
        bool wfm;
        int fits;
    };
    for (const Case c : {Case{true, 56}, Case{false, 61}}) {
        const std::string path = Exe(c.wfm ? "cap.wfm" : "cap.mif");
        // The two cases share slot 0, so the header left by the ".wfm" round has to be removed
        // before the ".mif" round.
        if (c.wfm) g_waveHeaders[0].assign(20, 0);
        else g_waveHeaders[0].clear();
        // The assignment also drops the extra segment of the round before. Flat segments at code
        // 100 pass the voltage and slope checks, which leaves their number as the one reason for a
        // refusal.
        g_waveSegments[0].assign(size_t(c.fits), {V(100), V(100), 10});
        EXPECT_EQ(SaveWaveformSlots(path, c.wfm, 1, 0).status, WaveFileStatus::Written) << c.fits;
        // The accepted file is kept in memory so that the refused save to the same path can be
        // shown to leave it unchanged, not emptied or half written.
        const std::string written = ReadAll(path);
        g_waveSegments[0].push_back({V(100), V(100), 10});
        const WaveSave refused = SaveWaveformSlots(path, c.wfm, 1, 0);
        EXPECT_EQ(refused.status, WaveFileStatus::TooManySegments);
        EXPECT_EQ(refused.check, WaveCheck::TooManySegments);
        EXPECT_EQ(ReadAll(path), written) << "the old file stays";
    }
}

TEST_F(WaveEditorTest, FailedCheckOrUnwritableTargetWritesNothing) {
    g_waveHeaders[0].assign(20, 0);
    g_waveSegments[0] = {{V(100), V(200), 100}};
    // Slot 0 is valid and slot 1 is not, so the refusal shows that a later slot's failure keeps
    // the earlier one from being written too. The long duration keeps the slope low, 920 codes
    // over 2000 units or 0.46 per unit, so that the voltage limit is what fails.
    g_waveSegments[1] = {{V(100), V(1020), 2000}};
    const WaveSave save = SaveWaveformSlots(Exe("x.wfm"), true, 2, 0);
    EXPECT_EQ(save.check, WaveCheck::VoltageTooHigh);
    EXPECT_FALSE(FileExists(Exe("x.wfm")));
    // Saving just one slot leaves the bad slot 1 out, so the missing folder is what stops this
    // save.
    EXPECT_EQ(SaveWaveformSlots(Exe("missing/x.wfm"), true, 1, 0).status, WaveFileStatus::NotOpened);
    EXPECT_EQ(SaveWaveformSlots(Exe("none.wfm"), true, 0, 0).status, WaveFileStatus::NoTables);
    EXPECT_FALSE(FileExists(Exe("none.wfm")));
}

TEST_F(WaveEditorTest, HostileFilesTouchNothingOutsideTheSlots) {
    // 45 tables: the first 40 fill the slots, the rest are not read.
    std::vector<Waveform> many;
    // Each table is marked by its index: table i has marker i and a flat segment at code 100 + i.
    // Slot 39 must then hold code 139, which shows that the tables went in by order.
    for (int i = 0; i < 45; ++i) many.push_back(TableWords(false, {}, {uint16_t(i)}, Seg(100 + i, 100 + i, 10)));
    // Two complete files, of 40 and 5 tables, are joined end to end to get one file with more
    // tables than there are slots.
    WriteAll(Exe("many.mif"), FileOf(std::vector<Waveform>(many.begin(), many.begin() + 40), false) +
                                  FileOf(std::vector<Waveform>(many.begin() + 40, many.end()), false));
    const WaveLoad load = LoadWaveformFile(Exe("many.mif"), false);
    EXPECT_EQ(load.tables, 40);
    EXPECT_EQ(g_waveSegments[39], (std::vector<WaveSegment>{{V(139), V(139), 10}}));

    struct Case {
        const char* name;
        std::string text;
        WaveLoadResult result;
        size_t segments, markers;
    };
    std::vector<std::string> twelveMarkers;
    // All twelve lines carry address 000 but different values. Ten markers are expected from them,
    // so a repeated address adds a marker instead of replacing the one before.
    for (int m = 1; m <= 12; ++m) twelveMarkers.push_back("000 : " + std::to_string(m));
    twelveMarkers.push_back("010 : 0064");
    twelveMarkers.push_back("011 : 000A");
    twelveMarkers.push_back("012 : 0000");
    twelveMarkers.push_back("013 : 0000");
    // Segment groups start at address 010, after the ten marker words. Three words are no complete
    // group, so that table is refused. In the unknown code case the second group starts at 0FFF,
    // or 4095, which is also the end of the first segment, so neither is kept. Addresses outside
    // the table are skipped and leave a loaded but empty slot.
    const Case cases[] = {
        {"incomplete group", MifTableText({"010 : 0064", "011 : 000A", "012 : 0000"}), WaveLoadResult::NoTables, 0, 0},
        {"zero length, flat", MifTableText({"010 : 0064", "011 : 0000", "012 : 0000", "013 : 0000"}),
         WaveLoadResult::Loaded, 1, 0},
        {"unknown code", MifTableText({"010 : 0064", "011 : 000A", "012 : 0000", "013 : 0000", "014 : 0FFF",
                                       "015 : 000A", "016 : 0000", "017 : 0000"}),
         WaveLoadResult::CheckFailed, 0, 0},
        {"markers beyond ten", MifTableText(twelveMarkers), WaveLoadResult::Loaded, 1, 10},
        {"no table", "000 : 0001\n", WaveLoadResult::NoTables, 0, 0},
        {"address far beyond the table", MifTableText({"99999 : 0001", "-5 : 0002"}), WaveLoadResult::Loaded, 0, 0},
    };
    // The slots are still full from the 40-table file when the first case runs, so its zero counts
    // also show that a load which finds no table clears the old contents.
    for (const Case& c : cases) {
        WriteAll(Exe("h.mif"), c.text);
        const WaveLoad l = LoadWaveformFile(Exe("h.mif"), false);
        EXPECT_EQ(l.result, c.result) << c.name;
        EXPECT_EQ(g_waveSegments[0].size(), c.segments) << c.name;
        EXPECT_EQ(g_waveMarkers[0].size(), c.markers) << c.name;
        EXPECT_TRUE(g_waveSegments[1].empty()) << c.name;
    }
    EXPECT_EQ(LoadWaveformFile(Exe("absent.mif"), false).result, WaveLoadResult::Unreadable);
}

// The same slots are filled from tables already in memory, first all at once and then one table
// into a chosen slot.
TEST_F(WaveEditorTest, BoardTablesAndImportFillSlots) {
    const Waveform good = WfmFixture(5, {3}, Seg(100, 150, 50));
    ASSERT_EQ(LoadWaveformTables({good, good}).result, WaveLoadResult::Loaded);
    EXPECT_EQ(g_waveSegments[1], (std::vector<WaveSegment>{{V(100), V(150), 50}}));
    EXPECT_EQ(g_waveHeaders[1][1], 5);

    // A table whose segment words end inside a segment changes no slot beyond the clearing.
    Waveform broken = good;
    // Words 30 to 254 are 225 words: 56 groups of four and one word over. No 0xFFFF is left to end
    // the list earlier, so the last group stays incomplete.
    for (uint16_t i = 30; i < 255; ++i) broken[i] = 0x0064;
    // The first table is good but is not kept either: one broken table refuses the whole set, and
    // slot 0 loses what the load before had put there.
    EXPECT_EQ(LoadWaveformTables({good, broken}).result, WaveLoadResult::NoTables);
    EXPECT_TRUE(g_waveSegments[0].empty());

    // Slot 3 gets a segment beforehand to show that an import replaces the slot's contents instead
    // of adding to them.
    g_waveSegments[3] = {{V(1), V(1), 1}};
    ASSERT_EQ(ImportWaveformTable(good, 3).result, WaveLoadResult::Loaded);
    EXPECT_EQ(g_waveSegments[3], (std::vector<WaveSegment>{{V(100), V(150), 50}}));
    EXPECT_EQ(g_waveMarkers[3], (std::set<double>{3}));
    // Slots run from 0 to 39, so 40 is the first index out of range.
    EXPECT_EQ(ImportWaveformTable(good, 40).result, WaveLoadResult::NoTables);
}
