/*
 * Builds a mirror's sprite with its highlight child and keeps the segment and normal that the beam
 * needs. Setup takes both from ShapeAt; after that RotateQuarter updates them step by step and
 * leaves the node's rotation to the caller. Setup has to run first, as both vectors are zero until
 * then.
 */
#include "minigames/lightcave/LightPuzzleMirror.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "app/AtlasParts.h"
#include "app/Globals.h"

namespace {

glm::vec2 Turn(const glm::vec2& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {float(v.x * c - v.y * s), float(v.x * s + v.y * c)};
}

}  // namespace

CLightPuzzleMirror::~CLightPuzzleMirror() { m_hover.reset(); }

void CLightPuzzleMirror::Setup(float x, float y, float angle) {
    SetAtlasImageWithPivot(kLightCaveAtlasPath, Parts::LightCave::kMirror, ScalePointI(49, 52), Core::HTT::Texture);
    SetName("mirror");
    SetPosition({x, y});
    SetRotationRadians(angle);
    m_angle = angle;

    m_hover = std::make_shared<CMinigameComponent>();
    m_hover->SetAtlasImage(kLightCaveAtlasPath, Parts::LightCave::kMirrorOver, Core::HTT::None);
    m_hover->SetPivot(ScalePointI(53, 50));
    attach_node(m_hover);
    m_hover->SetPosition(ScalePointI(53, 50));
    m_hover->SetOpacity(0.0f);

    const LightMirrorShape shape = ShapeAt(x, y, angle);
    m_normal = shape.normal;
    m_halfExtent = shape.halfExtent;
}

LightMirrorShape CLightPuzzleMirror::ShapeAt(float x, float y, float angle) {
    const float r = 1.0f / std::sqrt(2.0f);
    LightMirrorShape shape;
    shape.centre = {x, y};
    shape.normal = Turn({r, -r}, angle);
    shape.halfExtent = ScalePointI(20, 20);
    // An odd number of quarter turns puts the segment on the other diagonal. At one quarter turn
    // the normal (r, -r) becomes (r, r) and the half extent (-20, 20), still at right angles to
    // each other.
    if (int(angle / kQuarterTurn) % 2 != 0) shape.halfExtent = ScalePointI(-20, 20);
    return shape;
}

float CLightPuzzleMirror::RotateQuarter() {
    m_angle += kQuarterTurn;
    m_normal = Turn(m_normal, M_PI / 2.0);
    // Negating x is enough for a diagonal: after two turns (20, 20) is back where a true rotation
    // gives (-20, -20), the same segment with its ends swapped.
    m_halfExtent.x = -m_halfExtent.x;
    return m_angle;
}

void CLightPuzzleMirror::UpdateDistance(float x, float y) { m_distance = glm::length(GetPosition() - glm::vec2(x, y)); }

void CLightPuzzleMirror::ShowHover() {
    if (m_hover) m_hover->SetOpacity(1.0f);
}

void CLightPuzzleMirror::HideHover() {
    if (m_hover) m_hover->SetOpacity(0.0f);
}
