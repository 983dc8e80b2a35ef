#pragma once
// CRaftBuilderCore: the raft-builder puzzle. The field shows targets, which must be covered,
// and knots joined in pairs by ropes. The player drags the movable knots (fixed knots stay
// put); every rope runs straight between its two knots and follows them. The puzzle is won
// when every target lies on at least one rope; it cannot be lost.
//
// The host creates it for "MGT_RaftBuilder" in play, then SetGameMode and Init; it steps it
// through Update (the base), draws it through Draw and passes the pointer to the vec2
// MouseDown, MouseUp and MouseMove. Points arrive in the host's layer, the core's space, and
// are used as they come (the origin is not used).
//
// Every pointer move re-tests the coverage (CheckWin); the first test that finds every
// target covered turns the field off and wins, including the one in Init (a level covered
// as it opens, or without targets, is won at once and the host takes it up).

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/raftbuilder/RaftRule.h"
#include "minigames/raftbuilder/WireData.h"
#include "minigames/raftbuilder/WireLine.h"
#include "minigames/raftbuilder/WirePoint.h"

class CRaftBuilderCore : public CMiniGameCore {
public:
    using Segment = std::pair<glm::vec2, glm::vec2>;

    explicit CRaftBuilderCore(int level);
    ~CRaftBuilderCore() override;

    // Backdrop, the level, the points and ropes, the field's border; then (running, not
    // finished, not dragging) the first CheckWin.
    void Init() override;
    // Picks the movable knot under the point (keeping the press offset); ignored while
    // finished or dragging. Always false.
    bool MouseDown(const glm::vec2& point) override;
    // Lights the knot under the pointer when nothing is held, drags the held knot (kept inside
    // the field) and tests the coverage. Nothing once the puzzle is solved. Always false.
    bool MouseMove(const glm::vec2& point) override;
    // Puts the held knot down and moves once to (x + 1, y + 1). Always false.
    bool MouseUp(const glm::vec2& point) override;
    // Backdrop, targets, ropes, knots.
    void Draw() override;
    // Nothing; the slot after the base's operations.
    virtual void Unused() {}
    int GetType() const;

    // The first knot in list order whose sprites take the point.
    WirePointPtr KnotAt(float x, float y) const;
    // Resets every target, tests each rope against the targets still uncovered (their looks),
    // and wins (field off, then Win) when the rule finds every target covered.
    void CheckWin();
    // Moves the held knot there and places its ropes again; then CheckWin.
    void DragTo(float x, float y);
    // Pulls a point outside the field back to where the line from the field's centre to it
    // crosses the border; a point inside stays.
    glm::vec2 ClampToField(const glm::vec2& point) const;
    // Stands the rope on its anchor knot (the smaller id; on equal ids the partner at
    // creation, the knot not held during a drag), turned towards the far knot, as long as
    // the distance.
    static void PlaceLine(CWireLine& line, const WirePointPtr& moved);
    // ---- shared with the level editor ----
    // One point per record item, attached to the parent, into the targets (kind 0) or the
    // knots (with the item's links).
    static void CreatePoints(const CWireData& data, Core::CNode& parent, std::vector<WirePointPtr>& targets,
                             std::vector<WirePointPtr>& knots);
    // One rope per link of every knot, placed and attached to the parent; a link to an id no
    // knot carries is reported (naming the level file) and left out.
    static void CreateLines(const std::vector<WirePointPtr>& knots, Core::CNode& parent,
                            std::vector<WireLinePtr>& lines, const std::string& path);

    // ---- inspection ----
    const std::vector<WirePointPtr>& GetTargets() const { return m_targets; }
    const std::vector<WirePointPtr>& GetKnots() const { return m_knots; }
    const std::vector<WireLinePtr>& GetLines() const { return m_lines; }
    const WirePointPtr& GetSelectedKnot() const { return m_selectedKnot; }
    const glm::vec2& GetDragOffset() const { return m_dragOffset; }
    bool IsEnabled() const { return m_enabled; }
    bool IsDragging() const { return m_dragging; }
    const WireDataPtr& GetLevelData() const { return m_levelData; }
    const glm::vec2& GetFieldCentre() const { return m_fieldCentre; }
    // The puzzle's rule with the knots where they stand now.
    const CRaftRule& GetRule() const { return m_rule; }
    const std::array<Segment, 4>& GetBorder() const { return m_border; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    std::vector<WirePointPtr> m_targets;
    std::vector<WireLinePtr> m_lines;
    std::vector<WirePointPtr> m_knots;
    WirePointPtr m_selectedKnot;
    glm::vec2 m_dragOffset{0.0f, 0.0f};
    bool m_enabled = true;
    bool m_dragging = false;
    WireDataPtr m_levelData;
    CRaftRule m_rule;
    std::array<Segment, 4> m_border{};
    glm::vec2 m_fieldCentre{0.0f, 0.0f};
};
