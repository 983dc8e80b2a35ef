#pragma once
// Match::Cell: one position of the board's 200 by 200 grid, with its ground tile, its gem
// (the "chip") and the pictures and small animations that belong to the place. Cells are plain
// records made and destroyed only by the cell table (GameField.h); everything else holds raw
// pointers to them, valid until the table is cleared.
//
// Board space: the centre of cell (x, y) lies at (76 x, 76 y) plus the cell's own offsets.
// Sprites run from 0 to their size in their own coordinates, so every transform ends by
// moving the sprite's centre onto the origin: half a cell for pictures and chips, half a
// tile (the 84-unit ground sprite overlaps its neighbours) for the ground.

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

class CActionBase;
class CEmitter;

namespace Core {
class Geometry;
struct GeometryRelease;
struct TextureSlot;
}  // namespace Core

namespace Match {

enum TileType : int {
    TT_None = -1,
    TT_Normal_1 = 0,
    TT_Normal_2 = 1,  // a second look of the base tile
    TT_Ground = 2,    // the three ground layers a match wears away
    TT_Grass = 3,
    TT_Sand = 4,
    TT_Crate = 5,
    // 11 to 19 are the borders of rune stones.
};

enum CellType : int {
    CT_Empty = 0,
    CT_Normal = 1,
    CT_Obstacle = 2,
    CT_ResourceVein = 3,
    CT_TreasureChest = 4,
    CT_Border = 5,
    CT_Embelishment = 6,
    CT_DrawTileAboveCell = 7,
    CT_Rune = 8,
    CT_Crate = 9,
};

enum ChipAttribute : int {
    CA_Normal = 0,
    CA_DontMove = 1,
    CA_Key = 2,
    CA_SpecialChecked = 3,
    CA_DontDelete = 4,
    CA_GlowingPiece5 = 5,
    CA_GlowingPiece6 = 6,
    CA_GlowingPiece7 = 7,
    CA_GlowingPieceX = 8,
    CA_OB_OpenOnRepair = 9,
    CA_TC_Start = 10,
    CA_OB_Accessible = 11,
    // Carried by every glowing piece beside its size; scripts do not see it.
    CA_GlowingAny = 12,
};

// One textured picture on a cell. The geometry belongs to whoever made it (during the level
// build, the map's tile cache).
struct CellLayer {
    Core::Geometry* geometry = nullptr;
    bool shown = true;  // pictures of hidden areas (area index above 0) wait for a strategy
    int areaIndex = -1;
    float rotation = 0.0f;  // degrees
    glm::vec2 scale{1.0f, 1.0f};
    glm::mat4 transform{1.0f};
};

struct TileTransformData {
    float rotation = 0.0f;  // degrees
    glm::vec2 scale{1.0f, 1.0f};
};

// A tween of the cell's fade alpha from `from` to `to` over `duration` seconds.
struct CellFade {
    float value = 1.0f;
    float to = 1.0f;
    float from = 1.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool keepOwnLayerOpaque = false;  // the own layer is drawn at full opacity meanwhile
};

// Random chip jitter: a new offset within +-amplitude every 0.02 s until the time runs out.
struct CellShake {
    float amplitude = 0.0f;
    float remaining = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float accumulator = 0.0f;
};

// Cross-fade of the cell's own layer into a new picture, or a blink of it (looping); made and
// advanced by the strategies that open obstacles and chests, drawn by the board.
struct CellGeometryTransition {
    Core::Geometry* newGeometry = nullptr;
    Core::Geometry* oldGeometry = nullptr;
    float elapsed = 0.0f;
    float duration = 0.5f;
    float progress = 0.0f;
    bool phase = false;
    bool looping = false;
};

struct Cell {
    // Reset, then the position, its key and the cell matrix.
    Cell(int x, int y);
    ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    // Cells live in blocks of their own (main thread only), kept for the next board: a
    // board's 40,000 cells handed back to the heap one by one at its end cost that frame
    // 12 to 31 ms of the heap's own bookkeeping.
    static void* operator new(std::size_t size);
    static void operator delete(void* cell, std::size_t size) noexcept;
    // Cells alive, and cells the blocks hold (alive or free), for tests.
    static std::size_t PooledCellsAlive();
    static std::size_t PooledCellsHeld();

    // Every field back to its default (boardPos (0, 0)); owned records and effects dropped.
    void Reset();

    // Advances geometryTransition by dt: a blink turns its phase at each end; a cross-fade runs
    // its two halves, then puts the new picture into the own layer and ends. True when it
    // ended in this step (geometryTransition is empty again); false while it runs or when there
    // is none.
    bool AdvanceGeometryTransition(float dt);

    int GetKey() const { return key; }
    bool HasChip() const { return chipType > 0; }
    // The cell's centre in board pixels, without offsets.
    glm::vec2 GetPixelPosition() const;
    void SetLocked(bool value) { locked = value; }

    // Replace the own layer (shown when areaIndex < 1), then recompute the cell matrix.
    void setCellGeometry(Core::Geometry* geometry, int areaIndex, float rotation, const glm::vec2& scale);
    void setBorderGeometry(Core::Geometry* geometry, int areaIndex, float rotation, const glm::vec2& scale);
    void setBorderEmbelishmentGeometry(Core::Geometry* geometry, int areaIndex, float rotation, const glm::vec2& scale);
    void setTileTransformData(float rotation, const glm::vec2& scale);
    void addTileAttr(int attr) { tileAttributes.insert(attr); }

    // T(cellOffset + 76 boardPos) R(own layer rotation) S(own layer scale) T(-38, -38).
    void updateCellTransform();
    // T(chipOffset + 76 boardPos) R(chip rotation) S(chipScale) T(-38, -38); the chip effect
    // follows the chip's centre.
    void updateChipTransform();
    // T(cellOffset + 76 boardPos) [R S of the tile record] T(-42, -42).
    void updateTileTransform();
    // The board draws cells; a script's call does nothing.
    void render() {}

    // Exchanges the gems: chip type, chip attributes and chip effect move; both chip offsets
    // become (0, 0). Alpha, scale, rotation and everything of the place stay.
    void SwapChip(Cell& other);

    // Effects first (finished ones dropped), then the fade, then the shake. Without a shake
    // the chip matrix is left alone: the actions that move chips recompute it themselves.
    void Update(float dt);

    bool visible = true;
    bool explored = false;
    glm::vec2 chipOffset{0.0f, 0.0f};
    glm::vec2 chipScale{1.0f, 1.0f};
    float chipRotation = 0.0f;  // degrees
    float chipAlpha = 1.0f;
    float fadeAlpha = 1.0f;
    glm::vec2 cellOffset{0.0f, 0.0f};
    glm::ivec2 boardPos{0, 0};
    int cellType = CT_Empty;
    int obstacleid = -1;
    int areaIndex = -1;
    int chipType = 0;
    int tileType = TT_Normal_1;
    std::unique_ptr<TileTransformData> tileTransform;
    int hiddenItem = -1;
    bool locked = false;
    bool enabled = false;
    bool highlighted = false;
    bool inWave = false;
    std::set<int> chipAttributes;
    std::set<int> tileAttributes;
    std::unique_ptr<CellGeometryTransition> geometryTransition;
    std::unique_ptr<CellLayer> ownLayer;
    std::unique_ptr<CellFade> fade;
    std::unique_ptr<CellShake> shake;
    std::vector<std::unique_ptr<CellLayer>> borderLayers;
    std::vector<std::unique_ptr<CellLayer>> borderEmbellishmentLayers;
    std::vector<std::unique_ptr<Core::Geometry>> overlayGeometries;
    glm::mat4 tileMatrix{1.0f};
    glm::mat4 chipMatrix{1.0f};
    glm::mat4 cellMatrix{1.0f};
    std::shared_ptr<CEmitter> chipEffect;
    std::shared_ptr<CEmitter> cellEffect;
    // The hover pulse and the landing squash running on the chip, so that the board can end
    // the one and taking the chip can stop the other; the worker owns the actions.
    std::weak_ptr<CActionBase> hoverAction;
    std::weak_ptr<CActionBase> squeezeAction;
    int key = 0;
};

// The key of the cell at (x, y): unique inside the grid, used by maps keyed by cell.
inline int CellKey(int x, int y) { return x * 10000 + y; }

// Starts a cross-fade of the cell's own layer into the same tile window of another sheet with
// the same layout (an obstacle's cleared sheet, a chest's open one). Returns the new picture,
// which the caller keeps as long as the cell may draw it; null when the cell has no picture.
std::unique_ptr<Core::Geometry, Core::GeometryRelease> StartSheetCrossFade(Cell& cell, Core::TextureSlot* sheet,
                                                                           float duration);

}  // namespace Match
