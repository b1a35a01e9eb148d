/*
 * Gathers cells in memory and writes them out as a new workbook in Save. The constructor fills the
 * first sheet from the template, after which SelectSheet must come before WriteText and
 * WriteNumber; both store through Put. Save changes nothing in the book.
 */
#include "historyview/XlsxBook.h"

#include <xlsxwriter.h>

namespace {

// The limits of an XLSX sheet: 1048576 rows and columns A to XFD. Rows and columns count from 0
// here, so Put refuses these values themselves.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

}  // namespace

XlsxBook::XlsxBook(const std::string& templatePath) {
    XlsxSheetContent content;
    const bool loaded = ReadXlsxFirstSheet(templatePath, content) && !content.name.empty();
    sheets_.push_back(Sheet{loaded ? content.name : "sheet1", {}});
    // Selected just for the copying, because Put needs a current sheet. The pointer goes into the
    // vector, so adding sheets later would leave a selected one dangling.
    current_ = &sheets_.front();
    // A cell the sheet cannot hold would make the whole save fail: it is dropped.
    for (XlsxCell& cell : content.cells) Put(std::move(cell));
    current_ = nullptr;
    for (size_t i = 0; i < sheets_.size(); ++i) indexes_[sheets_[i].name] = int(i);
}

XlsxBook::~XlsxBook() { indexes_.clear(); }

// A bad index leaves the earlier selection as it was.
bool XlsxBook::SelectSheet(int index) {
    if (index < 0 || size_t(index) >= sheets_.size()) return false;
    current_ = &sheets_[size_t(index)];
    return true;
}

// The map is keyed by row and then column, so Save hands the cells to the library row by row,
// whatever order they were written in.
bool XlsxBook::Put(XlsxCell cell) {
    if (current_ == nullptr || cell.row < 0 || cell.row >= kMaxRows || cell.column < 0 || cell.column >= kMaxColumns)
        return false;
    current_->cells[{cell.row, cell.column}] = std::move(cell);
    return true;
}

bool XlsxBook::WriteText(int row, int column, const std::string& utf8) {
    XlsxCell cell;
    cell.row = row;
    cell.column = column;
    cell.text = utf8;
    return Put(std::move(cell));
}

bool XlsxBook::WriteNumber(int row, int column, double value) {
    XlsxCell cell;
    cell.row = row;
    cell.column = column;
    cell.number = true;
    cell.value = value;
    return Put(std::move(cell));
}

bool XlsxBook::Save(const std::string& path) const {
    lxw_workbook* book = workbook_new(path.c_str());
    if (book == nullptr) return false;
    bool ok = true;
    for (const Sheet& sheet : sheets_) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
        // With a null name the library picks a default one, so the cells are still exported under
        // another sheet name.
        if (ws == nullptr) ws = workbook_add_worksheet(book, nullptr);  // a name the library refuses
        if (ws == nullptr) {
            ok = false;
            break;
        }
        for (const auto& [place, cell] : sheet.cells) {
            const lxw_error e = cell.number
                                    ? worksheet_write_number(ws, lxw_row_t(place.first), lxw_col_t(place.second), cell.value, nullptr)
                                    : worksheet_write_string(ws, lxw_row_t(place.first), lxw_col_t(place.second),
                                                             cell.text.c_str(), nullptr);
            // The write has already been made when ok is tested, so one failed cell does not stop
            // the later ones, but Save still returns false.
            ok = ok && e == LXW_NO_ERROR;
        }
    }
    // Closing writes the file; it also frees the book when the writes above failed.
    const lxw_error closed = workbook_close(book);
    return ok && closed == LXW_NO_ERROR;
}
