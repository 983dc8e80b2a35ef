#pragma once
// Match::CBoardTreasureChestStrategy: the level's treasure chests, pictures of 5 by 3 cells
// on the tile layers whose "LayerName" begins with "TreasureChests". Seventh in the strategy
// list. A tile carrying "ChestType" marks a chest's centre: "Item" (exactly) makes a key
// chest, any other value a puzzle chest opened by the lockpicking minigame.
//
// Popup: resting the pointer 0.2 s on a visible, chip-less, closed chest cell opens the layer
// "TreasureChestPopup" over the board ("setFinalPosX", "setFinalPosY", "initPopup" "Item" or
// "Puzzle"), kept 100 px inside the layout. A pending hover survives leaving the chest; an
// open popup closes on the next hover change (but not while the pointer is on the popup,
// on the way to its button) unless its script blocked that
// (BVT_BlockTreasureChestPopup), and always on BVT_LevelEnded, BVT_LayerDisabled and an
// opening. No popup while the board is not in normal play, while the lockpicking puzzle is
// open (BVT_SetLockPickerActive) or while a chest's picture cross-fades.
//
// Opening: a key flown out of the drawer (BVT_KeyLeftInventory) travels into the keyhole
// (from the left, mirrored, on a mirrored chest) and the chest opens 1.9 s after it arrived;
// a solved puzzle (BVT_TreasureChestMinigameClosed) opens it at once. OpenChest flies the
// camera there, takes the key or raises the lockpicking level (at most 8), cross-fades every
// cell into the open sheet ("art/match3/board/openchests_sheet.png", laid out as the closed
// one), swaps the mini-map marker, reports BVT_TreasureChestOpened and, 1.0 s later,
// releases the item hidden at the centre one row above it (BVT_ItemGet). An opened chest is
// never opened again (a repeated BVT_TreasureChestMinigameClosed does nothing), and every
// chest opening at the same time fades to its end.
//
// Keys: a found key (item 64, BVT_ItemFound) becomes usable 5.0 s later. Roll-back
// (BVT_RollBackProgress) puts back the lockpicking level the profile had when this strategy
// was made. With village upgrade 10, every chest gets a blinking mini-map marker 0.5 s after
// Init, replaced by the ordinary marker once its centre is explored or the map revealed.

#include <memory>
#include <set>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/Geometry.h"
#include "match3/board/BoardStrategy.h"

namespace Core {
class CLayer;
struct TextureSlot;
}  // namespace Core

namespace Match {

struct Cell;
struct TreasureChest;

class CBoardTreasureChestStrategy : public IBoardStrategy {
public:
    static constexpr float kPopupDelay = 0.2f;
    static constexpr int kPopupMargin = 100;
    static constexpr float kKeyFlight = 1.0f;
    static constexpr float kUnlockSoundDelay = 1.4f;
    static constexpr float kKeyRest = 0.5f;
    static constexpr float kKeyPush = 0.2f;
    static constexpr float kTransitionPhase = 0.5f;
    static constexpr float kReleaseDelay = 1.0f;
    static constexpr float kKeyDelay = 5.0f;
    static constexpr float kBlinkerDelay = 0.5f;
    static constexpr int kLockPickingCap = 8;
    static constexpr int kKeyItem = 64;
    static constexpr int kUpgrade = 10;

    CBoardTreasureChestStrategy();
    ~CBoardTreasureChestStrategy() override;

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // The first chest holding a cell at the cell's board position; null for null or none.
    static TreasureChest* FindChestOfCell(const Cell* cell);
    void ShowChestPopup(CMatchBoard& board, Cell* cell);
    void CloseChestPopup();
    void OpenChest(CMatchBoard& board);
    void ReleaseChestItem(const TreasureChest& chest, CMatchBoard& board);
    void AddFoundKey();
    void AddChestMarker(const Cell* cell);
    void AddChestBlinkers(CMatchBoard& board);

    // ---- state, for the tests ----
    bool IsLockPickerActive() const { return m_LockPickerActive; }
    bool ClosesPopupOnHoverChange() const { return m_ClosePopupOnHoverChange; }
    Cell* GetHoveredCell() const { return m_HoveredCell; }
    bool HoldsPopup() const { return m_PopupLayer != nullptr; }
    glm::ivec2 GetTargetCell() const { return m_TargetCell; }
    const std::set<TreasureChest*>& GetOpeningChests() const { return m_Opening; }
    int GetSavedLockPickingLevel() const { return m_SavedLockPickingLevel; }
    CActionWorker& GetWorker() { return m_Worker; }

private:
    void OnHover(CMatchBoard& board, const glm::ivec2& pos);
    // The pointer rests on the shown popup (the player went for its button): a hover change
    // under it does not close it.
    bool IsPointerOnPopup(const CMatchBoard& board);
    void FlyKey(CMatchBoard& board, float scale, const glm::ivec2& screen);
    void AdvanceTransitions(float dt);
    void HideChestTutorials();

    CActionWorker m_Worker;
    bool m_LockPickerActive = false;
    bool m_ClosePopupOnHoverChange = true;
    Cell* m_HoveredCell = nullptr;
    std::shared_ptr<Core::CLayer> m_PopupLayer;
    float m_HoverTime = 0.0f;
    glm::ivec2 m_TargetCell{0, 0};
    // Chests whose cells cross-fade to the open picture; each fades to its end.
    std::set<TreasureChest*> m_Opening;
    Core::TextureSlot* m_OpenTexture = nullptr;
    std::vector<std::unique_ptr<Core::Geometry, Core::GeometryRelease>> m_OverlayGeometries;
    int m_SavedLockPickingLevel = 0;
};

std::shared_ptr<CBoardTreasureChestStrategy> MakeBoardTreasureChestStrategy();

}  // namespace Match
