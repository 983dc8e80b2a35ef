/*
 * Keeps a grid of tile and chip sprites under one root node and shows a rectangular part of it by
 * switching sprite visibility and shifting the root. Build has to come first: it sets the sizes
 * and fills the column-by-column sprite tables that the other methods index. Moves are only made
 * here; they advance once the caller adds them to the board's worker, which Update drives, and
 * Reset drops them.
 */
#include "frontend/help/HField.h"

#include <string>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "core/Interpolation.h"
#include "core/MinigameComponent.h"
#include "core/Tween.h"

namespace {
// 78 layout units times the content factor 1.0, truncated.
constexpr int kHelpCellSize = 78;
}  // namespace

std::string HelpChipPath(int kind) { return Parts::kHelpChip(kind); }

std::string HelpTileFrame(int column, int row) { return Parts::kCellTile(1, (column + row) % 2); }

CHField::CHField() : m_CellSize(kHelpCellSize) {}

CHField::~CHField() = default;

void CHField::Update(float dt) { m_Worker.UpdateActions(dt); }

glm::vec2 CHField::CellCorner(int column, int row) const {
    return {static_cast<float>(m_CellSize * column), static_cast<float>(m_CellSize * row)};
}

void CHField::Build(int columns, int rows, int viewColumn, int viewRow, int viewColumns, int viewRows,
                    std::vector<int> kinds, const std::shared_ptr<Core::CNode>& extra) {
    m_Columns = columns;
    m_Rows = rows;
    m_ViewColumns = viewColumns;
    m_ViewRows = viewRows;
    m_Tiles.assign(static_cast<size_t>(columns), {});
    m_Chips.assign(static_cast<size_t>(columns), {});

    m_Root = Core::CreateNode();
    attach_node(m_Root);

    // A tile is placed by its centre, a chip by its corner, so only tiles get this offset: with
    // 78-unit cells, tile (1, 0) stands at (117, 39) and its chip at (78, 0).
    const int half = m_CellSize / 2;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            auto tile = std::make_shared<CMinigameComponent>();
            tile->SetAtlasImage(kCellsSheetPath, HelpTileFrame(c, r), Core::HTT::Geometry);
            m_Root->attach_node(tile);
            tile->SetPosition(CellCorner(c, r) + glm::vec2(static_cast<float>(half)));
            m_Tiles[static_cast<size_t>(c)].push_back(tile);
        }
    }
    if (extra) m_Root->attach_node(extra);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // With 3 rows, cell (2, 1) reads entry 7; a cell past the end of the list gets kind 0.
            const size_t index = static_cast<size_t>(c * rows + r);
            auto chip = std::make_shared<CMinigameComponent>();
            chip->SetImage(HelpChipPath(index < kinds.size() ? kinds[index] : 0));
            m_Root->attach_node(chip);
            chip->SetPosition(CellCorner(c, r));
            m_Chips[static_cast<size_t>(c)].push_back(chip);
        }
    }
    m_StartViewColumn = viewColumn;
    m_StartViewRow = viewRow;
    SetView(viewColumn, viewRow);
}

// With 3 view columns, column 2 shows columns 2 to 4 and moves the root to x = -156. Before Build
// the grid is empty, so this only records the cell.
void CHField::SetView(int column, int row) {
    m_ViewColumn = column;
    m_ViewRow = row;
    for (int c = 0; c < m_Columns; ++c) {
        for (int r = 0; r < m_Rows; ++r) {
            const bool shown = c >= column && c < column + m_ViewColumns && r >= row && r < row + m_ViewRows;
            m_Tiles[static_cast<size_t>(c)][static_cast<size_t>(r)]->SetVisible(shown);
            m_Chips[static_cast<size_t>(c)][static_cast<size_t>(r)]->SetVisible(shown);
        }
    }
    if (m_Root) m_Root->SetPosition(-CellCorner(column, row));
}

void CHField::Reset() {
    // Must empty the worker, or an unfinished move would pull its chip away again at the next
    // Update.
    m_Worker.ClearActions();
    SetView(m_StartViewColumn, m_StartViewRow);
    for (int c = 0; c < m_Columns; ++c) {
        for (int r = 0; r < m_Rows; ++r) {
            const auto& chip = m_Chips[static_cast<size_t>(c)][static_cast<size_t>(r)];
            chip->SetPosition(CellCorner(c, r));
            chip->SetOpacity(1.0f);
        }
    }
}

// The cell must lie inside the built grid, as the indices go unchecked. The reference points into
// the table, so Build invalidates it.
const std::shared_ptr<CMinigameComponent>& CHField::GetChip(int column, int row) const {
    return m_Chips[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

const std::shared_ptr<CMinigameComponent>& CHField::GetTile(int column, int row) const {
    return m_Tiles[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

ActionPtr CHField::MoveChipToCell(int column, int row, const glm::vec2& cell) {
    return MoveChipToCell(column, row, cell, kMoveTime);
}

ActionPtr CHField::MoveChipToCell(int column, int row, const glm::vec2& cell, float seconds) {
    const auto& chip = GetChip(column, row);
    // Cell (1.5, 2) gives the target (117, 156).
    const glm::vec2 to = static_cast<float>(m_CellSize) * cell;
    return DoMove(chip, seconds, DoLineVec(chip->GetPosition(), to), true);
}
