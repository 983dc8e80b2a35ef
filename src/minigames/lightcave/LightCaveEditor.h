#pragma once
// CLightCaveEditor: the light cave's level editor. The minigame host creates it instead of
// the puzzle for "MGT_LightCave" in editor mode. It shows the level with a placement grid
// (20 x 10 boxes, 54 apart from (170, 170)) and three buttons at layout positions: rotate
// (50, 50), delete (50, 100) and save (50, 450). The designer drags the start symbol and the
// end crystal, turns the start direction or the crystal (rotate, after pressing one of
// them), adds a mirror by a press on the grid, turns a mirror by a press within 35 of its
// centre, deletes the last turned mirror (never the last one) and saves. The beam is traced
// again after every change with the editor's beam rule (bounded, like the puzzle's). It
// never wins or loses.
//
// A press acts by the first rule that applies: start symbol, end crystal, a mirror near the
// point, rotate, delete, save, then the grid cell (truncating towards zero, so column 0 and
// row 0 also take presses a little outside the grid).
//
// The cave's pieces (backdrop, symbols, sunlight, beam and sparkles) are made as the puzzle
// makes them (CLightCaveCore's shared part); the level's points stand unscaled.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

namespace Core {
class CNode;
}

class CLightCaveEditor : public CMiniGameCore {
public:
    enum Target : int { None = 0, StartSymbol = 1, EndCrystal = 2 };
    static constexpr int kGridColumns = 20;
    static constexpr int kGridRows = 10;
    static constexpr float kCellSize = 54.0f;
    static constexpr int kGridOrigin = 170;
    // A press this close to a mirror's centre turns it.
    static constexpr float kMirrorReach = 35.0f;

    explicit CLightCaveEditor(int level);
    ~CLightCaveEditor() override;

    // Buttons, grid, level, backdrop, symbols, sunlight, mirrors, beam; finished cleared.
    void Init() override;
    bool MouseDown(const glm::vec2& point) override;
    // Ends a drag (and traces).
    bool MouseUp(const glm::vec2& point) override;
    // Moves the dragged symbol to the point in the editor's space and traces.
    bool MouseMove(const glm::vec2& point) override;
    // Backdrop, buttons, grid, symbols, sunlight, mirrors, beam, sparkles.
    void Draw() override;
    int GetType() const;
    // The sunlight fades in over 1 s; nothing else (no sound, no outcome).
    void LightUpSunlight();

    void CreateButtons();
    // The first mirror whose centre lies closer than 35 to the point (editor space); also
    // selects it. Null (selection kept) when none is.
    LightPuzzleMirrorPtr FindMirrorNear(const glm::vec2& point);
    // A quarter-turned mirror on the grid box; the selection cleared.
    void AddMirrorAt(int column, int row);
    // Removes the selected mirror unless it is the last one.
    void DeleteSelectedMirror();
    // Start symbol: the start direction a quarter further. End crystal: 90 degrees more.
    void RotateSelectedSymbol();
    // Writes start, end, directions and mirror centres (no turns) through SaveEditorLevel;
    // false (save button tinted red) when the level holds more mirrors than the reader takes,
    // the file was refused at opening or could not be written.
    bool SaveLevel();
    void TraceRay();
    // The grid cell a press in editor space falls in; (-1, -1) outside.
    static glm::ivec2 GridCell(const glm::vec2& point);

    // ---- inspection ----
    const std::vector<LightPuzzleMirrorPtr>& GetMirrors() const { return m_mirrors; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetRaySegments() const { return m_raySegments; }
    const std::shared_ptr<CMinigameComponent>& GetStartSymbol() const { return m_startAnim; }
    const std::shared_ptr<CMinigameComponent>& GetCrystal() const { return m_endAnim; }
    const std::shared_ptr<CMinigameComponent>& GetSunLight() const { return m_sunLight; }
    const glm::vec2& GetStartDirection() const { return m_startDirection; }
    const LightCaveDataPtr& GetLevelData() const { return m_levelData; }
    const LightBeamTrace& GetTrace() const { return m_trace; }
    int GetDragTarget() const { return m_dragTarget; }
    int GetRotateTarget() const { return m_rotateTarget; }
    int GetSelectedMirror() const { return m_selectedMirror; }
    int GetTraceCount() const { return m_traceCount; }
    const std::shared_ptr<Core::CNode>& GetRotateButton() const { return m_rotateButton; }
    const std::shared_ptr<Core::CNode>& GetDeleteButton() const { return m_deleteButton; }
    const std::shared_ptr<Core::CNode>& GetSaveButton() const { return m_saveButton; }
    const std::shared_ptr<CMinigameComponent>& GetGridBox(int column, int row) const {
        return m_gridBoxes[size_t(column)][size_t(row)];
    }

private:
    void CreateMirrors();

    std::vector<std::shared_ptr<CMinigameComponent>> m_raySegments;
    std::vector<std::shared_ptr<CMinigameComponent>> m_blinks;
    std::vector<LightPuzzleMirrorPtr> m_mirrors;
    std::shared_ptr<CMinigameComponent> m_startAnim;
    std::shared_ptr<CMinigameComponent> m_endAnim;
    std::shared_ptr<CMinigameComponent> m_sunLight;
    glm::vec2 m_startDirection{0.0f, 0.0f};
    float m_endDirection = 0.0f;
    LightCaveDataPtr m_levelData;
    std::vector<std::vector<std::shared_ptr<CMinigameComponent>>> m_gridBoxes;
    int m_dragTarget = None;
    int m_selectedMirror = -1;
    std::shared_ptr<Core::CNode> m_rotateButton;
    std::shared_ptr<Core::CNode> m_deleteButton;
    std::shared_ptr<Core::CNode> m_saveButton;
    int m_rotateTarget = -1;
    LightBeamTrace m_trace;
    std::vector<LightMirrorShape> m_shapes;
    int m_traceCount = 0;
    // Why the level's file is kept as it is (refused or read only in part at opening; empty when
    // not): no save writes over it.
    std::string m_keepFile;
};
