#pragma once
// Reads the first sheet of an xlsx workbook - its name and its cell values - so a new book can
// start from it. Formats, formulas (their last values are kept) and the other sheets are not read.
#include <string>
#include <vector>

struct XlsxCell {
    int row = 0;    // from 0
    int column = 0; // from 0
    bool number = false;
    double value = 0;
    std::string text; // UTF-8
};

struct XlsxSheetContent {
    std::string name;
    std::vector<XlsxCell> cells;
};

// False when the file is missing or is no readable workbook.
bool ReadXlsxFirstSheet(const std::string& path, XlsxSheetContent& sheet);

// The parts of a workbook nest a handful of elements deep; a part nested deeper than this is
// refused before the XML parser sees it.
constexpr int kXlsxMaxElementDepth = 100;

// The deepest element nesting of the text, as a scan before the parse finds it: comments, CDATA,
// declarations and quoted attribute values are skipped as the parser skips them, and a text the
// scan cannot follow to its end gives the depth reached (the parser refuses such text). The scan
// stops once the depth passes `cap` and gives that depth.
int XmlNestingDepth(const std::string& text, int cap);

// The XML parser steps over a UTF-8 sequence by its lead byte alone (a lead byte takes the bytes
// after it, a '<' too), and near the end of the text it reads past it: a part that is not whole
// UTF-8 is refused as damaged before it is parsed.
bool IsWholeUtf8(const std::string& text);
