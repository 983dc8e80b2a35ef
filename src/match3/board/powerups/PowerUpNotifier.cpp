/*
 * Shows and removes the icons of timed power-ups one step at a time. AddIcon and RemoveIcon only
 * append to the worker's sequence, a step followed by a wait; when a step's turn comes, ShowIcon
 * or HideIcon starts its slides and fades as parallel actions of the same worker. Positions are
 * worked out at that moment from the children then attached, so each step relies on the one before
 * having ended.
 */
#include "match3/board/powerups/PowerUpNotifier.h"

#include <vector>

#include "app/AtlasParts.h"
#include "core/Interpolation.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Tween.h"
#include "match3/board/Match3Lookups.h"

namespace {

constexpr float kSlide = 100.0f;
constexpr float kSlideTime = 0.2f;
// Slightly longer than kSlideTime, so the slides of one step are due to end before the next step
// measures the stack.
constexpr float kStepGap = 0.21f;

// Height of the node's drawn bounds; 0 for a node that draws nothing.
float HeightOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return r.maxY > r.minY ? r.maxY - r.minY : 0.0f;
}

}  // namespace

CPowerUpNotifier::CPowerUpNotifier(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

// The queued steps call back into this control: they go before anything of it does.
CPowerUpNotifier::~CPowerUpNotifier() { m_Worker.ClearActions(); }

void CPowerUpNotifier::Update(float dt) {
    Core::CControl::Update(dt);
    m_Worker.UpdateActions(dt);
}

std::shared_ptr<Core::CNode> CPowerUpNotifier::AddIcon(int powerUpType) {
    const PowerUpInfo* info = FindPowerUpInfo(powerUpType);
    if (!info) return nullptr;
    std::shared_ptr<Core::CNode> icon = CreateXmlAnim("PowerUpTimer");
    if (!icon) return nullptr;
    if (auto picture = icon->GetChild("Icon"))
        SetAtlasFrame(kMatch3UiAtlasPath, Parts::Named(info->IconName), *picture);
    // The step holds the icon, which has no parent until ShowIcon attaches it.
    m_Worker.AddAction(DoExecute([this, icon] { ShowIcon(icon); }));
    m_Worker.AddAction(DoWait(kStepGap));
    return icon;
}

void CPowerUpNotifier::RemoveIcon(const std::shared_ptr<Core::CNode>& icon) {
    if (!icon) return;
    m_Worker.AddAction(DoExecute([this, icon] { HideIcon(icon); }));
    m_Worker.AddAction(DoWait(kStepGap));
}

void CPowerUpNotifier::ShowIcon(const std::shared_ptr<Core::CNode>& icon) {
    float y = 0.0f;
    // Summed before the icon is attached, so its own height is not counted: below two icons 40
    // high it lands at y = 80.
    for (const auto& child : GetChildren()) y += HeightOf(*child);
    icon->SetPosition({0.0f, y});
    attach_node(icon);
    icon->SetOpacity(0.0f);
    const glm::vec2 p = icon->GetPosition();
    // The icon already stands at its final place p; the slide begins 100 to the right and ends
    // there.
    m_Worker.AddParallelAction(DoMove(icon, kSlideTime, DoLineVec({p.x + kSlide, p.y}, p), true));
    m_Worker.AddParallelAction(DoOpacity(icon, kSlideTime, DoLine(0.0f, 1.0f), true));
}

void CPowerUpNotifier::HideIcon(const std::shared_ptr<Core::CNode>& icon) {
    const float h = HeightOf(*icon);
    // A copy: the moves below do not change the list, but the icon's own leaving will.
    const std::vector<std::shared_ptr<Core::CNode>> children = GetChildren();
    bool after = false;
    for (const auto& child : children) {
        if (child == icon) {
            after = true;
            continue;
        }
        if (!after) continue;
        const glm::vec2 p = child->GetPosition();
        // Only icons after the leaving one in the child list move, each by its height: with 40
        // high icons, the one at y = 80 goes to 40.
        m_Worker.AddParallelAction(DoMove(child, kSlideTime, DoLineVec(p, {p.x, p.y - h}), true));
    }
    const glm::vec2 p = icon->GetPosition();
    m_Worker.AddParallelAction(DoMove(icon, kSlideTime, DoLineVec(p, {p.x + kSlide, p.y}), true));
    m_Worker.AddParallelAction(DoOpacity(icon, kSlideTime, DoLine(icon->GetOpacity(), 0.0f), true))
        ->AddNext(DoExecute([this, icon] { DetachIcon(icon); }));
}

void CPowerUpNotifier::DetachIcon(const std::shared_ptr<Core::CNode>& icon) { RemoveChild(icon); }

void CPowerUpNotifier::Clear() {
    // The steps go first, so that none still queued can attach an icon again. The loop below runs
    // over a copy, because RemoveChild changes the list of children.
    m_Worker.ClearActions();
    const std::vector<std::shared_ptr<Core::CNode>> children = GetChildren();
    for (const auto& child : children) RemoveChild(child);
}
