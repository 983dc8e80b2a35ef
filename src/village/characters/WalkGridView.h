#pragma once
// CWalkGridView ("WalkGridView" in layer files): a debug view of the village walk grid. The
// message "ToggleWalkGrid" shows and hides it ("HideWalkGrid" hides it); the grid is read
// from "data/persGrid/persgrid.tmx" the first time it is shown. Every passable cell is a
// diamond in the colour of its value (open ground, waypoint, occupied, exit, wander spot)
// with one dark dot per step of its depth band, bench spots in purple; the whole grid is
// fitted into the screen. A click picks the start cell, the next the target, and the route
// that FindRoute plans for a 2 by 2 character is drawn, or the label says it failed; the
// third click starts again.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ui/Control.h"

class CGrid;
class TiledGrid;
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

  static constexpr int kFootprint = 2;
  static constexpr const char* kMapPath = "data/persGrid/persgrid.tmx";

 private:
  void Build();
  void BuildCells();
  void BuildRoute();

  std::shared_ptr<TiledGrid> tiled_;
  std::unique_ptr<CGrid> grid_;
  std::shared_ptr<Core::CNode> map_;    // scaled scene space: the cells
  std::shared_ptr<Core::CNode> route_node_;
  std::shared_ptr<Core::CText> label_;
  float scale_ = 0.6f;
  glm::vec2 offset_{0.0f, 0.0f};
  int picks_ = 0;
  glm::ivec2 start_{0, 0};
  glm::ivec2 target_{0, 0};
  std::vector<int> route_;
  bool found_ = false;
};
