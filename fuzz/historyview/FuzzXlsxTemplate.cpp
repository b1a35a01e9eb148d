// Template workbooks: input starting with "PK" is the whole workbook file; any other input is the
// first sheet's XML (and its shared strings) inside an otherwise sound workbook. Input starting
// with 'R' is grown before that: "R", a two-byte count n, then prefix, opening, closing and suffix
// parted by 0x01 give prefix + opening x n + closing x n + suffix, so parts nest as deep as the
// guard before the parser is there for, and far deeper.
//
// Besides not crashing: the nesting the scan before the parse measures is never below the nesting
// of the tree the parser builds from the same text (the scan exists to refuse a text that would
// make the parser recurse too deep), and a part within the limit is not refused by it.
#include <minizip/zip.h>
#include <stdlib.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "historyview/XlsxTemplate.h"
#include "platform/os/Files.h"

namespace {

// Texts the scan puts at most this deep are parsed here to compare: far beyond the limit, still
// well within the stack.
constexpr int kCompareDepth = 4 * kXlsxMaxElementDepth;

const std::string& BookPath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-xlsx-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr) __builtin_trap();
        return name + "/T";
    }();
    return path;
}

void AddPart(zipFile zip, const char* name, const std::string& text)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK) return;
    zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
    zipCloseFileInZip(zip);
}

std::string Grown(const std::string& input)
{
    if (input.size() < 3) return input;
    const size_t count = size_t(uint8_t(input[1])) << 8 | uint8_t(input[2]);
    std::vector<std::string> parts(1);
    for (size_t i = 3; i < input.size(); ++i) {
        if (input[i] == '\x01' && parts.size() < 4) parts.emplace_back();
        else parts.back() += input[i];
    }
    parts.resize(4);
    std::string text = parts[0];
    for (size_t i = 0; i < count; ++i) text += parts[1];
    for (size_t i = 0; i < count; ++i) text += parts[2];
    return text + parts[3];
}

// The deepest element nesting of the parsed tree, walked without recursion.
int TreeDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            const int d = child->ToElement() != nullptr ? depth + 1 : depth;
            if (d > deepest) deepest = d;
            stack.emplace_back(child, d);
        }
    }
    return deepest;
}

// The scan against the parser, on the text as the reader would parse it.
void CheckNesting(const std::string& text)
{
    // The reader refuses text that is not whole UTF-8 before the parse: the parser reads a '<'
    // after a lone lead byte as part of that character, which the scan cannot follow.
    if (!IsWholeUtf8(text)) return;
    const int scanned = XmlNestingDepth(text, kCompareDepth);
    if (scanned > kCompareDepth) return;
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const int built = TreeDepth(&doc);
    if (built > scanned) __builtin_trap();
    if (!doc.Error() && built <= kXlsxMaxElementDepth && scanned > kXlsxMaxElementDepth) __builtin_trap();
    // A deep tree's destructor recurses as its parse did; both stay within kCompareDepth.
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("R", 0) == 0) input = Grown(input);
    const std::string& path = BookPath();
    if (input.rfind("PK", 0) == 0) {
        if (!platform::WriteFile(path, input.data(), input.size())) return 0;
    } else {
        CheckNesting(input);
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        if (zip == nullptr) return 0;
        AddPart(zip, "xl/workbook.xml",
                "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
        AddPart(zip, "xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
        AddPart(zip, "xl/worksheets/sheet1.xml", input);
        AddPart(zip, "xl/sharedStrings.xml", input);
        zipClose(zip, nullptr);
    }
    XlsxSheetContent sheet;
    ReadXlsxFirstSheet(path, sheet);
    return 0;
}
