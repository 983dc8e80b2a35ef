#pragma once
// Match::CBoardObstaclesStrategy: the forests, lianas, caves, rock piles and gates that close
// off parts of a level until the player pays for them. First in the strategy list, so it
// sees every match, board value and frame before the others.
//
// Level start (Init): every map layer named "Obstacle-<id>" whose tiles carry "ObstacleType"
// becomes a record of GameField::obstacles; the popup layer's script ("generateUnlockData")
// fills in what opens it; the item that opens an obstacle is written into the "PutItem_<id>"
// property of the layer where the items strategy will hide it ("Main" for ids up to 1, else
// "New-<id - 1>", the area in front of it). Obstacles of area 0 show a looping effect and a
// lock marker.
//
// Play: resting the pointer 0.2 s on an inner cell of a closed obstacle opens its popup; an
// opened one shows the eye button. Paying (BVT_MoveItemToUnlockOB for the item, then
// BVT_UnlockObstacle for the rest) zooms out, plays the kind's animation, cross-fades the
// cells into the cleared graphics of the "fixed" sheets and opens the area behind (its cells
// have areaIndex = the obstacle's id); BVT_AreaOpened ends it.
//
// Records are looked up without inserting (FindObstacle); a repeated unlock of a paid
// obstacle does nothing; only the strategy of the newest level build empties the table.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/Geometry.h"
#include "match3/board/BoardStrategy.h"

struct ObstacleUnlockingData;
class IObstaclePopup;

namespace Core {
class CControl;
class CNode;
struct TextureSlot;
}  // namespace Core

namespace Match {

struct Cell;

// The record under `id`, or null; never adds one.
ObstacleUnlockingData* FindObstacle(int id);

class CBoardObstaclesStrategy : public IBoardStrategy {
public:
    static constexpr float kPopupDelay = 0.2f;
    static constexpr float kZoomOutScale = 0.8f;
    static constexpr float kZoomDuration = 0.5f;
    static constexpr float kUnlockSoundDelay = 0.8f;
    static constexpr float kTransitionLead = 0.2f;
    static constexpr float kFinishDelay = 0.5f;
    static constexpr float kTransitionPhase = 0.5f;
    static constexpr float kOneShotLife = 3.0f;
    static constexpr float kPlainAnimation = 1.2f;
    static constexpr int kMinigameLevelCap = 8;
    static constexpr int kPopupMargin = 100;
    static constexpr float kEyeFade = 0.2f;
    static constexpr float kItemFlight = 1.0f;

    // Zoom modes.
    enum ZoomMode : int { ZM_Idle = 0, ZM_Out = 1, ZM_BackAfterMatch = 2, ZM_Back = 3 };

    CBoardObstaclesStrategy();
    ~CBoardObstaclesStrategy() override;

    void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) override;
    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // The id of the first obstacle (ascending ids) holding a cell at the same board
    // position; -1 for none or a null cell.
    int FindObstacleIdOfCell(const Cell* cell) const;
    // Shows the obstacles of the area (cells of that areaIndex without CA_OB_Accessible):
    // their pictures, and an ambient effect for each closed one (kept when it has one).
    void ActivateArea(CMatchBoard& board, int area);
    // Every cell of the 3 x 3 block around the cell that lies on the grid is an obstacle cell.
    static bool IsInsideObstacle(const CMatchBoard& board, const Cell& cell);

    void HidePopupAndEyeButton();
    void OpenPopup(CMatchBoard& board, Cell* cell);
    void ZoomOut(CMatchBoard& board);
    void ZoomBack(CMatchBoard& board);
    void StartUnlock(CMatchBoard& board, int id);
    void PlayUnlockSound(int id);
    void StartCellTransition(int id, CMatchBoard& board);
    void FinishUnlock(int id, CMatchBoard& board);
    // Starts the kind's item animation; returns the seconds the unlock waits before the
    // cells turn (1.0 cave, 1.2 forest, rock pile and others, 1.8 lianas).
    float PlayUnlockAnimation(int id, CMatchBoard& board);
    void SpawnOneShotEffect(CMatchBoard& board, const std::shared_ptr<Core::CNode>& node, const std::string& effect);
    void AddObstacleMarker(Cell* cell, int id);
    // Adds the marker of every closed obstacle not yet known that shows a cell in the view.
    void MarkObstaclesInView(CMatchBoard& board);
    // Marks the record paid and pays for it; false when it was paid already (or is unknown).
    bool Pay(CMatchBoard& board, int id);

    // ---- state, for the debug steps and the tests ----
    int GetZoomMode() const { return m_ZoomMode; }
    bool IsZooming() const { return m_ZoomElapsed >= 0.0f; }
    float GetZoomTarget() const { return m_ZoomTarget; }
    Cell* GetPendingPopupCell() const { return m_PendingPopupCell; }
    Cell* GetEyeButtonCell() const { return m_EyeButtonCell; }
    bool HasOpenPopup() const { return m_Popup != nullptr; }
    const std::set<int>& GetTransitioning() const { return m_Transitioning; }
    const std::map<int, int>& GetRememberedLevels() const { return m_RememberedLevels; }
    const std::set<int>& GetPaid() const { return m_Paid; }
    bool IsMapRevealed() const { return m_MapRevealed; }
    CActionWorker& GetWorker() { return m_Worker; }
    bool KnowsSheetFrame(const std::string& type) const { return m_SheetTable.count(type) != 0; }

private:
    void Blink(int id);
    void StopBlink();
    void AdvanceTransitions(float dt);
    void UpdateEyeButton(CMatchBoard& board);
    void UpdateZoom(CMatchBoard& board, float dt);
    void StartZoom(CMatchBoard& board, float target, int mode);
    void TakeItem(int id);
    void FlyItem(CMatchBoard& board, int id, float scale, const glm::vec2& screen);
    void FadeOutAndRemoveNode(const std::shared_ptr<Core::CNode>& node);
    void RevealMap(CMatchBoard& board);
    // Ends a blink on the cell: the old picture at full opacity, no record.
    static void EndBlink(Cell& cell);

    CActionWorker m_Worker;
    bool m_MapRevealed = false;
    float m_ZoomTarget = kZoomOutScale;
    float m_ZoomStart = 1.0f;
    float m_ZoomElapsed = -1.0f;
    float m_ZoomDuration = kZoomDuration;
    glm::vec2 m_EyeOffset{0.0f, 0.0f};
    int m_ZoomMode = ZM_Idle;
    std::shared_ptr<IObstaclePopup> m_Popup;
    bool m_PopupSeen = false;  // its layer has been on the stack since it opened
    int m_PopupObstacle = -1;  // the obstacle the open card shows
    Cell* m_PendingPopupCell = nullptr;
    Cell* m_EyeButtonCell = nullptr;
    float m_PopupDelay = 0.0f;
    std::unordered_map<std::string, Core::TextureSlot*> m_SheetTable;
    std::set<int> m_Transitioning;
    std::vector<std::unique_ptr<Core::Geometry, Core::GeometryRelease>> m_MadeGeometries;
    std::shared_ptr<Core::CControl> m_EyeButton;
    CActionWorker m_EyeWorker;
    std::map<int, int> m_RememberedLevels;
    std::set<int> m_Paid;
    std::vector<std::string> m_LoadedTextures;
    int m_Generation = 0;  // the level build this strategy initialised
};

std::shared_ptr<CBoardObstaclesStrategy> MakeBoardObstaclesStrategy();

// Debug steps (debug mode only) on the obstacle under the pointer: "blink" starts or stops
// its blink, "unlock" pays for it as its popup's button would. False for another step.
bool RunObstaclesDebug(const std::string& step);

}  // namespace Match
