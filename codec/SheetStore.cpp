/*
 * Turns comma-separated text into named sheets of rows and answers cell queries on one selected
 * sheet. Load fills the sheet map and leaves nothing selected, so SelectSheet has to follow it
 * before the getters return data. The selection is a pointer into the map, and the getters answer
 * 0 or an empty text when it is null or an index is out of range.
 */
#include "codec/SheetStore.h"

namespace {

std::vector<std::string> SplitCells(std::string_view line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            // Only an empty piece after the last comma is lost: "x,y," gives two cells, "x,y,,"
            // gives three, the third one empty.
            if (start < line.size())
                cells.emplace_back(line.substr(start));
            break;
        }
        cells.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return cells;
}

}  // namespace

void SheetStore::Load(std::string_view text)
{
    std::string current;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string> cells = SplitCells(line);
        if (cells.empty())
            continue;
        if (cells.size() == 1) {
            current = cells[0];
            // Creates the sheet even if no row follows; a name met before keeps its rows and later
            // ones are appended.
            m_sheets[current];
            continue;
        }
        m_sheets[current].push_back(std::move(cells));
    }
    m_rows = nullptr;
}

void SheetStore::SelectSheet(const std::string& name)
{
    m_current = name;
    const auto it = m_sheets.find(name);
    m_rows = it == m_sheets.end() ? nullptr : &it->second;
}

int SheetStore::GetRowCount() const { return m_rows ? static_cast<int>(m_rows->size()) : 0; }

int SheetStore::GetColumnCount() const
{
    // The first row sets the width; rows may differ in length, so use GetCellCount for a given
    // row.
    return m_rows && !m_rows->empty() ? static_cast<int>((*m_rows)[0].size()) : 0;
}

int SheetStore::GetCellCount(int row) const
{
    if (!m_rows || row < 0 || row >= GetRowCount())
        return 0;
    return static_cast<int>((*m_rows)[row].size());
}

std::string SheetStore::GetCell(int row, int column) const
{
    if (!m_rows || row < 0 || row >= GetRowCount() || column < 0)
        return {};
    const auto& cells = (*m_rows)[row];
    return column < static_cast<int>(cells.size()) ? cells[column] : std::string{};
}
