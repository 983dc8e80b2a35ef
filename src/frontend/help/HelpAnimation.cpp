/*
 * Supplies the parts from which a looping demonstration is put together: a cover quad, action
 * factories, a name lookup that remembers failure, and the per-frame step. The gesture and move
 * functions only return an action, which moves nothing until the caller adds it to a worker,
 * whereas RestartHelpDemo adds its own chain. A demonstration looks up its children, builds the
 * cover and plays; its worker then advances through UpdateHelpAnimation.
 */
#include "frontend/help/HelpAnimation.h"

#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"

namespace HelpDemo {

std::shared_ptr<Core::CNode> CreateHelpCover(const std::shared_ptr<Core::CNode>& parent, const glm::vec2& scale,
                                             const glm::vec2& position) {
    auto cover = Core::CreateNode();
    if (!cover->GetGeometry()) cover->SetGeometry(new Core::Geometry());
    Core::Geometry* geometry = cover->GetGeometry();
    Core::BuildQuadFromTexture(geometry, Core::GetSurface(kCoverSurface).texture);
    // Alpha 1 of 255: the node's opacity governs it from here on.
    geometry->SetColor(Core::MakeColor(0x23, 0x17, 0x10, 1));
    geometry->set_htt(Core::HTT::None);
    cover->SetScale(scale);
    cover->SetPosition(position);
    cover->SetOpacity(0.0f);
    parent->attach_node(cover);
    return cover;
}

void RestartHelpDemo(CActionWorker& worker, const std::shared_ptr<Core::CNode>& cover,
                     const std::function<void()>& play) {
    // The steps run one after another, so play is called when the cover has reached opacity 1 and
    // the jump back to the start state stays hidden.
    worker.AddParallelAction(DoOpacity(cover, kCoverFadeTime, DoLine(0.0f, 1.0f), false))
        ->AddNext(DoExecute(play))
        ->AddNext(DoOpacity(cover, kCoverFadeTime, DoLine(1.0f, 0.0f), false));
}

ActionPtr MakePressGesture(const std::shared_ptr<Core::CNode>& cursor) {
    // The start scale is a fixed (1, 1), not the cursor's current one, so a cursor at another
    // scale would jump when the press begins.
    return DoScale(cursor, kPressTime, DoLineVec({1.0f, 1.0f}, {kPressedScale, kPressedScale}), false);
}

ActionPtr MakeReleaseGesture(const std::shared_ptr<Core::CNode>& cursor) {
    return DoScale(cursor, kReleaseTime, DoLineVec({kPressedScale, kPressedScale}, {1.0f, 1.0f}), false);
}

ActionPtr MakeCursorMove(const std::shared_ptr<Core::CNode>& cursor, float seconds, const glm::vec2& from,
                         const glm::vec2& to) {
    return DoMove(cursor, seconds, DoLineVec(from, to), true);
}

std::shared_ptr<Core::CNode> HelpChildFinder::Child(const std::string& name) {
    auto child = m_Demo.GetChild(name);
    if (!child) Missing("child", name);
    return child;
}

std::shared_ptr<Core::CNode> HelpChildFinder::Child(const std::shared_ptr<Core::CNode>& parent,
                                                    const std::string& name) {
    // A parent that this finder failed to find has already cleared m_Complete, so an empty result
    // is enough here.
    if (!parent) return {};
    auto child = parent->GetChild(name);
    if (!child) Missing("child", name);
    return child;
}

void HelpChildFinder::Missing(const std::string& what, const std::string& name) {
    m_Complete = false;
    Core::LogPrint("Help demonstration %s \"%s\": no %s \"%s\"\n", m_Demo.GetType().c_str(), m_Demo.GetName().c_str(),
                   what.c_str(), name.c_str());
}

void UpdateHelpAnimation(Core::CControl& demo, CActionWorker& worker, float dt) {
    // The qualified name bypasses virtual dispatch. The demonstrations override Update with a call
    // to this function, so a plain demo.Update(dt) would recurse without end.
    demo.Core::CControl::Update(dt);
    worker.UpdateActions(dt);
}

}  // namespace HelpDemo
