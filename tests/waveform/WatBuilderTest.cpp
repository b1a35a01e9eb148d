// The package builder: packages from five fixture waveform files read back by an independent
// reader, the version and ID texts, unpacking into "wat", and hostile packages that must be
// refused with nothing written outside "wat".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "WatFixture.h"
#include "common/Crc.h"
#include "common/DataCipher.h"
#include "common/FileIO.h"
#include "common/WaveformFile.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "waveform/WatFolder.h"
#include "waveform/WatPackage.h"

namespace wat_test {
namespace {

// Stores a 32-bit value low byte first, whatever the byte order of the machine. The four bytes
// must already exist, as nothing is resized here.
void PutLe32(std::vector<uint8_t>& p, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The stated length is kept apart from the data so that an entry can lie about its size, such as
// 100000 with three bytes behind it.
struct RawEntry {
    uint32_t length;
    std::string nameField;  // copied into the 256-byte field as is (no zero added)
    std::vector<uint8_t> data;
};

// A package built byte by byte: valid tables and checks, the entries as given.
std::vector<uint8_t> Craft(const std::vector<RawEntry>& entries) {
    // 12 header bytes and five tables of 512 bytes make 2572; the entries are appended after them.
    std::vector<uint8_t> p(2572, 0);
    for (int t = 0; t < 5; ++t) {
        Waveform w = FixtureTable(t + 1);
        PrepareWatTable(w, 7);
        // Words are stored low byte first from offset 12, so word 0 of the second table lies at
        // 524 and 525.
        for (int i = 0; i < 256; ++i) {
            p[size_t(12 + 512 * t + 2 * i)] = uint8_t(WaveWord(w, i));
            p[size_t(13 + 512 * t + 2 * i)] = uint8_t(WaveWord(w, i) >> 8);
        }
    }
    for (const RawEntry& e : entries) {
        const size_t at = p.size();
        // An entry starts with 260 bytes, 4 for the length and 256 for the name. The resize fills
        // them with zeros, which pads short names, and the copy stops at 256 so that a long name
        // cannot run into the data.
        p.resize(at + 260, 0);
        PutLe32(p, at, e.length);
        std::memcpy(p.data() + at + 4, e.nameField.data(), std::min<size_t>(256, e.nameField.size()));
        p.insert(p.end(), e.data.begin(), e.data.end());
    }
    p[0] = 7;
    // The first check covers the 2560 table bytes, the second everything after the header. Both
    // are computed over plain bytes, so they have to be in place before the buffer is encrypted.
    PutLe32(p, 4, Crc32(0, p.data() + 12, 2560));
    PutLe32(p, 8, Crc32(0, p.data() + 12, p.size() - 12));
    AesEncryptBuffer(p.data(), int(p.size()));
    return p;
}

RawEntry Named(const std::string& name, std::vector<uint8_t> data = {1, 2, 3}) {
    // The size is read before the vector is moved from, because a braced list is evaluated from
    // left to right. The added zero ends the name inside its field.
    return RawEntry{uint32_t(data.size()), name + std::string(1, '\0'), std::move(data)};
}

// Puts the odd entry third, behind two good ones. A loader that wrote files while still parsing
// would already have left a.wfm and b.wfm behind.
std::vector<RawEntry> FiveWith(RawEntry bad) {
    std::vector<RawEntry> e{Named("a.wfm"), Named("b.wfm"), std::move(bad), Named("d.wfm"), Named("e.wfm")};
    return e;
}

class WatBuilder : public WatTest {
protected:
    // The answer is queued first because LoadWat asks for the file name itself.
    void LoadPackage(const std::string& path) {
        script_.AnswerFile(platform::Utf8ToUtf16(path));
        dialog_->LoadWat();
    }
};

TEST_F(WatBuilder, APackageOfFiveFixturesReadsBackInTheIndependentChecker) {
    LoadFiveRows();
    const std::string path = Generate("513", "12345");
    ASSERT_TRUE(platform::IsFile(path));
    const Json::Value got = CheckWithPython(path, Exe("check.json"));
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got["id"].asInt(), 513);
    EXPECT_EQ(got["version"].asInt(), 0x1234);
    EXPECT_TRUE(got["tail_is_plain"].asBool());
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        // The expected table gets the same preparation as in the builder, with the package's ID
        // 513 in place of the ID the fixture file carries.
        Waveform expected = FixtureTable(row + 1);
        PrepareWatTable(expected, 513);
        const Json::Value& words = got["tables"][row];
        for (int i = 0; i < 256; ++i) ASSERT_EQ(words[i].asInt(), WaveWord(expected, i)) << i;
        // The row keeps the package's ID; the file keeps its own.
        EXPECT_EQ(WaveWord(dialog_->RowTables().at(row), 1), 513);
        const std::string file = Exe("wave" + std::to_string(row + 1) + ".wfm");
        EXPECT_EQ(got["entries"][row]["name"].asString(), "wave" + std::to_string(row + 1) + ".wfm");
        std::string bytes;
        ASSERT_TRUE(platform::ReadFile(file, bytes));
        std::string hex;
        // Going through unsigned char matters: a negative plain char would be widened and print as
        // eight digits instead of two.
        for (unsigned char c : bytes) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            hex += two;
        }
        EXPECT_EQ(got["entries"][row]["hex"].asString(), hex);
    }
}

TEST_F(WatBuilder, VersionAndIdTexts) {
    // The version is hex and uses the first four digits at most, so 12345 gives 0x1234 and an
    // empty text gives 0. The ID is decimal, stops at the first other character and keeps 16 bits:
    // 65537 becomes 1.
    EXPECT_EQ(ParseWatVersion("1"), 0x0001);
    EXPECT_EQ(ParseWatVersion("12345"), 0x1234);
    EXPECT_EQ(ParseWatVersion("ab"), 0x00AB);
    EXPECT_EQ(ParseWatVersion(""), 0);
    EXPECT_EQ(ParseWatId("65537x"), 1);
    EXPECT_EQ(ParseWatId("300"), 300);
}

TEST_F(WatBuilder, FewerThanFiveRowsWritesNothing) {
    // Only row 0 of the five is filled, so generating has to stop with one box and no file.
    dialog_->SetDlgItemText(C5WaveConfig::kPathEdits[0], platform::Utf8ToUtf16(WriteFixture(1)));
    ASSERT_TRUE(dialog_->LoadWfmRow(0));
    const std::string path = Generate("1", "1");
    EXPECT_FALSE(platform::IsFile(path));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], u"波形数量不足!");
}

TEST_F(WatBuilder, APackageWithAPlainTailLoads) {
    // A row file whose length is not a multiple of 16 leaves a tail the cipher does not cover.
    std::array<Waveform, 5> tables;
    std::vector<WatEntry> entries;
    // The entries are 1 to 5 bytes long, 15 in all. With 2572 bytes of header and tables and five
    // times 260 for the entry heads this makes 3887 bytes, which leaves 15 beyond the last full
    // cipher block.
    for (int t = 0; t < 5; ++t) {
        tables[size_t(t)] = FixtureTable(t + 1);
        PrepareWatTable(tables[size_t(t)], 9);
        entries.push_back(WatEntry{"r" + std::to_string(t) + ".txt", std::vector<uint8_t>(size_t(t + 1), uint8_t('a' + t))});
    }
    std::vector<uint8_t> package;
    ASSERT_TRUE(BuildWatPackage(9, 2, tables, entries, package));
    ASSERT_NE(package.size() % 16, 0u);
    const std::string path = Exe("tail.wat");
    ASSERT_TRUE(WriteBinaryFile(path, package.data(), int32_t(package.size())));
    const Json::Value got = CheckWithPython(path, Exe("check.json"));
    ASSERT_FALSE(got.isNull());
    EXPECT_NE(got["plain_tail"].asInt(), 0);
    EXPECT_TRUE(got["tail_is_plain"].asBool());
    WatPackage read;
    ASSERT_EQ(ReadWatPackage(package, read), WatStatus::Ok);
    EXPECT_EQ(read.entries[4].bytes, std::vector<uint8_t>(5, 'e'));
    LoadPackage(path);
    EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::IDC_USER_ID)), "9");
    EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::IDC_WAVE_VERSION)), "0002");
    std::string text;
    ASSERT_TRUE(platform::ReadFile(Exe("wat/r4.txt"), text));
    EXPECT_EQ(text, "eeeee");
}

// The second package shares no file name with the first, and a foreign file is added in between.
// The final listing must show just the second package's files, so unpacking has to empty the
// folder and not merely overwrite.
TEST_F(WatBuilder, LoadingTwiceReplacesTheWatFolderCompletely) {
    LoadFiveRows();
    const std::string first = Generate("21", "0A0B", "first.wat");
    LoadPackage(first);
    EXPECT_EQ(Listing(Exe("wat")).size(), 5u);
    const std::string stale = Exe("wat/stale.txt");
    ASSERT_TRUE(WriteBinaryFile(stale, "x", 1));
    // A second package with other file names.
    std::vector<RawEntry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(Named("other" + std::to_string(i) + ".bin"));
    const std::vector<uint8_t> second = Craft(entries);
    ASSERT_TRUE(WriteBinaryFile(Exe("second.wat"), second.data(), int32_t(second.size())));
    LoadPackage(Exe("second.wat"));
    EXPECT_EQ(Listing(Exe("wat")), (std::vector<std::string>{"other0.bin 3", "other1.bin 3", "other2.bin 3",
                                                             "other3.bin 3", "other4.bin 3"}));
    EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::IDC_USER_ID)), "7");
    EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::kPathEdits[0])), Exe("wat/other0.bin"));
}

TEST_F(WatBuilder, TheFirstLoadFillsTheRowsFromTheUnpackedFiles) {
    LoadFiveRows();
    const std::string path = Generate("300", "77");
    // Cleared so that the 300 checked below can only come from the loaded package and not from the
    // text typed for generating it.
    dialog_->SetDlgItemText(C5WaveConfig::IDC_USER_ID, u"");
    LoadPackage(path);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::IDC_USER_ID)), "300");
    EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::IDC_WAVE_VERSION)), "0077");
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(platform::Utf16ToUtf8(dialog_->GetDlgItemText(C5WaveConfig::kPathEdits[size_t(row)])),
                  Exe("wat/wave" + std::to_string(row + 1) + ".wfm"));
        // The unpacked file holds the fixture's own table (its own ID), shown as the row's version.
        EXPECT_EQ(dialog_->RowTables().at(row), FixtureTable(row + 1));
    }
}

TEST_F(WatBuilder, HostilePackagesAreRefusedWithNothingWrittenOutsideWat) {
    LoadFiveRows();
    const std::string good = Generate("5", "1", "good.wat");
    std::vector<uint8_t> damaged = ReadAll(good);
    // Byte 3000 lies behind the 2572 bytes of header and tables, so the table check does not cover
    // it; the check over the whole content has to catch it.
    damaged[3000] ^= 0x40;
    // The entry is well formed and its checks are right, so only its size can get the package
    // refused: 2572 + 1300 + 40000 + 12 = 43884 bytes.
    std::vector<uint8_t> huge = Craft(FiveWith(Named("big.wfm", std::vector<uint8_t>(40000, 7))));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"../x", Craft(FiveWith(Named("../x")))},
        {"/x", Craft(FiveWith(Named("/x")))},
        {"a\\..\\..\\x", Craft(FiveWith(Named("a\\..\\..\\x")))},
        {"wat/../x", Craft(FiveWith(Named("wat/../x")))},
        {"256-byte name without zero", Craft(FiveWith(RawEntry{3, std::string(256, 'n'), {1, 2, 3}}))},
        {"length past the end", Craft(FiveWith(RawEntry{100000, std::string("long.wfm") + '\0', {1, 2, 3}}))},
        {"over 40,000 bytes", huge},
        {"a damaged byte", damaged},
    };
    ASSERT_GT(huge.size(), 40000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Exe("hostile.wat");
        ASSERT_TRUE(WriteBinaryFile(path, c.bytes.data(), int32_t(c.bytes.size())));
        WatPackage read;
        EXPECT_NE(ReadWatPackage(c.bytes, read), WatStatus::Ok);
        // Both listings are taken after hostile.wat is written, so the package itself does not
        // count as a change. They go down into subfolders, and the parent's would show a file that
        // a name such as ../x had placed beside the program folder.
        const auto before = Listing(Exe(""));
        const auto parent = Listing(Exe(".."));
        const size_t boxes = Boxes().size();
        LoadPackage(path);
        EXPECT_EQ(Listing(Exe("")), before);
        EXPECT_EQ(Listing(Exe("..")), parent);
        // Exactly one more box per package: the refusal is reported once, even though the boxes of
        // earlier cases are still in the list.
        ASSERT_EQ(Boxes().size(), boxes + 1);
        EXPECT_EQ(Boxes().back(), u"WAT文件错误");
    }
}

TEST_F(WatBuilder, AWatThatIsALinkIsRemovedAsALinkNeverFollowed) {
    LoadFiveRows();
    const std::string path = Generate("5", "1");
    ASSERT_TRUE(platform::MakeDir(Exe("outside")));
    ASSERT_TRUE(WriteBinaryFile(Exe("outside/victim.txt"), "keep", 4));
    // The link takes the place of the wat folder. Emptying or unpacking through it would delete
    // victim.txt or put the five files into the outside folder, which the listing below would
    // show.
    ASSERT_EQ(::symlink(Exe("outside").c_str(), GetWatFolder().c_str()), 0);
    LoadPackage(path);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Listing(Exe("outside")), std::vector<std::string>{"victim.txt 4"});
    EXPECT_EQ(Listing(GetWatFolder()).size(), 5u);
    const auto all = Listing(Exe(""));
    EXPECT_NE(std::find(all.begin(), all.end(), "wat"), all.end());  // a folder now, not a link
    EXPECT_EQ(std::find(all.begin(), all.end(), "wat -> link"), all.end());
}

}  // namespace
}  // namespace wat_test
