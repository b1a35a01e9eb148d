// Waveform tables and files: golden MIF text written by hand from the file layout, the check word,
// the ".wfm" cipher (checked against OpenSSL), both readers and the segment limit.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/Crc.h"
#include "common/FileIO.h"
#include "common/WaveFileKey.h"
#include "common/WaveformFile.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// Builds one address line in the writer's layout: Line(1, "04D2") gives "001   :    04D2;" and a
// line feed. The hex text goes in as given, so the caller writes four digits.
std::string Line(int index, const char* hex) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d   :    %s;\n", index, hex);
    return buf;
}

const char* kHead =
    "------------------------------------------------------\n"
    "--Program Code for ***** wave\n"
    "------------------------------------------------------\n"
    "\n"
    "WIDTH = 16;\n"
    "DEPTH = 256;\n"
    "\n"
    "ADDRESS_RADIX = UNS;\n"
    "DATA_RADIX = HEX;\n"
    "\n"
    "CONTENT BEGIN\n"
    "\n";

// User id 1234, version 0x00010203, digest 0xABCD1234, VSD words, markers 16 and 48, two segments.
Waveform WfmTable() {
    // Words not set below keep 0xFFFF. Word 38 is one of them, and as it stands where a third
    // segment would begin, it ends the segments.
    Waveform w = FilledWaveform(0xFFFF);
    // Eleven values are given and the language sets the other nine to zero; the golden text spells
    // them out as 0000.
    const uint16_t header[20] = {0, 1234, 1, 0x0203, 0xABCD, 0x1234, 0, 0x50, 0, 0x60, 0x11};
    for (int i = 0; i < 20; ++i) w[uint16_t(i)] = header[i];
    w[20] = 0x10;
    w[21] = 0x30;
    const uint16_t seg[8] = {0x100, 0x19, 0, 0, 0x100, 0x32, 0x1234, 0x8001};
    for (int i = 0; i < 8; ++i) w[uint16_t(30 + i)] = seg[i];
    w[255] = 0xFFC6;
    return w;
}

std::string WfmGolden() {
    std::string t = kHead;
    const char* header[20] = {"0000", "04D2", "0001", "0203", "ABCD", "1234", "0000", "0050", "0000", "0060",
                              "0011", "0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"};
    // The hex is typed out above and not formatted from WfmTable, so a formatting mistake cannot
    // appear on both sides and go unseen.
    for (int i = 0; i < 20; ++i) t += Line(i, header[i]);
    t += "\n" + Line(20, "0010") + Line(21, "0030");
    for (int i = 22; i < 30; ++i) t += Line(i, "FFFF");
    t += "\n" + Line(30, "0100") + Line(31, "0019") + Line(32, "0000") + Line(33, "0000") + "\n";
    t += Line(34, "0100") + Line(35, "0032") + Line(36, "1234") + Line(37, "8001") + "\n";
    // The unused words are listed one by one, because word 255 follows with a line of its own.
    for (int i = 38; i <= 254; ++i) t += Line(i, "FFFF");
    t += "\n" + Line(255, "FFC6") + "\n\nEND;\n";
    return t;
}

// Without the 20 header words everything moves to the front: the two markers stand at 0 and 1, the
// segments start at word 10, and word 255 is no check word.
Waveform MifTable() {
    Waveform w = FilledWaveform(0xFFFF);
    w[0] = 0x05;
    w[1] = 0x40;
    // The third word is 0xFFFF on purpose. That value ends the table only where a segment would
    // start, not inside one.
    const uint16_t seg[4] = {0x200, 0x64, 0xFFFF, 0x0012};
    for (int i = 0; i < 4; ++i) w[uint16_t(10 + i)] = seg[i];
    return w;
}

std::string MifGolden() {
    std::string t = kHead;
    t += "\n" + Line(0, "0005") + Line(1, "0040");
    for (int i = 2; i < 10; ++i) t += Line(i, "FFFF");
    t += "\n" + Line(10, "0200") + Line(11, "0064") + Line(12, "FFFF") + Line(13, "0012") + "\n";
    // The range starts right behind the only segment, at 10 + 4 = 14, and covers the rest in one
    // line.
    t += "[14..255]:   FFFF;\n\nEND;\n";
    return t;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Independent AES-128-ECB decipher of whole blocks.
std::string OpenSslDecipher(const std::string& in) {
    uint8_t key[16];
    GetWaveFileKey(key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
    // Padding has to be off: the file is filled up with blanks, and with padding on the last block
    // would be held back. With it off, whole blocks come out of the update call in full and no
    // final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::string out(in.size(), '\0');
    int len = 0;
    EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &len,
                      reinterpret_cast<const uint8_t*>(in.data()), int(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// A table of n segments of the given layout, every segment rising one code.
Waveform WithSegments(int headerWords, int n) {
    Waveform w = FilledWaveform(0xFFFF);
    for (int i = 0; i < headerWords; ++i) w[uint16_t(i)] = 0;
    for (int s = 0; s < n; ++s) {
        // The markers and the words up to the first segment take 10 words. With 20 header words
        // the 57th segment (s = 56) starts at 30 + 224 = 254 and would end at 257, past the table.
        const int at = headerWords + 10 + 4 * s;
        if (at + 3 > 255) {
            w[uint16_t(at)] = uint16_t(0x100 + s);  // only the start of a segment still fits
            return w;
        }
        w[uint16_t(at)] = uint16_t(0x100 + s);
        w[uint16_t(at + 1)] = 10;
        w[uint16_t(at + 2)] = 0;
        w[uint16_t(at + 3)] = 0x0020;
    }
    // Comes last because the check word depends on the words set above. The early return for an
    // overfull table skips it and leaves 0xFFFF in word 255.
    if (headerWords > 0) w[255] = ComputeWaveCheckWord(w);
    return w;
}

}  // namespace

TEST(WaveformCheck, CheckWordMakesTheBlockSumToZero) {
    const Waveform w = WfmTable();
    EXPECT_EQ(ComputeWaveCheckWord(w), 0xFFC6);
    EXPECT_TRUE(IsWaveCheckValid(w));
    const WaveBlock block = WaveformToBlock(w);
    EXPECT_EQ(block[2], 0x04);  // word 1 high byte first
    EXPECT_EQ(block[3], 0xD2);
    EXPECT_TRUE(IsWaveBlockValid(block.data()));
    WaveBlock bad = block;
    // A single flipped bit has to be enough to make the block invalid.
    bad[100] ^= 0x01;
    EXPECT_FALSE(IsWaveBlockValid(bad.data()));
    EXPECT_EQ(WaveformFromBlock(block.data()), w);
}

TEST(WaveformText, WfmTableMatchesTheGoldenText) {
    std::string text;
    ASSERT_TRUE(FormatMifTable(text, WfmTable(), kWfmHeaderWords));
    EXPECT_EQ(text, WfmGolden());
}

TEST(WaveformText, MifTableMatchesTheGoldenText) {
    std::string text;
    ASSERT_TRUE(FormatMifTable(text, MifTable(), 0));
    EXPECT_EQ(text, MifGolden());
}

TEST(WaveformText, EmptyTablesEndAtTheirFirstSegmentWord) {
    std::string wfm, mif;
    ASSERT_TRUE(FormatMifTable(wfm, FilledWaveform(0xFFFF), kWfmHeaderWords));
    ASSERT_TRUE(FormatMifTable(mif, FilledWaveform(0xFFFF), 0));
    // With a header, the first segment word is 20 + 10 = 30 and is listed as a line. Without one
    // it is word 10, where the range begins.
    EXPECT_NE(wfm.find(Line(30, "FFFF")), std::string::npos);
    EXPECT_NE(mif.find("[10..255]:   FFFF;\n\nEND;\n"), std::string::npos);
}

TEST_F(ProgramFolderTest, WfmFileIsTheTextPaddedWithBlanksAndEnciphered) {
    const std::string path = Exe("a.wfm");
    ASSERT_EQ(SaveWaveformFile(path, {WfmTable(), WfmTable()}, true), WaveFileStatus::Written);
    int32_t length = 0;
    auto data = ReadBinaryFile(path, length);
    ASSERT_TRUE(data);
    // The decipher helper works on whole 16-byte blocks only.
    ASSERT_EQ(length % 16, 0);
    // Two tables are simply their texts one after the other; the blanks come once, behind the
    // last.
    std::string plain = WfmGolden() + WfmGolden();
    const size_t textLength = plain.size();
    while (plain.size() % 16) plain += ' ';
    EXPECT_EQ(OpenSslDecipher(std::string(data.get(), size_t(length))), plain);
    EXPECT_GT(plain.size(), textLength - 1);

    const std::vector<Waveform> read = LoadWaveforms(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], WfmTable());
    // The editor's reading gives the same words, and writing them again gives the same bytes.
    const std::vector<Waveform> edited = ReadWaveformFile(path, true);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[1], WfmTable());
    std::string again;
    ASSERT_TRUE(BuildWaveformFile(edited, true, again));
    EXPECT_EQ(again, std::string(data.get(), size_t(length)));
}

TEST_F(ProgramFolderTest, MifFileIsPlainAndReadsBackByTheEditorRules) {
    const std::string path = Exe("a.mif");
    ASSERT_EQ(SaveWaveformFile(path, {MifTable()}, false), WaveFileStatus::Written);
    int32_t length = 0;
    auto data = ReadBinaryFile(path, length);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data.get(), size_t(length)), MifGolden());
    EXPECT_TRUE(LoadWaveforms(path).empty());  // no word 255
    // The flag chooses the layout without header words, which is read without asking for a check
    // word.
    const std::vector<Waveform> read = ReadWaveformFile(path, false);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], MifTable());
}

TEST(WaveformRead, BoardReaderRules) {
    const std::string good = WfmGolden();
    std::string bad = good;
    // Changes only the last digit of the check word, so the table's contents are still right and
    // the check alone can reject it.
    bad.replace(bad.find(Line(255, "FFC6")), Line(255, "FFC6").size(), Line(255, "FFC7"));
    struct Case {
        const char* name;
        std::string text;
        size_t tables;
    } cases[] = {
        {"plain text is read without deciphering", good, 1},
        {"a wrong check byte drops only that table", bad + good, 1},
        {"a table that never reaches 255 is not taken", good.substr(0, good.find(Line(200, "FFFF"))), 0},
        {"empty", "", 0},
        {"mif text has no check word", MifGolden(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Waveform> read = ParseWaveformBytes(Bytes(c.text));
        ASSERT_EQ(read.size(), c.tables);
        if (c.tables) {
            EXPECT_EQ(read[0], WfmTable());
        }
    }
}

TEST(WaveformRead, RangeLinesAreSkippedAndAddressZeroResetsTheTable) {
    std::string text = "000 : 0001;\n001 : 1111;\n[2..254]: 1234;\n";
    Waveform expect = FilledWaveform(0xFFFF);
    expect[0] = 1;
    expect[1] = 0x1111;
    // The range line is skipped, so words 2 to 254 stay 0xFFFF and not 0x1234. The check word must
    // be computed over those values.
    expect[255] = ComputeWaveCheckWord(expect);
    char last[32];
    std::snprintf(last, sizeof last, "255 : %04X;\n", expect[255]);
    // A stray line before the table is wiped by the reset at address 0.
    const std::vector<Waveform> read = ParseWaveformBytes(Bytes("CONTENT BEGIN\n007 : 0042;\n" + text + last));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], expect);
}

TEST(WaveformRead, MemoryTablesAreTakenUnchecked) {
    std::vector<uint16_t> words(5 * 256);
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(i);
    // Only a pointer is passed and five tables come back, so the array has to hold 5 x 256 words.
    const std::vector<Waveform> read = LoadWaveforms("", words.data());
    ASSERT_EQ(read.size(), 5u);
    // The words are numbered through, so 775 here shows that the tables are cut every 256 words.
    EXPECT_EQ(read[3].at(7), 3 * 256 + 7);
    EXPECT_TRUE(LoadWaveforms("").empty());
    EXPECT_TRUE(LoadWaveforms("/nonexistent/x.wfm").empty());
}

TEST(WaveformRead, EditorReaderStopsWhenTheLastTableEndsInsideASegment) {
    std::string text = MifGolden();
    // Takes out the fourth word of the only segment. The reader must then return no table at all,
    // not a shortened one.
    text.replace(text.find(Line(13, "0012")), Line(13, "0012").size(), "");
    EXPECT_TRUE(ParseWaveformTables(Bytes(text), false).empty());
}

TEST(WaveformLimit, SegmentsBeyondWord253AreRefused) {
    struct Case {
        int header;
        int segments;
        bool fits;
    } cases[] = {{20, 56, true}, {20, 57, false}, {0, 61, true}, {0, 62, false}};
    // Segments may use the words from 30 to 253, which are 224, and 224 / 4 = 56. Without a header
    // they start at 10: 244 / 4 = 61.
    EXPECT_EQ(WaveSegmentCapacity(20), 56);
    EXPECT_EQ(WaveSegmentCapacity(0), 61);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.header << " header words, " << c.segments << " segments");
        // Filled beforehand, so that a refused call which clears or half writes the text is
        // noticed.
        std::string text = "kept";
        EXPECT_EQ(FormatMifTable(text, WithSegments(c.header, c.segments), c.header), c.fits);
        if (!c.fits) {
            EXPECT_EQ(text, "kept");
        }
        if (c.fits && c.header == 20) {
            // The 56th segment takes words 250 to 253, and word 254 is left as the end mark.
            EXPECT_NE(text.find(Line(253, "0020")), std::string::npos);
            EXPECT_NE(text.find(Line(254, "FFFF")), std::string::npos);
        }
    }
}

TEST_F(ProgramFolderTest, RefusedSaveKeepsTheOldFile) {
    const std::string path = Exe("keep.wfm");
    ASSERT_TRUE(WriteBinaryFile(path, "old", 3));
    // The first table alone would fit; the second has one segment too many, and that refuses the
    // whole save.
    EXPECT_EQ(SaveWaveformFile(path, {WfmTable(), WithSegments(20, 57)}, true), WaveFileStatus::TooManySegments);
    EXPECT_EQ(ReadTextFile(path), "old");
    EXPECT_EQ(SaveWaveformFile(Exe("new.wfm"), {}, true), WaveFileStatus::NoTables);
    EXPECT_FALSE(FileExists(Exe("new.wfm")));
    // The folder does not exist and the save does not create it, so this is reported as a file
    // that could not be opened.
    EXPECT_EQ(SaveWaveformFile(Exe("missing/dir.wfm"), {WfmTable()}, true), WaveFileStatus::NotOpened);
}
