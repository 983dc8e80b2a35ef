/*
 * Holds the lockpicking rules as plain data: kinds by cell, tumblers by row, a bag of kinds and
 * the wanted pair. Deal fills the board and draws the first pair, and Take plays a whole turn,
 * from removal through clearing and refilling to the next draw. AddRows puts each new kind in the
 * bag as well as on the board. After a deal, as long as the wanted pairs are the ones taken, the
 * bag and the wanted pair together therefore hold the same kinds as the board, though the wanted
 * two need not be neighbours.
 */
#include "minigames/lockpicking/LockpickingRule.h"

#include <algorithm>
#include <utility>

CLockpickingRule::CLockpickingRule() {
    // Zero is a real kind (rand() % kLockpickingKinds can give it), so cells have to be marked
    // empty explicitly.
    for (auto& column : m_kinds) column.fill(kLockpickingEmpty);
}

CLockpickingRule CLockpickingRule::FromLevel(const CLockpickingData& data) { return FromTumblerRows(data.rows); }

CLockpickingRule CLockpickingRule::FromTumblerRows(const std::vector<int>& rows) {
    CLockpickingRule rule;
    // A row named twice still gives one tumbler, and rows off the board are ignored. If no row is
    // left, every tumbler is 0 and IsOpen is true from the start.
    for (const int row : rows)
        if (row >= 0 && row < kLockpickingRows) rule.m_tumblers[size_t(row)] = 1;
    return rule;
}

// ---- set-up ----------------------------------------------------------------------------------

void CLockpickingRule::Deal(const Rand& rand) {
    AddRows(kLockpickingRows, rand);
    DrawPair();
}

// Overwrites the top rows, so they have to be cleared beforehand. The generator must not return
// negative numbers, as the remainder would then be no valid kind. Filling an empty board with an
// empty bag calls it 35 times for the kinds and 34 times for the shuffle.
void CLockpickingRule::AddRows(int count, const Rand& rand) {
    for (int r = 0; r < count && r < kLockpickingRows; ++r)
        for (int c = 0; c < kLockpickingColumns; ++c) {
            const int kind = rand() % kLockpickingKinds;
            m_kinds[size_t(c)][size_t(r)] = kind;
            m_bag.push_back(kind);
        }
    ShuffleBag(m_bag, rand);
}

void CLockpickingRule::ShuffleBag(std::vector<int>& bag, const Rand& rand) {
    // Each step fixes one place from the back, swapping it with a random place at or before it. A
    // bag of none or one is left as it is.
    for (size_t i = bag.size(); i > 1; --i) std::swap(bag[i - 1], bag[static_cast<size_t>(rand()) % i]);
}

int CLockpickingRule::PopKind(std::vector<int>& bag) {
    if (bag.empty()) return kLockpickingNoKind;
    const int kind = bag.back();
    bag.pop_back();
    return kind;
}

void CLockpickingRule::DrawPair() {
    m_wantedA = PopKind(m_bag);
    m_wantedB = PopKind(m_bag);
}

// ---- moves -----------------------------------------------------------------------------------

bool CLockpickingRule::CanTake(glm::ivec2 a, glm::ivec2 b) const {
    if (!OnBoard(a) || !OnBoard(b)) return false;
    const glm::ivec2 d = b - a;
    const bool neighbours = (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
    // An empty cell's kind is never wanted.
    return neighbours && IsWanted(KindAt(a), KindAt(b));
}

// Looking only right and down lists each neighbouring pair once, 58 pairs on a full board; CanTake
// rejects neighbours beyond the edge.
std::vector<CLockpickingRule::Move> CLockpickingRule::Moves() const {
    std::vector<Move> moves;
    for (int c = 0; c < kLockpickingColumns; ++c)
        for (int r = 0; r < kLockpickingRows; ++r)
            for (const glm::ivec2& next : {glm::ivec2(c + 1, r), glm::ivec2(c, r + 1)})
                if (CanTake({c, r}, next)) moves.push_back({{c, r}, next});
    return moves;
}

bool CLockpickingRule::HasMove() const {
    for (int c = 0; c < kLockpickingColumns; ++c)
        for (int r = 0; r < kLockpickingRows; ++r)
            if (CanTake({c, r}, {c + 1, r}) || CanTake({c, r}, {c, r + 1})) return true;
    return false;
}

void CLockpickingRule::Remove(const Move& move) {
    SetKind(move.first, kLockpickingEmpty);
    SetKind(move.second, kLockpickingEmpty);
}

bool CLockpickingRule::RowEmpty(int row) const {
    for (int c = 0; c < kLockpickingColumns; ++c)
        if (m_kinds[size_t(c)][size_t(row)] != kLockpickingEmpty) return false;
    return true;
}

// Goes from top to bottom and shifts only rows at or above the cleared one, so the rows still to
// be tested are untouched. If rows 3 and 4 are empty, both are found under their own numbers, and
// rows 0 and 1 end up empty for AddRows(2). A tumbler is set to 0 as it trips, so it counts only
// once.
CLockpickingRule::Cleared CLockpickingRule::ClearRows() {
    Cleared cleared;
    for (int r = 0; r < kLockpickingRows; ++r) {
        if (!RowEmpty(r)) continue;
        const bool trips = m_tumblers[size_t(r)] == 1;
        if (trips) {
            m_tumblers[size_t(r)] = 0;
            ++cleared.tripped;
        }
        for (int j = r; j > 0; --j)
            for (auto& column : m_kinds) column[size_t(j)] = column[size_t(j - 1)];
        for (auto& column : m_kinds) column[0] = kLockpickingEmpty;
        cleared.rows[size_t(cleared.count)] = r;
        cleared.trips[size_t(cleared.count)] = trips;
        ++cleared.count;
    }
    return cleared;
}

// Expects a move that CanTake accepts. The refill comes before the draw so that the new kinds can
// already be part of the next pair.
CLockpickingRule::Cleared CLockpickingRule::Take(const Move& move, const Rand& rand) {
    Remove(move);
    const Cleared cleared = ClearRows();
    if (cleared.count > 0) AddRows(cleared.count, rand);
    DrawPair();
    return cleared;
}

// ---- solved ----------------------------------------------------------------------------------

bool CLockpickingRule::IsOpen() const {
    return std::all_of(m_tumblers.begin(), m_tumblers.end(), [](int tumbler) { return tumbler == 0; });
}
