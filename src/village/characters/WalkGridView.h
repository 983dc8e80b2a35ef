#pragma once
// CWalkGridView ("WalkGridView" in layer files): a debug view of the village walk grid. The
// message "ToggleWalkGrid" shows and hides it ("HideWalkGrid" hides it); the grid is read
// from "data/persGrid/persgrid.tmx" the first time it is shown. Every passable cell is a
// diamond in the colour of its value (open ground, waypoint, occupied, exit, wander spot)
// with one dark dot per step of its depth band, bench spots in purple; the whole grid is
// fitted into the screen. A click picks the start cell, the next the target, and the route
// that FindRoute plans for a 2 by 2 character is drawn, or the label says it failed; the
// third click starts again.
//
// Over the grid the view runs the village's walking characters (a CPersGridField on the same
// grid): the three villagers walk, wander, lie on the lawn and sit on benches while the view
// is shown, drawn from back to front, and a second label names each one's state. Two
// messages reach the villager nearest the pointer: "PersLeave" sets its leaving flag and puts
// it in the idle state (which then sends it to an exit), "PersToYard" sends it walking from
// bench to bench.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/Control.h"

class CGrid;
class CPers;
class CPersGridField;
namespace Core {
class CText;
}

class CWalkGridView : public Core::CControl {
public:
    CWalkGridView(const std::string& name, Core::XmlNode* xml);
    ~CWalkGridView() override;

    void ReceiveMessage(const Message& message) override;
    // Only while shown: the press picks a cell (and is taken).
    bool MouseDown(const glm::ivec2& position, int button) override;
    // While shown: the villagers' frame.
    void Update(float dt) override;

    // Shows the view over the map at `path` (read on first show).
    void Show();
    void Hide();

    // The cell under a layout point (nearest cell centre; may lie outside the grid).
    glm::ivec2 CellAt(const glm::ivec2& position) const;
    // The layout point where a cell's diamond is centred.
    glm::vec2 CellCentre(const glm::ivec2& cell) const;
    // Picks a cell: the start, then the target (and plans), then the start again.
    void Pick(const glm::ivec2& cell);

    const CGrid* GetGrid() const { return grid_.get(); }
    const std::vector<int>& GetRoute() const { return route_; }
    bool RouteFound() const { return found_; }
    std::wstring GetStatus() const;

    CPersGridField* GetField() const { return field_.get(); }
    // The villager whose drawn position lies nearest the layout point; null when none.
    std::shared_ptr<CPers> PersNearest(const glm::vec2& position) const;
    // The layout point where a villager stands.
    glm::vec2 PersPosition(const CPers& pers) const;
    // "Villagers: d wandering, p sitting on a bench, ..." (empty without villagers).
    std::wstring GetVillagerStatus() const;

    static constexpr int kFootprint = 2;
    static constexpr const char* kMapPath = "data/persGrid/persgrid.tmx";

private:
    void Build();
    void BuildCells();
    void BuildRoute();

    std::shared_ptr<CPersGridField> field_;
    std::shared_ptr<CGrid> grid_;
    std::shared_ptr<Core::CNode> villagers_;  // draws the villagers over the cells
    std::shared_ptr<Core::CNode> map_;        // scaled scene space: the cells
    std::shared_ptr<Core::CNode> route_node_;
    std::shared_ptr<Core::CText> label_;
    std::shared_ptr<Core::CText> villager_label_;
    std::wstring villager_status_;
    float scale_ = 0.6f;
    glm::vec2 offset_{0.0f, 0.0f};
    int picks_ = 0;
    glm::ivec2 start_{0, 0};
    glm::ivec2 target_{0, 0};
    std::vector<int> route_;
    bool found_ = false;
};
