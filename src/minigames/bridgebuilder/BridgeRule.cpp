/*
 * Keeps the tiles and planks of the deck and the steps that change them. Accepts looks at the four
 * corners of a drag, while Apply restores and redraws the whole rectangle between them. Neither
 * Apply nor Restore tests the move, and the cell accessors index the arrays unchecked, so a caller
 * asks Accepts first.
 */
#include "minigames/bridgebuilder/BridgeRule.h"

#include <algorithm>

#include "minigames/bridgebuilder/BridgeBuilderData.h"

CBridgeRule::CBridgeRule() = default;

CBridgeRule CBridgeRule::FromLevel(const CBridgeBuilderData& data) { return FromMissingColumns(data.columns); }

CBridgeRule CBridgeRule::FromMissingColumns(const std::vector<int>& columns) {
    CBridgeRule rule;
    for (const int column : columns)
        if (column >= 0 && column < kColumns)
            for (int r = 0; r < kRows; ++r) rule.SetMissing({column, r}, true);
    return rule;
}

void CBridgeRule::Deal(const Rand& rand) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) SetPlank({c, r}, DrawKind(rand));
}

std::vector<glm::ivec2> CBridgeRule::BlockCells(const Move& move) {
    // A drag may run in any direction: anchor (5, 3) and end (2, 1) give columns 2 to 5 and rows 1
    // to 3, twelve cells.
    const int c0 = std::min(move.anchor.x, move.end.x), c1 = std::max(move.anchor.x, move.end.x);
    const int r0 = std::min(move.anchor.y, move.end.y), r1 = std::max(move.anchor.y, move.end.y);
    std::vector<glm::ivec2> cells;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) cells.emplace_back(c, r);
    return cells;
}

bool CBridgeRule::Accepts(const Move& move) const {
    const glm::ivec2 a = move.anchor;
    const glm::ivec2 e = move.end;
    // The deck test has to come before the PlankAt reads below, which do not check their index.
    if (!OnDeck(a) || !OnDeck(e) || a.x == e.x || a.y == e.y) return false;
    const int kind = PlankAt(a);
    return PlankAt(e) == kind && PlankAt({a.x, e.y}) == kind && PlankAt({e.x, a.y}) == kind;
}

void CBridgeRule::Apply(const Move& move, const Rand& rand) {
    Restore(move);
    for (const glm::ivec2& cell : BlockCells(move)) SetPlank(cell, DrawKind(rand));
}

void CBridgeRule::Restore(const Move& move) {
    for (const glm::ivec2& cell : BlockCells(move)) SetMissing(cell, false);
}

int CBridgeRule::MissingCount() const {
    int count = 0;
    for (const auto& column : m_missing) count += int(std::count(column.begin(), column.end(), true));
    return count;
}

bool CBridgeRule::IsStuck() const {
    // With b > a and j > i each rectangle is tried once, by one diagonal; the other diagonal has
    // the same corners.
    for (int a = 0; a < kRows; ++a)
        for (int i = 0; i < kColumns; ++i)
            for (int b = a + 1; b < kRows; ++b)
                for (int j = i + 1; j < kColumns; ++j)
                    if (Accepts({{i, a}, {j, b}})) return false;
    return true;
}
