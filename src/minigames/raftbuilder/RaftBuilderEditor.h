#pragma once
// CRaftBuilderEditor: the raft builder's level editor. The minigame host creates it instead
// of the puzzle for "MGT_RaftBuilder" in editor mode. It shows the level's targets, knots and
// ropes and has two modes, switched by the box button (300, 50; half transparent while
// tying):
//   normal: a press picks the point under it (knots first) and a drag moves it anywhere, its
//     ropes following; plus (100, 50) adds a target and add (100, 150) a knot, both at
//     (0, 0) with the smallest id from 0 to 29 free in their own list (-1 when none is);
//     minus (100, 100) removes the picked target, delete (100, 200) the picked knot (its id
//     goes from every knot's links and the ropes are made again);
//   tying: two presses choose two points (the same point twice clears both); add ties the
//     second to the first (into the first's links only), delete unties them in either order.
//     A tie involving a target is refused: the game could not make a rope of it.
// Save (100, 250) writes the knots, then the targets, positions truncated. The coverage of
// the targets shows live; the editor never wins.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/raftbuilder/WireData.h"
#include "minigames/raftbuilder/WireLine.h"
#include "minigames/raftbuilder/WirePoint.h"

class CRaftBuilderEditor : public CMiniGameCore {
public:
    // Ids run from 0 to this, less one.
    static constexpr int kIdCount = CWireData::kMaxIds;

    explicit CRaftBuilderEditor(int level);
    ~CRaftBuilderEditor() override;

    // Level, backdrop, buttons, points and ropes, coverage, corner boxes.
    void Init() override;
    // Buttons first (the first hit acts, nothing below it is picked); then a choice (tying)
    // or a pick (normal). Always false.
    bool MouseDown(const glm::vec2& point) override;
    // Ends a drag. Always false.
    bool MouseUp(const glm::vec2& point) override;
    // Drags the picked point (nothing when the pointer did not move). Always false.
    bool MouseMove(const glm::vec2& point) override;
    // Backdrop, corner boxes, ropes, targets, knots, buttons.
    void Draw() override;
    virtual void Unused() {}
    int GetType() const;

    void ToggleLinkMode();
    void AddTarget();
    void RemoveTarget();
    void AddKnotOrTie();
    void DeleteKnotOrTie();
    // Writes the knots, then the targets, through SaveEditorLevel; false (save button tinted
    // red) when the level breaks the reader's limits, the file was refused at opening or could
    // not be written.
    bool SaveLevel();
    // The first knot, else the first target, that takes the point.
    WirePointPtr PointAt(float x, float y) const;
    // The smallest id from 0 to 29 that no point of the list carries; -1 when all do.
    static int FreeId(const std::vector<WirePointPtr>& points);
    void RefreshCoverage();
    static WireItemDataPtr ToItemData(const CWirePoint& point);
    void EditorDragTo(const glm::vec2& position);

    // ---- inspection ----
    const std::vector<WirePointPtr>& GetTargets() const { return m_targets; }
    const std::vector<WirePointPtr>& GetKnots() const { return m_knots; }
    const std::vector<WireLinePtr>& GetLines() const { return m_lines; }
    const WirePointPtr& GetSelectedPoint() const { return m_selectedPoint; }
    const WirePointPtr& GetLinkFirst() const { return m_linkFirst; }
    const WirePointPtr& GetLinkSecond() const { return m_linkSecond; }
    bool IsLinkMode() const { return m_linkMode; }
    bool IsDragging() const { return m_dragging; }
    const WireDataPtr& GetLevelData() const { return m_levelData; }
    const std::shared_ptr<Core::CNode>& GetEditorButton() const { return m_editorButton; }
    const std::shared_ptr<Core::CNode>& GetPlusButton() const { return m_plusButton; }
    const std::shared_ptr<Core::CNode>& GetMinusButton() const { return m_minusButton; }
    const std::shared_ptr<Core::CNode>& GetAddButton() const { return m_addButton; }
    const std::shared_ptr<Core::CNode>& GetDeleteButton() const { return m_deleteButton; }
    const std::shared_ptr<Core::CNode>& GetSaveButton() const { return m_saveButton; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    // Detaches every rope and makes them again from the knots' links.
    void RebuildLines();

    std::vector<std::shared_ptr<Core::CNode>> m_cornerBoxes;
    std::vector<WirePointPtr> m_targets;
    std::vector<WireLinePtr> m_lines;
    std::vector<WirePointPtr> m_knots;
    WirePointPtr m_selectedPoint;
    glm::vec2 m_dragOffset{0.0f, 0.0f};
    glm::vec2 m_lastPointer{0.0f, 0.0f};
    bool m_dragging = false;
    std::shared_ptr<Core::CNode> m_plusButton;
    std::shared_ptr<Core::CNode> m_minusButton;
    std::shared_ptr<Core::CNode> m_addButton;
    std::shared_ptr<Core::CNode> m_deleteButton;
    std::shared_ptr<Core::CNode> m_saveButton;
    std::shared_ptr<Core::CNode> m_editorButton;
    WireDataPtr m_levelData;
    bool m_linkMode = false;
    WirePointPtr m_linkFirst;
    WirePointPtr m_linkSecond;
    // Why the level's file is kept as it is (refused or read only in part at opening; empty when
    // not): no save writes over it.
    std::string m_keepFile;
};
