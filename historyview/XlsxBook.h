#pragma once
// The workbook of the XLSX export, written by libxlsxwriter. That library writes new books only,
// so the book keeps its cells here until Save, and a template is taken over by reading the name
// and cell values of its first sheet (XlsxTemplate.h); formats of the template are not carried.
// Without a readable template the book has one sheet, "sheet1". The template is never written.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "historyview/XlsxTemplate.h"

class XlsxBook {
public:
    explicit XlsxBook(const std::string& templatePath);
    ~XlsxBook();

    bool SelectSheet(int index);
    // Cells at row and column from 0 (row 0 is the first row, column 0 is A); a later write to a
    // cell replaces the earlier one. False when no sheet is selected or the place is outside a sheet.
    bool WriteText(int row, int column, const std::string& utf8);
    bool WriteNumber(int row, int column, double value);
    // Writes the book to `path`; false when it could not be written whole.
    bool Save(const std::string& path) const;

    const std::map<std::string, int>& SheetIndexes() const { return indexes_; }

private:
    struct Sheet {
        std::string name;
        std::map<std::pair<int, int>, XlsxCell> cells;
    };
    bool Put(XlsxCell cell);

    std::map<std::string, int> indexes_;
    std::vector<Sheet> sheets_;
    Sheet* current_ = nullptr;
};
