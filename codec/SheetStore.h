#pragma once
// The definition workbook while loading: sheets of rows of cell texts.
#include <map>
#include <string>
#include <string_view>
#include <vector>

class SheetStore {
public:
    // Lines end with LF (a CR before it is dropped), cells are separated by ','. A line of one cell
    // starts a sheet of that name, every other line is a row of the current sheet. An empty last
    // cell is dropped and blank lines are skipped.
    void Load(std::string_view text);

    void SelectSheet(const std::string& name);
    int GetRowCount() const;
    int GetColumnCount() const;
    std::string GetCell(int row, int column) const;
    int GetCellCount(int row) const;

private:
    using Rows = std::vector<std::vector<std::string>>;
    std::map<std::string, Rows> m_sheets;
    std::string m_current;
    const Rows* m_rows = nullptr;
};
