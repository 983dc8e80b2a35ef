/*
 * Keeps a snapshot of the layer stack between calls and acts only when it differs: one walk from
 * the top moves the pointer until a layer takes it, then ends hovers below.
 */
#include "app/PointerSettle.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/FrameProfile.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/Node.h"

namespace {

// The stack as the last call saw it: each layer with its enabled flag, bottom first.
std::vector<std::pair<const Core::CLayer*, bool>>& LastSeen() {
    static std::vector<std::pair<const Core::CLayer*, bool>> seen;
    return seen;
}

}  // namespace

void SettlePointer(const glm::ivec2& pointer) {
    std::vector<std::pair<const Core::CLayer*, bool>> now;
    now.reserve(g_LayerStack.size());
    for (const auto& layer : g_LayerStack) now.emplace_back(layer.get(), layer->GetEnable());
    if (now == LastSeen()) return;
    // Stored before any handler runs, so a stack change made during the walk shows up at the next
    // call.
    LastSeen() = std::move(now);

    // Iterating over a copy keeps the iterators valid if a handler pushes or pops layers.
    const auto layers = g_LayerStack;
    bool covered = false;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->GetEnable()) continue;
        Core::FrameProfile::Span span("pointer over", (*it)->GetName());
        if (covered)
            (*it)->EndHover();
        else
            covered = (*it)->MouseMove(pointer);
    }
}
