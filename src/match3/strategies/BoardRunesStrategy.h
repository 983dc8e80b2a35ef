#pragma once
// Match::CBoardRunesStrategy: the rune stones, the goal of every level. Eleventh in the
// strategy list (after the statistics, before the hidden items), made anew with every level
// (Match::MakeBoardRunesStrategy).
//
// A rune stone is a CT_Rune cell of the map ("init_cell" makes it, disabled). Init gives each
// stone a chronicle rune number (1..10 shuffled; all 5 on level 1; past ten runes the numbers
// repeat and the level-design text says so), fits the rune picture into the cell and seals it
// with a ring: its eight neighbours and itself take the tile types 11..19 (10 + ring position,
// 1 upper left .. 5 the stone .. 9 lower right) and the arcs "runeborder_{p-1}" of the cells
// sheet as overlay pieces. Matches on the ring destroy those tiles (BVT_TileGet with a former
// tile type of 10 or more); a stone none of whose neighbours still holds one is freed:
//   its mini-map marker goes, its chronicle rune is given (BVT_ItemGet, value -666), the stone
//   breaks (a tile action) and the cell becomes an ordinary playable cell; two seconds later it
//   leaves the list, and when the list is empty BVT_AllRunesCollected (33) follows.
// The level's chronicle runes are credited when the level is won (BVT_AllRunesCollected, from
// the last stone or the debug win): the profile's list of the level's runes then holds one
// number per stone of the level, freed or not. A level left or lost before that credits none,
// so a replay hands out its runes again and they still count once.
// Every stone whose ring is clear is freed in the same check, so none stays sealed with no
// tile left to break. The last stone (no other entry of the list still a stone) also grants
// the mode selector's level reward (not in relaxed mode), locks the board
// ("lock_all_before_statistic" to "match3_object") and tells "tutorials_layer" "SetFinished".
//
// With upgrade 12 bought, a compass on the mini-map ("Compass" template, arrow "CompassArrow"
// in its "ArrowPlace") points at the stone nearest the view's centre, searched again after the
// board moved 40 pixels or a stone was freed, and spins while a stone is in view. Every stone
// gets a "MiniMapRune" marker on the mini-map once it has been seen or the map is revealed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Core {
class CNode;
}

namespace Match {

struct Cell;

class CBoardRunesStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr int kRuneBorderFirst = 10;  // a tile type of 10 or more is a ring piece
    static constexpr int kRuneNumbers = 10;
    static constexpr int kCompassUpgrade = 12;
    static constexpr float kRemoveDelay = 2.0f;
    static constexpr float kRefreshDelay = 3.4f;
    static constexpr float kSearchDistance = 40.0f;
    static constexpr float kSpinSpeed = 2000.0f;  // degrees per second
    static constexpr const char* kTooManyRunes = "More than ten rune stones: rune numbers repeat.\n";

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // The ring: tile type 10 + p and the "runeborder_{p-1}" pieces on every enabled cell or
    // stone of the 3 x 3 around the stone.
    static void BuildRing(CMatchBoard& board, const Cell& rune);
    // One ring cell (p 1..9); a missing cell, or one neither enabled nor a stone, is skipped.
    static void ApplyBorder(Cell* cell, int ringPosition);
    // True while a neighbour still holds a ring piece; a neighbour whose ring tile is gone
    // (tile type 1) loses its pieces and trims its right and lower neighbours.
    static bool IsSealed(CMatchBoard& board, const Cell& rune);
    // The freed-rune check: frees every stone of the list whose ring is clear.
    void CheckFreedRunes(CMatchBoard& board);
    void FreeRune(CMatchBoard& board, Cell* rune);

    // Nearest stone to the view's centre; sets the target and the in-view flag.
    void SearchNearestRune(CMatchBoard& board);
    // The arrow's rotation in degrees, 0 up and growing clockwise, from the compass centre to
    // the target point; 0 when the two meet.
    static float CompassAngle(const glm::vec2& centre, const glm::vec2& target);

    const std::vector<Cell*>& GetRunes() const { return m_Runes; }
    Cell* GetCompassTarget() const { return m_CompassTarget; }
    bool IsRuneInView() const { return m_RuneInView; }
    const std::shared_ptr<Core::CNode>& GetArrow() const { return m_Arrow; }
    glm::vec2 GetCompassCentre() const { return m_CompassCentre; }

    // Builds the compass on the mini-map (or takes the one there) and its arrow; nothing
    // without a mini-map or the "Compass" template.
    void SetUpCompass();
    // Takes the compass off the mini-map.
    void DropCompass();

private:
    static void TrimCell(Cell* cell, bool rightNeighbour);
    void RemoveRune(CMatchBoard& board, Cell* rune);
    void AddMarker(const Cell& rune);
    void CreditLevelRunes();

    std::vector<Cell*> m_Runes;
    std::vector<int16_t> m_LevelRuneNumbers;  // every stone's number, in list order
    bool m_RunesCredited = false;
    Cell* m_CompassTarget = nullptr;
    glm::vec2 m_LastOffset{0.0f, 0.0f};
    std::shared_ptr<Core::CNode> m_Arrow;
    glm::vec2 m_CompassCentre{0.0f, 0.0f};
    bool m_SearchPending = false;
    bool m_RuneInView = false;
};

std::shared_ptr<CBoardRunesStrategy> MakeBoardRunesStrategy();

// Debug step (debug mode, a level on screen): "compass" toggles upgrade 12; the running
// level's compass appears or goes at once. False for another step.
bool RunRunesDebug(const std::string& step);

}  // namespace Match
