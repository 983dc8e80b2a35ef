#pragma once
// Program-wide state of the shell: the viewport that shows the layout, the mouse position in
// layout units, the cursor root node, the time scale and the pause flag; and the layout
// helpers. Every screen is laid out in 1920 by 1080 layout units.

#include <memory>

#include <glm/vec2.hpp>

namespace Core {
class CNode;
struct BoundsRect;
}  // namespace Core

// The part of the window (in window pixels) that shows the layout.
struct ViewportRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

extern constinit ViewportRect g_Viewport;
// The last mouse position in layout units.
extern constinit glm::ivec2 g_CursorPosition;
// The node that follows the mouse and is drawn after all layers; created on first use
// (GetCursorRoot) and released at shutdown.
extern constinit std::shared_ptr<Core::CNode> g_CursorRoot;
// Multiplies the elapsed time of every updated frame.
extern constinit float g_TimeScale;
// Set while the window has lost focus: nothing is updated and mouse motion is dropped.
extern constinit bool g_Paused;

// The layout size, 1920 by 1080.
glm::ivec2 GetLayoutSize();

// How far a box must move back (its position minus the shift) to lie inside the layout with
// `margin` units to spare on every side; where the box is wider or taller than that room, its
// left or top edge is the one kept inside.
glm::vec2 ShiftIntoLayout(const Core::BoundsRect& bounds, float margin);

// Snap a point to whole layout units: each component times its content-scale factor k
// (which is 1), plus a half, truncated toward zero (as CNode::SetPositionCenter snaps).
glm::vec2 ScalePoint(const glm::vec2& point);
glm::vec2 ScalePointI(int x, int y);
glm::vec2 ScalePointF(float x, float y);

// The last mouse position in layout units.
glm::ivec2 GetMousePosition();
// The cursor root (created on first use).
std::shared_ptr<Core::CNode> GetCursorRoot();
