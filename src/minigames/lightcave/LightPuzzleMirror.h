#pragma once
// CLightPuzzleMirror: one turnable mirror of the light cave, a sprite with a highlight child.
// Its reflecting segment runs from centre - halfExtent to centre + halfExtent (the centre is
// the node position) and its face looks along the unit normal. At angle 0 the segment runs
// from (x - 20, y - 20) to (x + 20, y + 20) and the face looks towards +x, -y.
//
// A click turns it logically at once (RotateQuarter; the beam is traced again) while its
// owner turns the sprite over 0.2 s: the node's rotation lags behind `angle`.

#include <memory>

#include <glm/vec2.hpp>

#include "app/AtlasParts.h"
#include "core/MinigameComponent.h"
#include "minigames/lightcave/LightBeam.h"

class CLightPuzzleMirror : public CMinigameComponent {
public:
    // A quarter turn as the mirrors count it.
    static constexpr float kQuarterTurn = 1.5707964f;

    CLightPuzzleMirror() = default;
    ~CLightPuzzleMirror() override;

    // Picture "LC_Mirror.png" (hit-tested by its pixels), node name "mirror", position, node
    // rotation `angle` radians; the highlight child (hidden); normal and halfExtent for the
    // angle (halfExtent.x negated when the whole quarter turns in it are odd).
    void Setup(float x, float y, float angle);
    // The segment and normal of a mirror at that centre and angle (what Setup gives it).
    static LightMirrorShape ShapeAt(float x, float y, float angle);
    // One quarter turn more: angle grows (never wrapped), the normal turns by pi/2 and
    // halfExtent.x flips sign. Returns the new angle. The node's rotation is left alone.
    float RotateQuarter();

    const glm::vec2& GetNormal() const { return m_normal; }
    glm::vec2 GetFirstEnd() const { return GetPosition() - m_halfExtent; }
    glm::vec2 GetSecondEnd() const { return GetPosition() + m_halfExtent; }
    const glm::vec2& GetHalfExtent() const { return m_halfExtent; }
    float GetAngle() const { return m_angle; }
    LightMirrorShape GetShape() const { return {GetPosition(), m_halfExtent, m_normal}; }

    // Distance of the centre to the point, kept for GetDistance.
    void UpdateDistance(float x, float y);
    float GetDistance() const { return m_distance; }

    void ShowHover();
    void HideHover();
    const std::shared_ptr<CMinigameComponent>& GetHover() const { return m_hover; }

private:
    glm::vec2 m_normal{0.0f, 0.0f};
    glm::vec2 m_halfExtent{0.0f, 0.0f};
    float m_angle = 0.0f;
    float m_distance = 0.0f;
    std::shared_ptr<CMinigameComponent> m_hover;
};

using LightPuzzleMirrorPtr = std::shared_ptr<CLightPuzzleMirror>;

// The light cave's atlas.
inline constexpr const char* kLightCaveAtlasPath = Parts::LightCave::kAtlas;
