/*
 * Keeps an object's scene point and grid cell as separate values: StorePosition records the point
 * and moves the drawing, SetPosition here moves the drawing alone.
 */
#include "village/characters/SellStuff.h"

#include "ui/FramedAnim.h"

CSellStuff::CSellStuff(const std::string& name, int number) : CBaseClickObject(name, number) {}

CSellStuff::~CSellStuff() = default;

void CSellStuff::SetCell(const glm::vec2& cell) {
    cell_ = glm::ivec2(static_cast<int>(cell.x), static_cast<int>(cell.y));
}

void CSellStuff::SetPosition(const glm::vec2& point) { animation_->SetPosition(point); }

void CSellStuff::StorePosition(const glm::vec2& point) {
    position_ = point;
    SetPosition(point);
}
