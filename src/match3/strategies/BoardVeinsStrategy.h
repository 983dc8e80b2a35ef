#pragma once
// Match::CBoardVeinsStrategy: the gold, wood and rock veins of a level, pictures of 6 by 4
// cells on the map's tile layer "Resource veins". Sixth in the strategy list.
//
// Level start (Init): the tile carrying "VeinType" (a resource kind's name, "RT_Gold"...) is
// the vein's top-left tile, or its top-right one when the tile is mirrored (negative
// horizontal scale of the cell's own layer). The exhausted picture of every cell is the
// tile six ids further on; its quad is made now, so that the depletion only swaps pointers.
// A vein shows when its anchor (top-left + (2, 1)) lies in area 0 or -2, or, with the anchor
// in no area, the first of its cells that has one does; otherwise it waits for its area.
// A vein whose kind is unknown, whose block leaves the map or whose marked tile has no own
// picture is left out with a line in the board's level-design error text.
//
// Play: every matched gem orthogonally beside a chip-less cell of a vein mines 3 units of it
// (once per vein, however many of its cells it touches; a gem beside two veins mines both);
// a trail flies to the vein at once, the yield ("+n" popup, sound, shake) comes 0.4 s later
// and the resources strategy pays it 0.7 s after that (BVT_AddResource). A vein holds 50
// units, 62 with village upgrade 7; 1.5 s after the match that empties it, it crumbles into
// its exhausted picture; when its "depleted" popup has gone (1.7 s) the picture goes and its
// cells become ordinary empty cells that gems fall into, so play goes on over the ground. The shake draws a new offset
// every frame and ends at rest. Mini-map markers: an explored anchor (BVT_CellExplored) and, on BVT_MapRevealed, every
// vein with units left.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Core {
class CNode;
class Geometry;
}  // namespace Core

namespace Match {

struct Cell;

struct ResourceVein {
    static constexpr int kWidth = 6;
    static constexpr int kHeight = 4;

    int kind = 0;                                     // KX::ResourceType
    std::vector<Cell*> cells;                         // the 24 cells, column by column
    std::vector<Core::Geometry*> depletedGeometries;  // per cell; the map's tile cache owns them
    int x = 0;                                        // top-left cell
    int y = 0;
    float shakeAmplitude = 0.0f;  // pixels
    float shakeTime = 0.0f;       // seconds left; 0 at rest
    int amount = 0;               // units left

    glm::ivec2 Anchor() const { return {x + kWidth / 3, y + kHeight / 3}; }
};

class CBoardVeinsStrategy : public IBoardStrategy {
public:
    static constexpr int kUnitsPerGem = 3;
    static constexpr int kAmount = 50;
    static constexpr int kUpgradedAmount = 62;
    static constexpr int kUpgrade = 7;
    static constexpr float kYieldDelay = 0.4f;
    static constexpr float kDepleteDelay = 1.5f;
    static constexpr float kShakeTime = 0.3f;

    CBoardVeinsStrategy() = default;
    ~CBoardVeinsStrategy() override;

    void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) override;
    void Update(CMatchBoard& board, const float& dt) override;
    // The popups of a vein's gain and of its depletion, opaque and fading.
    void DrawStatesAhead(CMatchBoard& board, bool inPicture) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // A chip-less cell of the vein is an orthogonal neighbour of the cell.
    static bool IsNextToVein(const ResourceVein& vein, const Cell& cell);
    // The first vein holding a cell at the cell's board position; null for null or none.
    ResourceVein* FindVeinOfCell(const Cell* cell);
    void YieldResources(int count, ResourceVein& vein);
    void DepleteVein(ResourceVein& vein, CMatchBoard& board);
    // The exhausted vein's cells become empty ordinary cells without its picture.
    static void OpenVeinGround(ResourceVein& vein, CMatchBoard& board);
    void RemovePopup(CMatchBoard& board, const std::shared_ptr<Core::CNode>& popup);
    void AddVeinMarker(const Cell* cell, int kind);

    const std::vector<std::unique_ptr<ResourceVein>>& GetVeins() const { return m_Veins; }
    CActionWorker& GetWorker() { return m_Worker; }

private:
    CActionWorker m_Worker;
    std::vector<std::unique_ptr<ResourceVein>> m_Veins;
    // The board that drives this strategy (it owns it); set by every call from the board.
    CMatchBoard* m_Board = nullptr;
};

std::shared_ptr<CBoardVeinsStrategy> MakeBoardVeinsStrategy();

}  // namespace Match
