/*
 * Runs a picture puzzle in which the numbers beside each row and column give the lengths of its
 * filled runs. Init loads the picture, derives the numbers from it and builds cells and labels.
 * Presses and drags go through FillCell and EmptyCell, which keep m_fills in step with the cells
 * and have UpdateClues recolour the labels of the one column and one row touched. Releasing the
 * button wins once all labels agree; in the editor the fills are saved as the level instead.
 */
#include "minigames/glyphs/GlyphsCore.h"

#include <algorithm>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "core/TextureRegistry.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "minigames/EditorButton.h"
#include "ui/Text.h"

namespace {

// How the editor names itself in its save lines.
constexpr const char* kGlyphsEditorName = "Glyphs editor";

constexpr const char* kGlyphsAtlas = Parts::Glyphs::kAtlas;
constexpr const char* kGlyphsCoreBackground = "art/minigames/GlyphsBack.jpg";

// Label looks: the name kept on the number node and its tint.
struct LabelLook {
    const char* name;
    uint8_t r, g, b;
};
// SetLabels reads these names back from the number node to learn which look a label already has.
constexpr LabelLook kOpenLook{"BLACK", 255, 255, 255};
constexpr LabelLook kTooManyLook{"RED", 255, 150, 150};
constexpr LabelLook kAgreesLook{"GRAY", 150, 255, 150};

int GlyphsCoreCount(const std::vector<int>& values, int what) {
    return static_cast<int>(std::count(values.begin(), values.end(), what));
}

}  // namespace

CGlyphsCore::CGlyphsCore(int level) : CMiniGameCore(level) {}

CGlyphsCore::~CGlyphsCore() = default;

// The grid: cell (0, 0) centred on (484, 243) of the play area, cells 44 units apart; the
// clue numbers continue the same raster outward.
glm::vec2 CGlyphsCore::CellCentre(int column, int row) { return ScalePointI(484 + 44 * column, 243 + 44 * row); }

void CGlyphsCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

// The order matters: the save button precedes the level data because KeepsRefusedLevelFile is
// handed it, the grids precede the cells that write to them, and the clues precede their labels.
void CGlyphsCore::Init() {
    if (m_editorMode) {
        // Not attached: the core draws it last, at its own place on the screen.
        m_saveButton = MakeEditorButton(Parts::EditorButtons::kSave, "m_SaveButton", {50, 15}, {100, 100});
    }

    m_data = std::make_shared<CGlyphsData>(m_level);
    if (m_editorMode)
        m_keepFile = KeepsRefusedLevelFile(m_saveButton, kGlyphsEditorName, m_data->GetPath(), m_data->builtIn,
                                           m_data->partlyRead);
    // The level decides the size of the board; the grids, cells and clue places below are all
    // built from these two values.
    m_width = m_data->width;
    m_height = m_data->height;

    m_background = std::make_shared<CMinigameComponent>();
    m_background->SetImageWithPivot(kGlyphsCoreBackground, glm::vec2(0.0f, 0.0f));
    if (Core::Geometry* g = m_background->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    attach_node(m_background);

    m_grid = std::make_shared<CMinigameComponent>();
    m_grid->SetAtlasImage(kGlyphsAtlas, Parts::Glyphs::kGrid, Core::HTT::None);
    // A fixed place: it does not follow m_width or m_height.
    m_grid->SetPosition(ScalePointI(681, 440));
    attach_node(m_grid);

    // Both grids are indexed column first, so m_fills[column] is already a whole line, while a row
    // has to be gathered by RowOf.
    m_solution.assign(m_width, std::vector<int>(m_height, 0));
    m_fills.assign(m_width, std::vector<int>(m_height, 0));
    // The level lists its cells row by row: at width 10, column 3 of row 2 is entry 2 * 10 + 3 =
    // 23.
    for (int row = 0; row < m_height; ++row)
        for (int column = 0; column < m_width; ++column)
            m_solution[column][row] = m_data->cells[row * m_width + column];

    // Cells are kept row by row too, and SaveLevel relies on that order when it writes them back.
    m_cells.clear();
    for (int row = 0; row < m_height; ++row) {
        for (int column = 0; column < m_width; ++column) {
            auto cell = std::make_shared<CGlyphsSlot>();
            cell->Setup(CellCentre(column, row), float(column), float(row), true);
            m_cells.push_back(cell);
            attach_node(cell);
        }
    }
    // The editor starts from the stored picture (no labels yet, so no sound).
    if (m_editorMode) {
        // FillCell reaches UpdateClues before the clues are computed; that works because the clue
        // tables are read only through labels.
        for (int row = 0; row < m_height; ++row)
            for (int column = 0; column < m_width; ++column)
                if (m_solution[column][row] == 1) FillCell(GetCell(column, row));
    }

    // The numbers come from the stored picture, not from the fills, so later clicks recolour the
    // labels but never change what they say.
    ComputeClues();
    BuildLabels();
}

namespace {

// The runs of picture cells (value exactly 1) of one line into `positions` clue places,
// scanned from the line's far end: the last run lands in the last place, nearest the grid,
// and the places in front of the first run stay 0.
std::vector<int> RunsOfLine(const std::vector<int>& line, int positions) {
    std::vector<int> clues(positions, 0);
    int k = positions - 1;
    bool afterFilled = false;
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        if (*it == 1) {
            // Runs beyond the available places are dropped rather than written in front of the
            // vector.
            if (k >= 0) ++clues[k];
            afterFilled = true;
        } else {
            // Only the first empty cell after a run moves on to the next place, so wide gaps and
            // empty cells at the line's end use up none.
            if (afterFilled) --k;
            afterFilled = false;
        }
    }
    return clues;
}

}  // namespace

std::vector<int> CGlyphsCore::RowOf(const std::vector<std::vector<int>>& grid, int row) const {
    std::vector<int> line(m_width);
    for (int column = 0; column < m_width; ++column) line[column] = grid[column][row];
    return line;
}

// Column clues are stored as [column][place] and row clues as [place][row]. That matches the
// column and row given to each label in BuildLabels, so SetLabels can index both tables with the
// label's own pair. A column is as long as the board is high, hence its place count comes from
// m_height.
void CGlyphsCore::ComputeClues() {
    const int columnPositions = ClueCount(m_height);
    const int rowPositions = ClueCount(m_width);
    m_columnClues.assign(m_width, {});
    m_rowClues.assign(rowPositions, std::vector<int>(m_height, 0));
    for (int column = 0; column < m_width; ++column)
        m_columnClues[column] = RunsOfLine(m_solution[column], columnPositions);
    for (int row = 0; row < m_height; ++row) {
        const std::vector<int> clues = RunsOfLine(RowOf(m_solution, row), rowPositions);
        for (int k = 0; k < rowPositions; ++k) m_rowClues[k][row] = clues[k];
    }
}

// A null name leaves the new node's name alone, so the plain numbers from BuildLabels carry none
// of the look names.
std::shared_ptr<CMinigameComponent> CGlyphsCore::MakeNumber(int number, const char* name, uint8_t r, uint8_t g,
                                                            uint8_t b) const {
    auto node = std::make_shared<CMinigameComponent>();
    node->SetText(ToWString<int>(number, -1), kRomanFont40);
    if (name) node->SetName(name);
    if (const auto& text = node->GetText(); text && text->GetGeometry())
        text->GetGeometry()->SetColor(Core::MakeColor(r, g, b));
    return node;
}

void CGlyphsCore::BuildLabels() {
    const int columnPositions = ClueCount(m_height);
    const int rowPositions = ClueCount(m_width);
    m_columnLabels.clear();
    m_rowLabels.clear();
    for (int k = 0; k < columnPositions; ++k) {
        for (int column = 0; column < m_width; ++column) {
            const int number = m_columnClues[column][k];
            // A 0 is an unused place and gets no label, so a line's labels may begin at a later k,
            // and a line without picture cells has none.
            if (number == 0) continue;
            auto label = std::make_shared<CGlyphsSlot>();
            // The last place always lies one cell above the grid: with 5 places, k = 4 gives 243 -
            // 220 + 176 = 199, which is 44 less than the first row's 243.
            label->Setup(ScalePointI(484 + 44 * column, 243 - 44 * columnPositions + 44 * k), float(column), float(k),
                         false);
            label->SetContent(MakeNumber(number, nullptr, 255, 255, 255), CGlyphsSlot::Open);
            m_columnLabels.push_back(label);
            attach_node(label);
        }
    }
    for (int row = 0; row < m_height; ++row) {
        for (int k = 0; k < rowPositions; ++k) {
            const int number = m_rowClues[k][row];
            if (number == 0) continue;
            auto label = std::make_shared<CGlyphsSlot>();
            // The same raster turned sideways: with 5 places the last number stands at x 440, one
            // cell left of column 0.
            label->Setup(ScalePointI(484 - 44 * rowPositions + 44 * k, 243 + 44 * row), float(k), float(row), false);
            label->SetContent(MakeNumber(number, nullptr, 255, 255, 255), CGlyphsSlot::Open);
            m_rowLabels.push_back(label);
            attach_node(label);
        }
    }
}

// Gives the first cell that is hit, or null when the point is outside them all; callers must test
// for that.
GlyphsSlotPtr CGlyphsCore::FindCellAt(const glm::vec2& point) const {
    for (const GlyphsSlotPtr& cell : m_cells)
        if (cell->HitTestPoint(point)) return cell;
    return {};
}

void CGlyphsCore::FillCell(const GlyphsSlotPtr& cell) {
    // A cell that is already filled is left alone, so dragging over it again neither rebuilds its
    // labels nor repeats a sound.
    if (!cell || cell->GetState() == CGlyphsSlot::Filled) return;
    auto fill = std::make_shared<CMinigameComponent>();
    fill->SetAtlasImage(kGlyphsAtlas, Parts::Glyphs::kSelection, Core::HTT::GeometryMask);
    fill->SetScale(glm::vec2(1.1f, 1.1f));
    cell->SetContent(fill, CGlyphsSlot::Filled);
    const int column = int(cell->GetColumn()), row = int(cell->GetRow());
    // m_fills has to change before UpdateClues runs, because the line is judged from that grid and
    // not from the cells.
    m_fills[column][row] = 1;
    UpdateClues(column, row);
}

void CGlyphsCore::EmptyCell(const GlyphsSlotPtr& cell) {
    if (!cell || cell->GetState() == CGlyphsSlot::Empty) return;
    cell->ClearContent();
    const int column = int(cell->GetColumn()), row = int(cell->GetRow());
    m_fills[column][row] = 0;
    UpdateClues(column, row);
}

// Keeps the order of m_columnLabels, which BuildLabels fills by rising k, so the labels come top
// to bottom, the order in which CheckLine expects the runs.
std::vector<GlyphsSlotPtr> CGlyphsCore::ColumnLabelsOf(int column) const {
    std::vector<GlyphsSlotPtr> labels;
    for (const GlyphsSlotPtr& label : m_columnLabels)
        if (int(label->GetColumn()) == column) labels.push_back(label);
    return labels;
}

// Here the order is left to right, again by rising k.
std::vector<GlyphsSlotPtr> CGlyphsCore::RowLabelsOf(int row) const {
    std::vector<GlyphsSlotPtr> labels;
    for (const GlyphsSlotPtr& label : m_rowLabels)
        if (int(label->GetRow()) == row) labels.push_back(label);
    return labels;
}

// Expects as many filled cells as the picture has in this line; UpdateLine calls it only then. So
// a line without numbers, or with the single number 1, agrees without a scan.
int CGlyphsCore::CheckLine(const std::vector<int>& numbers, const std::vector<int>& fills) const {
    if (numbers.empty() || (numbers.size() == 1 && numbers[0] == 1)) return CGlyphsSlot::Agrees;
    size_t start = 0;
    for (int n : numbers) {
        int run = 0;
        for (size_t i = start; i < fills.size(); ++i) {
            if (fills[i] == 1) {
                if (++run > n) return CGlyphsSlot::Open;
            } else if (run > 0) {
                if (run < n) return CGlyphsSlot::Open;
                start = i + 1;  // a run of exactly n, ended by this empty cell
                break;
            }
        }
        // The end of the line ends this number's scan; the next one starts where it did.
    }
    return CGlyphsSlot::Agrees;
}

// Gives all labels of one line the same state. The two flags are only ever raised, never cleared,
// so the caller can gather a column and a row in them and play each sound at most once per move.
void CGlyphsCore::SetLabels(const std::vector<GlyphsSlotPtr>& labels, int state, bool& agreesRaised,
                            bool& tooManyRaised) {
    for (const GlyphsSlotPtr& label : labels) {
        // A label does not tell which side it belongs to, so membership in m_columnLabels picks
        // the clue table.
        const bool isColumn = std::find(m_columnLabels.begin(), m_columnLabels.end(), label) != m_columnLabels.end();
        const int number = isColumn ? m_columnClues[int(label->GetColumn())][int(label->GetRow())]
                                    : m_rowClues[int(label->GetColumn())][int(label->GetRow())];
        const std::string current = label->GetContent() ? label->GetContent()->GetName() : std::string();
        if (state == CGlyphsSlot::TooMany) {
            // Already red: kept as it is, and no new sound.
            if (current == kTooManyLook.name) continue;
            label->SetContent(MakeNumber(number, kTooManyLook.name, kTooManyLook.r, kTooManyLook.g, kTooManyLook.b),
                              CGlyphsSlot::TooMany);
            tooManyRaised = true;
        } else if (state == CGlyphsSlot::Agrees) {
            // Labels that already agree raise nothing, so the sound marks the moment a line
            // becomes right.
            if (current == kAgreesLook.name) continue;
            label->SetContent(MakeNumber(number, kAgreesLook.name, kAgreesLook.r, kAgreesLook.g, kAgreesLook.b),
                              CGlyphsSlot::Agrees);
            agreesRaised = true;
        } else {
            // Open is rebuilt every time.
            label->SetContent(MakeNumber(number, kOpenLook.name, kOpenLook.r, kOpenLook.g, kOpenLook.b),
                              CGlyphsSlot::Open);
        }
    }
}

void CGlyphsCore::UpdateLine(const std::vector<GlyphsSlotPtr>& labels, const std::vector<int>& numbers,
                             const std::vector<int>& fills, const std::vector<int>& picture, bool& agreesRaised,
                             bool& tooManyRaised) {
    // The count decides first and the order of runs only on a tie. For a picture line of 3 cells,
    // 4 fills are too many wherever they are, 2 leave the line open, and exactly 3 go to
    // CheckLine.
    const int filled = GlyphsCoreCount(fills, 1);
    const int pictureCells = GlyphsCoreCount(picture, 1);
    const int state = filled > pictureCells   ? CGlyphsSlot::TooMany
                      : filled < pictureCells ? CGlyphsSlot::Open
                                              : CheckLine(numbers, fills);
    SetLabels(labels, state, agreesRaised, tooManyRaised);
}

void CGlyphsCore::UpdateClues(int column, int row) {
    bool agreesRaised = false;
    bool tooManyRaised = false;

    const std::vector<GlyphsSlotPtr> columnLabels = ColumnLabelsOf(column);
    std::vector<int> numbers;
    // The numbers are taken through the labels, which leaves out the unused places that hold 0.
    for (const GlyphsSlotPtr& label : columnLabels) numbers.push_back(m_columnClues[column][int(label->GetRow())]);
    UpdateLine(columnLabels, numbers, m_fills[column], m_solution[column], agreesRaised, tooManyRaised);

    const std::vector<GlyphsSlotPtr> rowLabels = RowLabelsOf(row);
    numbers.clear();
    for (const GlyphsSlotPtr& label : rowLabels) numbers.push_back(m_rowClues[int(label->GetColumn())][row]);
    UpdateLine(rowLabels, numbers, RowOf(m_fills, row), RowOf(m_solution, row), agreesRaised, tooManyRaised);

    // "Complete" first, then "mess up", when one move did both.
    if (agreesRaised) PlayEffect(Sounds::kGlyphsCompleteRow);
    if (tooManyRaised) PlayEffect(Sounds::kGlyphsMessUp);
}

// Judges by the labels, not by comparing m_fills with m_solution, so a different filling with the
// same runs counts as solved as well.
bool CGlyphsCore::AllLabelsAgree() const {
    for (const GlyphsSlotPtr& label : m_columnLabels)
        if (label->GetState() != CGlyphsSlot::Agrees) return false;
    for (const GlyphsSlotPtr& label : m_rowLabels)
        if (label->GetState() != CGlyphsSlot::Agrees) return false;
    return true;
}

bool CGlyphsCore::MouseDown(const glm::vec2& point) {
    if (m_finished) return false;
    m_buttonHeld = true;
    // Null when the press misses the cells; MouseMove and MouseUp then do nothing with this press.
    m_pressedCell = FindCellAt(point);
    if (m_pressedCell) {
        PlayEffect(Sounds::kGlyphsFillInCell);
        // The first cell's state fixes the mode for the whole drag: starting on a filled cell only
        // empties, starting on an empty one only fills.
        if (m_pressedCell->GetState() == CGlyphsSlot::Filled) {
            m_dragFill = false;
            EmptyCell(m_pressedCell);
        } else {
            m_dragFill = true;
            FillCell(m_pressedCell);
        }
    }
    if (m_editorMode && m_saveButton && m_saveButton->HitTest(int(point.x), int(point.y))) SaveLevel();
    return false;
}

bool CGlyphsCore::MouseMove(const glm::vec2& point) {
    if (m_finished) return false;
    if (!m_buttonHeld || !m_pressedCell) return false;
    const GlyphsSlotPtr cell = FindCellAt(point);
    // The pressed cell was already changed by MouseDown. Other cells may be crossed repeatedly,
    // since FillCell and EmptyCell ignore a cell already in the wanted state.
    if (!cell || (cell->GetColumn() == m_pressedCell->GetColumn() && cell->GetRow() == m_pressedCell->GetRow()))
        return false;
    if (m_dragFill)
        FillCell(cell);
    else
        EmptyCell(cell);
    return false;
}

bool CGlyphsCore::MouseUp(const glm::vec2& point) {
    m_buttonHeld = false;
    if (m_pressedCell) {
        // Tested only on release and only if the press began on a cell, so a drag that passes
        // through a solved state and goes on does not win.
        if (AllLabelsAgree() && !m_editorMode) Win();
        m_pressedCell.reset();
    }
    return false;
}

// Drawn back to front, so fills cover the grid picture.
void CGlyphsCore::Draw() {
    if (m_background) m_background->Render();
    if (m_grid) m_grid->DrawIfVisible();
    for (const GlyphsSlotPtr& cell : m_cells) cell->DrawIfVisible();
    for (const GlyphsSlotPtr& label : m_columnLabels) label->DrawIfVisible();
    for (const GlyphsSlotPtr& label : m_rowLabels) label->DrawIfVisible();
    if (m_editorMode && m_saveButton) m_saveButton->Render();
}

bool CGlyphsCore::SaveLevel() {
    // Emptied first because the loop appends; what is saved is the current fills, while m_solution
    // and the clues keep the picture loaded by Init.
    m_data->cells.clear();
    m_data->width = m_width;
    m_data->height = m_height;
    for (const GlyphsSlotPtr& cell : m_cells) m_data->cells.push_back(cell->GetState() == CGlyphsSlot::Filled ? 1 : 0);
    // A failed save tints the save button, so the designer sees it in the editor.
    return SaveEditorLevel(m_saveButton, kGlyphsEditorName, m_data->GetPath(), m_keepFile, {},
                           [this] { return m_data->Save(); });
}
