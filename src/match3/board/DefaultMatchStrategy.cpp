#include "match3/board/DefaultMatchStrategy.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Constants.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Random.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/strategies/BoardCards.h"

namespace Match {
namespace {

constexpr int kNoTutorialCell = -666;
constexpr int kGemTypes = 5;
constexpr int kNewGemRedraws = 10;
constexpr int kRefillRedraws = 20;
constexpr int kGlowingGroupSize = 5;
constexpr float kStartIdleTime = 2.5f;

// The square a glowing piece blasts, relative to its own cell, and the id of its report.
struct Blast {
    int attribute;
    int left, right, top, bottom;
    int id;
};
// Tested in this order; the first attribute found decides. The even sizes are off centre.
constexpr Blast kBlasts[] = {
    {CA_GlowingPiece5, -1, 1, -1, 1, 3},
    {CA_GlowingPiece6, -1, 2, -2, 1, 4},
    {CA_GlowingPiece7, -2, 2, -2, 2, 5},
    {CA_GlowingPieceX, -2, 3, -2, 3, 6},
};

void PostTutorial(const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(kTutorialsLayerName)) layer->PostMessage(Message(command, text));
}

std::string NumberText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

int RandomGem() { return Core::Rand() % kGemTypes + 1; }

void StopSqueeze(Cell* cell) {
    if (auto squeeze = cell->squeezeAction.lock()) squeeze->Stop();
}

// The cell table without a call and a range test per cell, for the passes over the whole
// map; positions are inside the map, which lies inside the table.
class Grid {
public:
    Grid() : m_Cells(GetGameField().cells) {}
    Cell* At(int x, int y) const {
        const std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(kGridSize) * y;
        return index < m_Cells.size() ? m_Cells[index].get() : nullptr;
    }

private:
    const std::vector<std::unique_ptr<Cell>>& m_Cells;
};

// The map's size clamped to the cell table.
glm::ivec2 MapSize(const CMatchBoard& board) {
    const glm::ivec2 size = board.GetMapSize();
    return {std::clamp(size.x, 0, kGridSize), std::clamp(size.y, 0, kGridSize)};
}

// Where a falling or sliding chip may go next.
bool IsOpenTarget(const CMatchBoard& board, const Cell* cell) {
    return cell && !cell->HasChip() && cell->enabled && !cell->locked && board.IsCellInWindow(cell);
}

using Run = std::vector<Cell*>;

// Lines (rows or columns, by their index) of at least three cells, sorted along the line and
// cut into runs wherever two neighbours are more than one cell apart.
std::vector<Run> CutRuns(std::map<int, Run>& lines, bool alongX) {
    std::vector<Run> runs;
    auto along = [alongX](const Cell* c) { return alongX ? c->boardPos.x : c->boardPos.y; };
    for (auto& [index, line] : lines) {
        if (line.size() < 3) continue;
        std::sort(line.begin(), line.end(), [&](const Cell* a, const Cell* b) { return along(a) < along(b); });
        Run run;
        for (Cell* cell : line) {
            if (!run.empty() && along(cell) - along(run.back()) > 1) {
                runs.push_back(std::move(run));
                run.clear();
            }
            run.push_back(cell);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

bool Shares(const Run& a, const Run& b) {
    return std::any_of(a.begin(), a.end(), [&](Cell* c) { return std::find(b.begin(), b.end(), c) != b.end(); });
}

}  // namespace

std::shared_ptr<CDefaultMatchStrategy> MakeDefaultMatchStrategy() { return std::make_shared<CDefaultMatchStrategy>(); }

CDefaultMatchStrategy::CDefaultMatchStrategy()
    : m_IdleTime(kStartIdleTime), m_Tutorial2Shown(g_Setting().IsTutorialShowed("Tutorial_2")) {}

// ---- selection --------------------------------------------------------------------------------

bool CDefaultMatchStrategy::IsSelectable(CMatchBoard&, Cell* cell) {
    return cell && cell->enabled && cell->visible && !cell->locked && cell->HasChip() &&
           !cell->chipAttributes.contains(CA_DontMove) && !cell->tileAttributes.contains(CA_DontMove);
}

bool CDefaultMatchStrategy::CanSwap(CMatchBoard& board, Cell* a, Cell* b) {
    if (!IsSelectable(board, a) || !IsSelectable(board, b)) return false;
    return std::abs(a->boardPos.x - b->boardPos.x) + std::abs(a->boardPos.y - b->boardPos.y) == 1;
}

// ---- matches ----------------------------------------------------------------------------------

bool CDefaultMatchStrategy::IsMatchable(const CMatchBoard& board, const Cell* cell) const {
    if (!cell || !cell->enabled || !cell->HasChip() || cell->locked) return false;
    const int x = cell->boardPos.x, y = cell->boardPos.y;
    if (y < board.GetMapSize().y - 1) {
        const Cell* below = board.GetCell(x, y + 1);
        if (below && !below->HasChip() && below->enabled)
            return cell->tileType > 0 && cell->tileAttributes.contains(CA_DontMove);
    }
    return true;
}

void CDefaultMatchStrategy::FindMatches(CMatchBoard& board, CellList& matched, bool testOnly) {
    KeySet keys;
    for (Cell* cell : matched) keys.insert(cell->GetKey());
    auto add = [&](Cell* cell) {
        if (keys.insert(cell->GetKey()).second) matched.push_back(cell);
    };
    // Three matchable chips of one type, the last first.
    auto triple = [&](Cell* a, Cell* b, Cell* c) {
        if (!IsMatchable(board, a) || !IsMatchable(board, b) || !IsMatchable(board, c)) return;
        if (a->chipType != b->chipType || b->chipType != c->chipType) return;
        add(a);
        add(b);
        add(c);
    };
    const CellWindow& v = board.GetViewWindow();
    for (int y = v.y0; y <= v.y1; ++y)
        for (int x = v.x0 + 2; x <= v.x1; ++x)
            triple(board.GetCell(x, y), board.GetCell(x - 1, y), board.GetCell(x - 2, y));
    for (int x = v.x0; x <= v.x1; ++x)
        for (int y = v.y0 + 2; y <= v.y1; ++y)
            triple(board.GetCell(x, y), board.GetCell(x, y - 1), board.GetCell(x, y - 2));
    if (testOnly) return;

    // Each piece of the lines goes off once; what its blast reaches explodes in the chain.
    const CellList lines = matched;
    for (Cell* cell : lines) Explode(board, cell, matched, keys);
    FormGlowingGroups(board, matched);
}

// ---- glowing pieces ---------------------------------------------------------------------------

bool CDefaultMatchStrategy::Explode(CMatchBoard& board, Cell* piece, CellList& list, KeySet& keys) {
    const Blast* blast = nullptr;
    for (const Blast& b : kBlasts) {
        if (piece->chipAttributes.contains(b.attribute)) {
            blast = &b;
            break;
        }
    }
    if (!blast) return false;
    const glm::ivec2 at = piece->boardPos;
    for (int dx = blast->left; dx <= blast->right; ++dx) {
        for (int dy = blast->top; dy <= blast->bottom; ++dy) {
            Cell* cell = board.GetCell(at.x + dx, at.y + dy);
            if (!cell || !(IsMatchable(board, cell) || cell->cellType == CT_Crate)) continue;
            if (!keys.insert(cell->GetKey()).second) continue;
            list.push_back(cell);
            cell->chipAttributes.insert(CA_SpecialChecked);
            Explode(board, cell, list, keys);
        }
    }
    board.SetBoardValue(BVT_GlowingPieceExplode, blast->id, 0.0f, at);
    return true;
}

bool CDefaultMatchStrategy::ExplodeGlowingPieces(CMatchBoard& board, CellList& cells) {
    KeySet keys;
    for (Cell* cell : cells) keys.insert(cell->GetKey());
    bool any = false;
    // end() is read anew each time: the walk reaches the cells the blasts append.
    for (auto it = cells.begin(); it != cells.end(); ++it) any = Explode(board, *it, cells, keys) || any;
    return any;
}

void CDefaultMatchStrategy::FormGlowingGroups(CMatchBoard& board, CellList& list) {
    const int refresh = board.GetRefreshType();
    if ((refresh != RF_Settle && refresh != RF_Swap) || list.size() < kGlowingGroupSize) return;
    std::map<int, Run> byChip;
    for (Cell* cell : list)
        if (!cell->chipAttributes.contains(CA_SpecialChecked)) byChip[cell->chipType].push_back(cell);
    for (auto& [chip, cells] : byChip) {
        std::map<int, Run> rows, columns;
        for (Cell* cell : cells) {
            rows[cell->boardPos.y].push_back(cell);
            columns[cell->boardPos.x].push_back(cell);
        }
        std::vector<Run> rowRuns = CutRuns(rows, true);
        std::vector<Run> columnRuns = CutRuns(columns, false);
        // A column run joins the first row run it crosses; both are then spent.
        std::vector<Run> shapes;
        for (Run& column : columnRuns) {
            for (Run& row : rowRuns) {
                if (!Shares(column, row)) continue;
                Run shape = column;
                for (Cell* cell : row)
                    if (std::find(shape.begin(), shape.end(), cell) == shape.end()) shape.push_back(cell);
                shapes.push_back(std::move(shape));
                column.clear();
                row.clear();
                break;
            }
        }
        for (const std::vector<Run>* runs : {&columnRuns, &rowRuns, &shapes})
            for (const Run& run : *runs) TryGlowingGroup(board, CellList(run.begin(), run.end()), list);
    }
}

bool CDefaultMatchStrategy::TryGlowingGroup(CMatchBoard& board, const CellList& group, CellList& list) {
    // The fly-together reports its match as it starts, so only the move's first group passes.
    if (group.size() < kGlowingGroupSize || board.GetMatchCounter() != 0) return false;
    const std::vector<Cell*>& pair = board.GetSwapPair();
    const bool swapped = std::any_of(group.begin(), group.end(), [&](const Cell* cell) {
        return std::any_of(pair.begin(), pair.end(), [&](const Cell* s) { return s && s->boardPos == cell->boardPos; });
    });
    if (!swapped) return false;
    for (Cell* cell : group) {
        if (cell->tileType > TT_Normal_2) board.AddParallelAction(MakeGetTileAction(board, cell));
        list.remove(cell);
    }
    board.AddParallelAction(MakeFlyCellToCenterAction(board, group));
    return true;
}

// ---- new gems ---------------------------------------------------------------------------------

int CDefaultMatchStrategy::NewGemAt(CMatchBoard& board, int x, int y) {
    int t = RandomGem();
    if (x == -1 || y == -1) return t;
    for (int i = 0; i < kNewGemRedraws; ++i) {
        const bool left = x >= 2 && board.GetChipTypeAt(x - 1, y) == t;
        const bool above = y >= 2 && board.GetChipTypeAt(x, y - 1) == t;
        if (!left && !above) break;
        t = RandomGem();
    }
    return t;
}

int CDefaultMatchStrategy::NewGem(CMatchBoard& board) { return NewGemAt(board, -1, -1); }

int CDefaultMatchStrategy::RefillGemAt(const CMatchBoard& board, int x, int y) const {
    const glm::ivec2 size = board.GetMapSize();
    int t = RandomGem();
    for (int i = 0; i < kRefillRedraws; ++i) {
        const bool same =
            (x >= 2 && board.GetChipTypeAt(x - 1, y) == t) || (y >= 2 && board.GetChipTypeAt(x, y - 1) == t) ||
            (x < size.x && board.GetChipTypeAt(x + 1, y) == t) || (y < size.y && board.GetChipTypeAt(x, y + 1) == t);
        if (!same) break;
        t = RandomGem();
    }
    return t;
}

// ---- settling ---------------------------------------------------------------------------------

void CDefaultMatchStrategy::SettleBoard(CMatchBoard& board, CellList& matched) {
    ClearPass(board, matched);
    RefillOutOfView(board);
    FallPass(board);
    RefillOutOfView(board);
    SpawnPass(board);
}

void CDefaultMatchStrategy::ClearPass(CMatchBoard& board, CellList& list) {
    FindMatches(board, list, false);
    Setting& setting = g_Setting();
    for (auto it = list.begin(); it != list.end();) {
        Cell* cell = *it;
        // A chip held by its tile is cleared but not reported.
        const bool unreported = cell->tileAttributes.contains(CA_DontMove);
        if (cell->tileType > TT_Normal_2) board.AddParallelAction(MakeGetTileAction(board, cell));
        if (cell->GetKey() == setting.LastGlowingPieceCell) {
            PostTutorial(kHideTutorialMsg, "Tutorial_4");
            setting.LastGlowingPieceCell = kNoTutorialCell;
        }
        if (cell->chipAttributes.contains(CA_DontDelete))
            cell->chipAttributes.erase(CA_DontDelete);
        else
            board.AddParallelAction(MakeGetCellAction(board, cell, true));
        it = unreported ? list.erase(it) : std::next(it);
    }
    if (!list.empty()) {
        m_IdleTime = 0.0f;
        m_PossibleMoves.clear();
    }
}

void CDefaultMatchStrategy::RefillOutOfView(CMatchBoard& board) {
    const glm::ivec2 size = MapSize(board);
    const CellWindow& v = board.GetViewWindow();
    const Grid grid;
    for (int y = 0; y < size.y; ++y) {
        const bool rowInView = y >= v.y0 && y <= v.y1;
        for (int x = 0; x < size.x; ++x) {
            if (rowInView && x >= v.x0 && x <= v.x1) {
                x = v.x1;  // the rest of the view's row
                continue;
            }
            Cell* cell = grid.At(x, y);
            if (!cell || cell->HasChip() || cell->locked || !cell->enabled || cell->cellType != CT_Normal) continue;
            cell->chipType = RefillGemAt(board, x, y);
            ++m_Refilled;
        }
    }
}

void CDefaultMatchStrategy::FallPass(CMatchBoard& board) {
    const glm::ivec2 size = MapSize(board);
    const Grid grid;
    Setting& setting = g_Setting();
    bool moved = false;
    // A chip moves only into a cell of the view window, so only the view, the row above it
    // and, for slides, the columns beside it can hold a chip that moves; the sweeps skip the
    // rest of the map, whose cells could never pass the tests below.
    const CellWindow& v = board.GetViewWindow();
    const int top = std::max(v.y0 - 1, 0);
    const int bottom = std::min(v.y1 - 1, size.y - 2);

    // Straight down, to the lowest of the free cells below.
    for (int y = bottom; y >= top; --y) {
        for (int x = std::max(v.x0, 0); x <= std::min(v.x1, size.x - 1); ++x) {
            Cell* cell = grid.At(x, y);
            if (!cell || !cell->enabled || !cell->HasChip() || cell->tileAttributes.contains(CA_DontMove)) continue;
            Cell* below = grid.At(x, y + 1);
            if (!IsOpenTarget(board, below)) continue;
            if (cell->locked) {
                StopSqueeze(cell);
                continue;
            }
            // A locked empty cell is being cleared: a chip landing there would be wiped.
            Cell* landing = below;
            for (int ly = y + 2; ly < size.y; ++ly) {
                Cell* next = grid.At(x, ly);
                if (!next || next->HasChip() || !next->enabled || next->locked) break;
                landing = next;
            }
            board.AddParallelAction(MakeFallCellAction(board, cell, landing));
            cell->chipType = 0;
            moved = true;
            if (cell->GetKey() == setting.LastGlowingPieceCell) {
                setting.LastGlowingPieceCell = below->GetKey();
                PostTutorial("4SetY", NumberText(below->GetPixelPosition().y));
            }
        }
    }

    // One cell down to the side, the lower right first.
    for (int y = bottom; y >= top; --y) {
        for (int x = std::max(v.x0 - 1, 0); x <= std::min(v.x1 + 1, size.x - 1); ++x) {
            Cell* cell = grid.At(x, y);
            if (!cell || !cell->enabled || !cell->HasChip() || cell->chipAttributes.contains(CA_DontMove) ||
                cell->tileAttributes.contains(CA_DontMove))
                continue;
            Cell* target = nullptr;
            if (x < size.x - 1 && IsOpenTarget(board, grid.At(x + 1, y + 1)))
                target = grid.At(x + 1, y + 1);
            else if (x > 0 && IsOpenTarget(board, grid.At(x - 1, y + 1)))
                target = grid.At(x - 1, y + 1);
            if (!target) continue;
            if (cell->locked) {
                StopSqueeze(cell);
                continue;
            }
            board.AddParallelAction(MakeFallCellAction(board, cell, target));
            cell->chipType = 0;
            moved = true;
        }
    }
    if (moved) board.SetBoardValue(BVT_ChipsFell, 0, 0.0f, {0, 0});
}

void CDefaultMatchStrategy::SpawnPass(CMatchBoard& board) {
    // The whole update window, its last column and row too: a column at the map's right or
    // bottom edge would otherwise never be fed.
    const CellWindow& w = board.GetUpdateWindow();
    for (int x = w.x0; x <= w.x1; ++x) {
        for (int y = w.y0; y <= w.y1; ++y) {
            Cell* cell = board.GetCell(x, y);
            if (!cell || cell->HasChip() || !cell->enabled || cell->locked) continue;
            const Cell* above = y > 0 ? board.GetCell(x, y - 1) : nullptr;
            if (y != 0 && above && above->enabled) continue;
            board.AddParallelAction(MakeNewCellAction(board, NewGem(board), cell));
        }
    }
}

// ---- idle time --------------------------------------------------------------------------------

namespace {

constexpr float kFirstCheck = 3.5f;  // seconds idle before looking for moves
constexpr float kHintTime = 7.0f;    // seconds idle before a hint (and a fresh look)
constexpr int kMinMoveCells = 3;     // fewer listed cells: one move or none
constexpr float kNoHint = 99999.0f;
// Tutorial 2 looks for a move in this corner of the map.
constexpr int kTutorialColumns = 16;
constexpr int kTutorialRows = 10;
constexpr float kTutorialArrowShift = 30.0f;

// A neighbour three in a line needs: the pattern's second cell, then the candidates around
// the pair (k < 3 on the pair's near side, k >= 3 beyond it).
constexpr int kOffsetX[] = {-2, -1, -1, 2, 2, 3};
constexpr int kOffsetY[] = {0, -1, 1, -1, 1, 0};

}  // namespace

void CDefaultMatchStrategy::FindPossibleMoves(CMatchBoard& board, CellList& moves, int x0, int y0, int x1, int y1) {
    // Only gems that can take part in a match count: a rune stone's chip type is its rune
    // number, which may equal a gem's, and a locked or closed cell's chip cannot line up.
    auto type = [&](int x, int y) {
        const Cell* cell = board.GetCell(x, y);
        return IsMatchable(board, cell) ? cell->chipType : -1;
    };
    auto candidate = [&](int x, int y, int t) -> Cell* {
        Cell* cell = board.GetCell(x, y);
        return IsMatchable(board, cell) && cell->chipType == t ? cell : nullptr;
    };
    auto add = [&](Cell* first, Cell* second) {
        if (!first || !second || !IsSelectable(board, first) || !IsSelectable(board, second)) return;
        moves.push_back(first);
        moves.push_back(second);
    };
    // Rows: a pair with a gem that can join it at either end, or a gap a gem can fill.
    for (int y = y0 + 1; y < y1; ++y) {
        for (int x = x0 + 1; x < x1; ++x) {
            const int t = type(x, y);
            if (t == -1) continue;
            if (type(x + 1, y) == t) {
                for (int k = 0; k < 6; ++k) {
                    Cell* c = candidate(x + kOffsetX[k], y + kOffsetY[k], t);
                    if (c) add(board.GetCell(k < 3 ? x - 1 : x + 2, y), c);
                }
            }
            if (type(x + 2, y) == t) {
                Cell* c = nullptr;
                if (type(x + 1, y - 1) == t) c = board.GetCell(x + 1, y - 1);
                if (type(x + 1, y + 1) == t) c = board.GetCell(x + 1, y + 1);
                if (c) add(c, board.GetCell(x + 1, y));
            }
        }
    }
    // Columns: the same with the tables turned; a gap's pair comes partner first.
    for (int x = x0 + 1; x < x1; ++x) {
        for (int y = y0 + 1; y < y1; ++y) {
            const int t = type(x, y);
            if (t == -1) continue;
            if (type(x, y + 1) == t) {
                for (int k = 0; k < 6; ++k) {
                    Cell* c = candidate(x + kOffsetY[k], y + kOffsetX[k], t);
                    if (c) add(board.GetCell(x, k < 3 ? y - 1 : y + 2), c);
                }
            }
            if (type(x, y + 2) == t) {
                Cell* c = nullptr;
                if (type(x + 1, y + 1) == t) c = board.GetCell(x + 1, y + 1);
                if (type(x - 1, y + 1) == t) c = board.GetCell(x - 1, y + 1);
                if (c) add(board.GetCell(x, y + 1), c);
            }
        }
    }
}

void CDefaultMatchStrategy::Update(CMatchBoard& board, const float& dt) {
    if (board.GetPause() != BPT_None || !m_Enabled) return;
    // A card over the board holds the idle time: "No more moves" would take the pointer from
    // the board, and with it the player's way of putting the card away.
    if (BoardCardShown()) return;
    if (RunningCellActionCount != 0) m_IdleTime = 0.0f;
    m_IdleTime += dt;
    if (!((m_IdleTime > kFirstCheck && m_PossibleMoves.empty()) || m_IdleTime > kHintTime)) return;

    const CellWindow& v = board.GetViewWindow();
    m_PossibleMoves.clear();
    FindPossibleMoves(board, m_PossibleMoves, v.x0 + 1, v.y0 + 1, v.x1 - 1, v.y1 - 1);
    if (m_PossibleMoves.size() < kMinMoveCells) {
        board.SetBoardValue(BVT_NoMoreMoves, 0, 0.0f, {0, 0});
        if (board.GetState() == GBS_Normal) board.SetPause(BPT_Input);
        m_IdleTime = 0.0f;
        return;
    }
    if (!m_Tutorial2Shown) PointTutorial2();
    if (m_IdleTime > kHintTime) {
        m_IdleTime = 0.0f;
        if (!m_PossibleMoves.empty() && g_Setting().IsTutorialShowed("Tutorial_2")) TryShowHint(board);
        m_PossibleMoves.clear();
    }
}

void CDefaultMatchStrategy::PointTutorial2() {
    // The move whose first cell lies furthest right (x above 0) in the map's top-left corner.
    const Cell* a = nullptr;
    const Cell* b = nullptr;
    for (auto it = m_PossibleMoves.begin(); it != m_PossibleMoves.end();) {
        const Cell* first = *it++;
        if (it == m_PossibleMoves.end()) break;
        const Cell* second = *it++;
        auto inCorner = [](const Cell* c) {
            return c->boardPos.x <= kTutorialColumns && c->boardPos.y <= kTutorialRows;
        };
        if (!inCorner(first) || !inCorner(second) || first->boardPos.x <= 0) continue;
        if (!a || first->boardPos.x > a->boardPos.x) a = first, b = second;
    }
    if (!a) return;
    const glm::vec2 pa = a->GetPixelPosition(), pb = b->GetPixelPosition();
    const glm::vec2 left =
        (a->boardPos.x < b->boardPos.x || (a->boardPos.x == b->boardPos.x && a->boardPos.y < b->boardPos.y)) ? pa : pb;
    PostTutorial("SetXtut2A", NumberText(pa.x));
    PostTutorial("SetYtut2A", NumberText(pa.y));
    PostTutorial("SetXtut2B", NumberText(pb.x));
    PostTutorial("SetYtut2B", NumberText(pb.y));
    PostTutorial("SetX2", NumberText(left.x - kTutorialArrowShift));
    PostTutorial("SetY2", NumberText(left.y));
    // The tutorial layer finds the flag set when the tip arrives.
    m_Tutorial2Shown = true;
    PostTutorial("Tutorial_2", "");
}

void CDefaultMatchStrategy::TryShowHint(CMatchBoard& board) {
    const CellWindow& v = board.GetViewWindow();
    const int x0 = v.x0 + 1, y0 = v.y0 + 1, x1 = v.x1 - 1, y1 = v.y1 - 1;
    const int cx = (x1 + x0) / 2, cy = (y1 + y0) / 2;
    const Cell* bestA = nullptr;
    const Cell* bestB = nullptr;
    float best = kNoHint;
    for (auto it = m_PossibleMoves.begin(); it != m_PossibleMoves.end();) {
        const Cell* a = *it++;
        if (it == m_PossibleMoves.end()) break;
        const Cell* b = *it++;
        // The midpoint in whole cells, its distance to the centre in floating point.
        const float mx = static_cast<float>((a->boardPos.x + b->boardPos.x) / 2 - cx);
        const float my = static_cast<float>((a->boardPos.y + b->boardPos.y) / 2 - cy);
        const float d = mx * mx + my * my;
        if (d < best) best = d, bestA = a, bestB = b;
    }
    if (!bestA) return;
    const glm::vec2 pa = bestA->GetPixelPosition(), pb = bestB->GetPixelPosition();
    PostTutorial("SetXtut2A", NumberText(pa.x));
    PostTutorial("SetYtut2A", NumberText(pa.y));
    PostTutorial("SetXtut2B", NumberText(pb.x));
    PostTutorial("SetYtut2B", NumberText(pb.y));
    PostTutorial("TryShowHint", "");
}

void CDefaultMatchStrategy::ResetIdleTimer() {
    if (m_Tutorial2Shown) m_IdleTime = 0.0f;
}

}  // namespace Match
