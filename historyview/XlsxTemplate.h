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
