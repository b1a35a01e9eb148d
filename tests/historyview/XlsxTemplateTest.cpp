// The template reader against damaged and hostile workbooks: parts nested far past any real
// workbook are refused instead of exhausting the stack.
#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "historyview/XlsxTemplate.h"

namespace {

// The three parts form a chain: the sheet's r:id rId1 is looked up in kRels, whose target is
// relative to xl/, so the tests store kSheet as xl/worksheets/sheet1.xml. Changing the id or the
// path in one place breaks the plain-book test.
const char kWorkbook[] =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Report\" r:id=\"rId1\"/></sheets></workbook>";
const char kRels[] = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
// The only cell is B1, which the reader is expected to give as column 1, so columns count from 0.
const char kSheet[] = "<worksheet><sheetData><row r=\"1\"><c r=\"B1\"><v>42</v></c></row></sheetData></worksheet>";

// Gives each test a temporary directory of its own and a builder that zips named parts into a
// workbook there.
class XlsxTemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char name[] = "/tmp/xlsx-template-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Zips the parts, keyed by their path inside the archive, and returns the file's path. Each
    // call replaces the book of the call before, so an earlier path then names the new book.
    std::string Book(const std::map<std::string, std::string>& parts)
    {
        const std::string path = dir_ + "/T";
        ::unlink(path.c_str());
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        EXPECT_NE(zip, nullptr);
        for (const auto& [name, text] : parts) {
            zip_fileinfo info{};
            // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and
            // this function returns a string.
            EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
            zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        return path;
    }
    std::string dir_;
};

// Nested("<x>", "</x>", 2, "a") gives <x><x>a</x></x>. An empty close leaves the elements open,
// and an empty open gives stray end tags only.
std::string Nested(const char* open, const char* close, int depth, const std::string& inside = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inside;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST_F(XlsxTemplateTest, ReadsTheFirstSheetOfAPlainBook)
{
    XlsxSheetContent sheet;
    ASSERT_TRUE(ReadXlsxFirstSheet(Book({{"xl/workbook.xml", kWorkbook},
                                         {"xl/_rels/workbook.xml.rels", kRels},
                                         {"xl/worksheets/sheet1.xml", kSheet}}),
                                   sheet));
    EXPECT_EQ(sheet.name, "Report");
    ASSERT_EQ(sheet.cells.size(), 1u);
    EXPECT_EQ(sheet.cells[0].column, 1);
    EXPECT_DOUBLE_EQ(sheet.cells[0].value, 42);
}

TEST_F(XlsxTemplateTest, DeeplyNestedPartsAreRefused)
{
    // 200000 levels of 7 characters make 1.4 MB of text, all of it nesting.
    const std::string deep = Nested("<x>", "</x>", 200000);
    // Each row damages one part of an otherwise plain book, so a refusal can only come from that
    // part.
    const struct {
        const char* label;
        std::string part, text;
    } cases[] = {
        {"sheet", "xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + deep + "</sheetData></worksheet>"},
        {"workbook", "xl/workbook.xml", "<workbook>" + deep + "</workbook>"},
        {"relationships", "xl/_rels/workbook.xml.rels", "<Relationships>" + deep + "</Relationships>"},
        {"shared strings", "xl/sharedStrings.xml", "<sst>" + deep + "</sst>"},
        {"after stray end tags", "xl/worksheets/sheet1.xml", Nested("", "</x>", 20000) + deep},
        {"unclosed", "xl/worksheets/sheet1.xml", Nested("<x a='/>'>", "", 200000)},
        // The parser skips a tag that does not start with a letter to its first '>', quote or not.
        {"behind a quote in a tag the parser skips", "xl/worksheets/sheet1.xml",
         "<worksheet><sheetData><1 '>" + Nested("<x>", "</x>", 200000, "'") + "</sheetData></worksheet>"},
        {"behind a quote in a stray end tag", "xl/worksheets/sheet1.xml", "</y \">" + Nested("<x>", "</x>", 200000, "\"")},
        // The parser takes the byte 127 for a letter, as every byte above it.
        {"elements named by the byte 127", "xl/worksheets/sheet1.xml",
         "<worksheet><sheetData>" + Nested("<\x7f>", "</\x7f>", 200000) + "</sheetData></worksheet>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<std::string, std::string> parts = {{"xl/workbook.xml", kWorkbook},
                                                    {"xl/_rels/workbook.xml.rels", kRels},
                                                    {"xl/worksheets/sheet1.xml", kSheet}};
        // Overwrites the plain part, or adds a fourth one for the shared strings, which the plain
        // book does not have.
        parts[c.part] = c.text;
        XlsxSheetContent sheet;
        // Reaching here without a crash is the point; a refused part reads as no workbook.
        const bool read = ReadXlsxFirstSheet(Book(parts), sheet);
        // For the shared strings the result is left open; that row only asks that the call
        // returns.
        if (c.part != "xl/sharedStrings.xml") {
            EXPECT_FALSE(read);
        }
    }
}

TEST_F(XlsxTemplateTest, CommentsCdataAndQuotedValuesDoNotHideNesting)
{
    // The three pieces hold text that looks like start tags but opens no element, so a depth count
    // must not rise for them.
    const std::string inside = "<!-- <a> --><![CDATA[<b>]]><?pi <c>?>";
    // Every x carries "/>" inside a quoted value, so it is a start tag and not an empty element.
    // With worksheet and sheetData the depth is 52, which must still read.
    const std::string ok = "<worksheet><sheetData><row r=\"1\"><c r=\"B1\" t=\"x&gt;/\"><v>42</v></c></row>" + inside +
                           Nested("<x q=\"/>\">", "</x>", 50) + "</sheetData></worksheet>";
    XlsxSheetContent sheet;
    EXPECT_TRUE(ReadXlsxFirstSheet(Book({{"xl/workbook.xml", kWorkbook},
                                         {"xl/_rels/workbook.xml.rels", kRels},
                                         {"xl/worksheets/sheet1.xml", ok}}),
                                   sheet));
    // The parser ends the document at text after the root element: what follows is never parsed,
    // so it refuses nothing.
    EXPECT_TRUE(ReadXlsxFirstSheet(Book({{"xl/workbook.xml", kWorkbook},
                                         {"xl/_rels/workbook.xml.rels", kRels},
                                         {"xl/worksheets/sheet1.xml", ok + " \">" + Nested("<x>", "", 5000)}}),
                                   sheet));
    // The same tag 5000 deep must be refused: a scan that took the quoted "/>" for the end of an
    // empty element would count no depth here. The limit therefore has to lie between 52 and 5002
    // levels.
    const std::string hidden = "<worksheet><sheetData>" + Nested("<x q=\"/>\">", "</x>", 5000) + "</sheetData></worksheet>";
    EXPECT_FALSE(ReadXlsxFirstSheet(Book({{"xl/workbook.xml", kWorkbook},
                                          {"xl/_rels/workbook.xml.rels", kRels},
                                          {"xl/worksheets/sheet1.xml", hidden}}),
                                    sheet));
}

}  // namespace

// A UTF-8 lead byte without its continuation bytes (the parser would step over the text's end)
// makes the part damaged; whole UTF-8 text, Chinese names included, still reads.
TEST_F(XlsxTemplateTest, CutUtf8SequencesAreRefusedWholeOnesRead)
{
    // The rows differ only in the sheet name, whose bytes are written as escapes so that the
    // sequences can be cut at will.
    const struct {
        const char* label;
        std::string name;
        bool reads;
    } cases[] = {
        {"chinese", "\xe6\x89\x93\xe5\x8d\xb0", true},
        {"lead byte at the end", "R\xff", false},
        {"three-byte lead with one continuation", "R\xe6\x89", false},
        {"lead byte then ascii", "R\xd6 x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The name sits directly before the closing quote. In the row with one continuation byte
        // missing, that quote stands where the third byte should be, so trusting the lead byte's
        // length would swallow the end of the attribute.
        const std::string workbook =
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"" + c.name + "\" r:id=\"rId1\"/></sheets></workbook>";
        XlsxSheetContent sheet;
        const bool read = ReadXlsxFirstSheet(Book({{"xl/workbook.xml", workbook},
                                                   {"xl/_rels/workbook.xml.rels", kRels},
                                                   {"xl/worksheets/sheet1.xml", kSheet}}),
                                             sheet);
        EXPECT_EQ(read, c.reads);
        // The name is compared only where the book reads, and byte for byte, so a conversion to
        // another encoding would show.
        if (c.reads) {
            EXPECT_EQ(sheet.name, c.name);
        }
    }
}
