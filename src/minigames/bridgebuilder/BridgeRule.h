#pragma once
// CBridgeRule: the bridge-builder puzzle's rule on plain data, the one the puzzle plays by and
// the tests' solver searches with. It holds the deck of 17 x 5 cells: per cell the kind of the
// plank over it and whether its tile is missing.
//
//   set-up   FromLevel takes out the tiles of every column the level names; Deal lays the
//            planks, drawn with the game's generator in the puzzle's order (row by row, each
//            left to right: slot order).
//   moves    a drag from one plank (the anchor) to another (the end) spanning two columns
//            and two rows at least is accepted when its four corner planks share one kind
//            (Accepts); the tiles under the block come back and its planks are drawn anew in
//            slot order (Apply, BlockCells).
//   solved   no tile missing (IsComplete); lost with tiles missing and no two rows and two
//            columns with four planks of one kind at their crossings (IsStuck), which three
//            kinds on 17 columns of 5 never allow: each column holds two equal planks in some
//            pair of rows, and 17 columns are more than 10 row pairs of 3 kinds.

#include <array>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

class CBridgeBuilderData;

class CBridgeRule {
public:
    static constexpr int kColumns = 17;
    static constexpr int kRows = 5;
    static constexpr int kKinds = 3;

    // Cells are (column, row).
    struct Move {
        glm::ivec2 anchor;
        glm::ivec2 end;
    };
    using Rand = std::function<int()>;

    // Every tile there, every plank of kind 0.
    CBridgeRule();
    static CBridgeRule FromLevel(const CBridgeBuilderData& data);
    // The tiles of the columns named are missing (columns off the deck are ignored).
    static CBridgeRule FromMissingColumns(const std::vector<int>& columns);

    // ---- set-up ----
    // A plank's kind drawn with the generator (values 0 to 32767).
    static int DrawKind(const Rand& rand) { return rand() % kKinds; }
    // Every plank drawn, in slot order.
    void Deal(const Rand& rand);

    // ---- moves ----
    // The block's cells in slot order (rows top to bottom, each left to right).
    static std::vector<glm::ivec2> BlockCells(const Move& move);
    // Both cells on the deck, two columns and two rows apart at least, the four corners of one
    // kind.
    bool Accepts(const Move& move) const;
    // The accepted block: its missing tiles come back (Restore), then its planks are drawn anew
    // in slot order (no test: see Accepts).
    void Apply(const Move& move, const Rand& rand);
    void Restore(const Move& move);

    // ---- solved ----
    bool IsComplete() const { return MissingCount() == 0; }
    int MissingCount() const;
    bool IsStuck() const;

    // ---- state ----
    static bool OnDeck(glm::ivec2 cell) { return cell.x >= 0 && cell.y >= 0 && cell.x < kColumns && cell.y < kRows; }
    int PlankAt(glm::ivec2 cell) const { return m_plank[size_t(cell.x)][size_t(cell.y)]; }
    void SetPlank(glm::ivec2 cell, int kind) { m_plank[size_t(cell.x)][size_t(cell.y)] = kind; }
    bool IsMissing(glm::ivec2 cell) const { return m_missing[size_t(cell.x)][size_t(cell.y)]; }
    void SetMissing(glm::ivec2 cell, bool missing) { m_missing[size_t(cell.x)][size_t(cell.y)] = missing; }

private:
    std::array<std::array<int, kRows>, kColumns> m_plank{};
    std::array<std::array<bool, kRows>, kColumns> m_missing{};
};
