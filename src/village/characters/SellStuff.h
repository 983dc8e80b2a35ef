#pragma once
// CSellStuff: a village object that stands somewhere in the scene: a scene position and the
// walk-grid cell it stands on. StorePosition keeps the point and places the drawing there
// through the virtual SetPosition, which the walking characters extend with their shadow.

#include <string>

#include <glm/vec2.hpp>

#include "village/characters/BaseClickObject.h"

class CSellStuff : public CBaseClickObject {
public:
    CSellStuff(const std::string& name, int number);
    ~CSellStuff() override;

    // Both coordinates, truncated to whole cells.
    virtual void SetCell(const glm::vec2& cell);
    // Places the animation control at the point.
    virtual void SetPosition(const glm::vec2& point);
    void StorePosition(const glm::vec2& point);

    const glm::vec2& GetPosition() const { return position_; }
    const glm::ivec2& GetCell() const { return cell_; }

protected:
    glm::vec2 position_{0.0f, 0.0f};
    glm::ivec2 cell_{0, 0};
};
