#include "app/Globals.h"

#include "app/Constants.h"
#include "core/Node.h"

constinit ViewportRect g_Viewport{};
constinit glm::ivec2 g_CursorPosition{0, 0};
constinit std::shared_ptr<Core::CNode> g_CursorRoot;
constinit float g_TimeScale = 1.0f;
constinit bool g_Paused = false;

namespace {
// Content-scale factors per axis; nothing changes them.
constexpr float kScaleX = 1.0f;
constexpr float kScaleY = 1.0f;
}  // namespace

glm::ivec2 GetLayoutSize() { return {static_cast<int>(kLayoutWidth), static_cast<int>(kLayoutHeight)}; }

glm::vec2 ShiftIntoLayout(const Core::BoundsRect& bounds, float margin) {
    const float right = kLayoutWidth - margin, bottom = kLayoutHeight - margin;
    glm::vec2 shift(0.0f, 0.0f);
    if (bounds.maxX > right) shift.x = bounds.maxX - right;
    if (bounds.maxY > bottom) shift.y = bounds.maxY - bottom;
    if (bounds.minX < margin) shift.x = bounds.minX - margin;
    if (bounds.minY < margin) shift.y = bounds.minY - margin;
    return shift;
}

// Adds a half and truncates toward zero, as CNode::SetPositionCenter snaps, so a layout
// position and a centred one agree: a half goes up for positive values, and a whole
// negative value moves up by one (-390 becomes -389), as the layouts were made for.
glm::vec2 ScalePointF(float x, float y) { return {float(int(x * kScaleX + 0.5f)), float(int(y * kScaleY + 0.5f))}; }

glm::vec2 ScalePoint(const glm::vec2& point) { return ScalePointF(point.x, point.y); }

glm::vec2 ScalePointI(int x, int y) { return ScalePointF(float(x), float(y)); }

glm::ivec2 GetMousePosition() { return g_CursorPosition; }

std::shared_ptr<Core::CNode> GetCursorRoot() {
    if (!g_CursorRoot) g_CursorRoot = Core::CreateNode();
    return g_CursorRoot;
}
