#pragma once
// CLockpickingRule: the lockpicking puzzle's rule on plain data, the one the puzzle plays by
// and the tests' solver searches with. It holds the board's kinds (5 columns by 7 rows, a
// cell whose pipe is gone kEmpty), the kind bag, the tumbler rows and the wanted pair.
//
//   set-up   FromLevel puts a tumbler on each row the level names; Deal draws seven rows
//            (AddRows) and the first pair (DrawPair), with the game's generator in the
//            puzzle's order: kinds row by row, each left to right, each kind into the bag,
//            the bag shuffled after every batch; a pair comes from the bag's end.
//   moves    two neighbouring pipes (left, right, above or below) that form the wanted pair
//            in either order are taken (CanTake, Moves); Take empties them, clears the rows
//            left without pipes top to bottom (each trips its tumbler, the rows above fall
//            one place), draws as many new rows and the next pair.
//   solved   every tumbler tripped (IsOpen); lost when the wanted pair stands nowhere side
//            by side (HasMove false).

#include <array>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/lockpicking/LockpickingData.h"

inline constexpr int kLockpickingColumns = 5;
inline constexpr int kLockpickingKinds = 3;
// A cell whose pipe is gone.
inline constexpr int kLockpickingEmpty = -1;
// The wanted kind before the first pair is drawn, or drawn from an empty bag: no piece has it.
inline constexpr int kLockpickingNoKind = -2;

class CLockpickingRule {
public:
    // Two cells, (column, row).
    struct Move {
        glm::ivec2 first;
        glm::ivec2 second;
    };
    // The rows one clearing took, in the order they cleared (each the row's place at its turn),
    // and whether each tripped a tumbler.
    struct Cleared {
        int count = 0;
        int tripped = 0;
        std::array<int, kLockpickingRows> rows{};
        std::array<bool, kLockpickingRows> trips{};
    };
    using Rand = std::function<int()>;

    // An empty board without tumblers, no pair wanted.
    CLockpickingRule();
    static CLockpickingRule FromLevel(const CLockpickingData& data);
    // A tumbler on each row named (rows outside the board are ignored).
    static CLockpickingRule FromTumblerRows(const std::vector<int>& rows);

    // ---- set-up ----
    // Seven rows, then the first pair.
    void Deal(const Rand& rand);
    // New kinds on rows 0 to count-1 (at most the board's rows), row by row, each left to
    // right, each added to the bag; the bag is shuffled afterwards.
    void AddRows(int count, const Rand& rand);
    // The bag's shuffle: from its end down, each entry changes places with a drawn one.
    static void ShuffleBag(std::vector<int>& bag, const Rand& rand);
    // The next pair from the bag's end (kLockpickingNoKind from an empty bag).
    void DrawPair();

    // ---- moves ----
    bool IsWanted(int a, int b) const {
        return (a == m_wantedA && b == m_wantedB) || (a == m_wantedB && b == m_wantedA);
    }
    // Two neighbouring cells of the board whose pipes form the wanted pair.
    bool CanTake(glm::ivec2 a, glm::ivec2 b) const;
    // Every pair that may be taken, each cell with its right and its lower neighbour, by
    // column then row.
    std::vector<Move> Moves() const;
    bool HasMove() const;
    // The pair's pipes are gone (no test: see CanTake).
    void Remove(const Move& move);
    // Rows without pipes, top to bottom: each trips its tumbler and the rows above it fall one
    // place (row 0 left empty).
    Cleared ClearRows();
    // Remove, ClearRows, as many new rows as cleared, the next pair.
    Cleared Take(const Move& move, const Rand& rand);

    // ---- solved ----
    bool IsOpen() const;

    // ---- state ----
    static bool OnBoard(glm::ivec2 cell) {
        return cell.x >= 0 && cell.y >= 0 && cell.x < kLockpickingColumns && cell.y < kLockpickingRows;
    }
    int KindAt(glm::ivec2 cell) const {
        return OnBoard(cell) ? m_kinds[size_t(cell.x)][size_t(cell.y)] : kLockpickingEmpty;
    }
    void SetKind(glm::ivec2 cell, int kind) { m_kinds[size_t(cell.x)][size_t(cell.y)] = kind; }
    std::vector<int>& Bag() { return m_bag; }
    const std::vector<int>& Bag() const { return m_bag; }
    // 1 on a row whose tumbler has not tripped.
    const std::array<int, kLockpickingRows>& Tumblers() const { return m_tumblers; }
    void SetTumblers(const std::array<int, kLockpickingRows>& tumblers) { m_tumblers = tumblers; }
    int WantedA() const { return m_wantedA; }
    int WantedB() const { return m_wantedB; }
    void SetWanted(int a, int b) {
        m_wantedA = a;
        m_wantedB = b;
    }

private:
    static int PopKind(std::vector<int>& bag);
    bool RowEmpty(int row) const;

    std::array<std::array<int, kLockpickingRows>, kLockpickingColumns> m_kinds;
    std::vector<int> m_bag;
    std::array<int, kLockpickingRows> m_tumblers{};
    int m_wantedA = kLockpickingNoKind;
    int m_wantedB = kLockpickingNoKind;
};
