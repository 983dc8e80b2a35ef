/*
 * Plays the hex board on plain numbers: m_type and m_pipe hold a type and a pipe number per cell,
 * and m_sides holds the six values of a pipe under that number. A swap exchanges two numbers and
 * leaves the side values alone. IsSolved goes down through CellHolds and SideHoldsAt to SideHolds,
 * which compares one side with the one facing it. The board loops run from 1 to size - 2 and so
 * skip the border.
 */
#include "minigames/movewater/MoveWaterRule.h"

#include <algorithm>

#include <utility>

#include "minigames/movewater/HexManager.h"
#include "minigames/movewater/MoveWaterData.h"

CMoveWaterRule::CMoveWaterRule(int width, int height)
    : m_width(width),
      m_height(height),
      m_type(size_t(width) * size_t(height), kMoveWaterNoCell),
      m_pipe(size_t(width) * size_t(height), -1) {}

CMoveWaterRule CMoveWaterRule::FromLevel(const CMoveWaterData& data) {
    // Every level is 7 x 7 (the record refuses any other size) with an item for each of its
    // inner cells.
    CMoveWaterRule rule(kMoveWaterBoardSize, kMoveWaterBoardSize);
    // k advances with y, even past a cell without a pipe: on the 7 x 7 board (1, 1) takes item 0,
    // (1, 5) item 4 and (2, 1) item 5. Pipe numbers fall behind k once a cell is skipped.
    size_t k = 0;
    for (int x = 1; x < rule.m_width - 1; ++x) {
        for (int y = 1; y < rule.m_height - 1; ++y, ++k) {
            const CMoveWaterItemData& item = *data.items[k];
            rule.SetType({x, y}, item.t);
            if (item.t < 0) continue;
            MoveWaterSides sides;
            for (int side = 0; side < 6; ++side) sides[size_t(side)] = item.m[side];
            rule.AddPipe({x, y}, sides);
        }
    }
    return rule;
}

int CMoveWaterRule::AddPipe(glm::ivec2 cell, const MoveWaterSides& sides) {
    m_sides.push_back(sides);
    SetPipe(cell, int(m_sides.size()) - 1);
    return int(m_sides.size()) - 1;
}

void CMoveWaterRule::Shuffle(const std::function<int()>& rand) {
    for (int x = 1; x < m_width - 1; ++x) {
        for (int y = 1; y < m_height - 1; ++y) {
            if (PipeAt({x, y}) < 0 || !IsMovable({x, y})) continue;
            // Both draws are spent even when no swap follows, while a cell skipped above spends
            // none. On 7 x 7 they give 0 to 5, so `other` runs from 1 to 6, and 6 is the border.
            const int r = rand() % (m_height - 1);
            const int c = rand() % (m_width - 1);
            const glm::ivec2 other{c + 1, r + 1};
            if (PipeAt(other) < 0 || PipeAt(other) == PipeAt({x, y}) || !IsMovable(other)) continue;
            Swap({x, y}, other);
        }
    }
}

void CMoveWaterRule::Deal(const std::function<int()>& rand) {
    const CMoveWaterRule written = *this;
    // How many cells can hold another pipe than written: every movable pipe, but two cells
    // at most for each pipe that differs from the most common kind.
    std::vector<const MoveWaterSides*> movable;
    for (int x = 1; x < m_width - 1; ++x)
        for (int y = 1; y < m_height - 1; ++y)
            if (IsMovable({x, y}) && PipeAt({x, y}) >= 0) movable.push_back(SidesAt({x, y}));
    int common = 0;
    for (const MoveWaterSides* sides : movable)
        common = std::max(common, int(std::count_if(movable.begin(), movable.end(),
                                                    [&](const MoveWaterSides* other) { return *other == *sides; })));
    // A pipe unlike the common kind changes the cell it leaves and the cell it lands on. With 10
    // movable pipes, 7 of them alike, most is min(10, 6) = 6, below the 7 asked for, so canStray
    // is false.
    const int most = std::min(int(movable.size()), 2 * (int(movable.size()) - common));
    const bool canStray = most >= kDealMisplaced;
    Shuffle(rand);
    // Counting starts at 1 because the shuffle above was the first round. The last shuffle in here
    // is not tested for distance any more, just for being solved by the loop below.
    for (int round = 1; round < kDealRounds; ++round) {
        if (!IsSolved() && (!canStray || MisplacedFrom(written) >= kDealMisplaced)) return;
        Shuffle(rand);
    }
    for (int round = 0; round < kDealRounds && IsSolved(); ++round) Shuffle(rand);
}

int CMoveWaterRule::MisplacedFrom(const CMoveWaterRule& written) const {
    int misplaced = 0;
    for (int x = 1; x < m_width - 1; ++x)
        for (int y = 1; y < m_height - 1; ++y) {
            const MoveWaterSides* now = SidesAt({x, y});
            const MoveWaterSides* then = written.SidesAt({x, y});
            // Compares side values, not pipe numbers, so two identical pipes that changed places
            // count as nothing misplaced.
            if ((now == nullptr) != (then == nullptr) || (now && *now != *then)) ++misplaced;
        }
    return misplaced;
}

bool CMoveWaterRule::CanSwap(glm::ivec2 from, glm::ivec2 to) const {
    return from != to && Inner(from) && Inner(to) && IsMovable(from) && IsMovable(to) && PipeAt(from) >= 0 &&
           PipeAt(to) >= 0;
}

// Checks nothing itself: Index has no range test, so the caller must have settled that both cells
// are on the board.
void CMoveWaterRule::Swap(glm::ivec2 from, glm::ivec2 to) { std::swap(m_pipe[Index(from)], m_pipe[Index(to)]); }

bool CMoveWaterRule::SideHolds(int value, const int* facing) {
    // A closed side is satisfied whatever faces it: a mismatch with an open side is the open
    // side's pipe's to report.
    if (facing) return value < 0 || value == *facing;
    // No pipe beyond: colours 0 to 3 fail here, as their water would run out.
    return value == kMoveWaterClosed || value == kMoveWaterOutlet;
}

bool CMoveWaterRule::SideHoldsAt(glm::ivec2 cell, int i) const {
    const MoveWaterSides* sides = SidesAt(cell);
    if (!sides) return true;
    // The step may leave the board; SidesAt then gives null, and the side is judged as facing a
    // cell without a pipe.
    const MoveWaterSides* beyond = SidesAt(cell + glm::ivec2(kHexNeighbourSteps[i][0], kHexNeighbourSteps[i][1]));
    return SideHolds((*sides)[size_t(kHexOwnSides[i])], beyond ? &(*beyond)[size_t(kHexFacingSides[i])] : nullptr);
}

bool CMoveWaterRule::CellHolds(glm::ivec2 cell) const {
    for (int i = 0; i < 6; ++i)
        if (!SideHoldsAt(cell, i)) return false;
    return true;
}

bool CMoveWaterRule::IsSolved() const {
    for (int x = 1; x < m_width - 1; ++x)
        for (int y = 1; y < m_height - 1; ++y)
            if (!CellHolds({x, y})) return false;
    return true;
}
