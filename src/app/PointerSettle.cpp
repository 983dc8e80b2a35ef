#include "app/PointerSettle.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/Node.h"
#include "ui/ButtonAlpha.h"
#include "ui/ChangeUserButton.h"

namespace {

// The stack as the last call saw it: each layer with its enabled flag, bottom first.
std::vector<std::pair<const Core::CLayer*, bool>>& LastSeen() {
    static std::vector<std::pair<const Core::CLayer*, bool>> seen;
    return seen;
}

void EndHover(Core::CNode& node) {
    if (auto* alpha = dynamic_cast<Core::CButtonAlpha*>(&node)) {
        if (alpha->GetState() == Core::CButtonAlpha::Over) alpha->ShowNormal();
    } else if (auto* hover = dynamic_cast<Core::CChangeUserButton*>(&node)) {
        if (hover->GetState() == Core::CChangeUserButton::Over) hover->SetNormal();
    }
    // A copy: nothing here changes the children, but the walk must not depend on it.
    const auto children = node.GetChildren();
    for (const auto& child : children) EndHover(*child);
}

}  // namespace

void SettlePointer(const glm::ivec2& pointer) {
    std::vector<std::pair<const Core::CLayer*, bool>> now;
    now.reserve(g_LayerStack.size());
    for (const auto& layer : g_LayerStack) now.emplace_back(layer.get(), layer->GetEnable());
    if (now == LastSeen()) return;
    LastSeen() = std::move(now);

    const auto layers = g_LayerStack;
    bool covered = false;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->GetEnable()) continue;
        if (covered)
            EndHover(**it);
        else
            covered = (*it)->MouseMove(pointer);
    }
}
