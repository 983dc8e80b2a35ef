#include "core/LayersController.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/FrameProfile.h"
#include "core/Geometry.h"
#include "core/LayerList.h"
#include "core/LayerPicture.h"
#include "core/Log.h"
#include "core/Texture.h"
#include "core/TransitionEffects.h"

constinit std::vector<std::shared_ptr<Core::CLayer>> g_LayerStack;
constinit std::vector<std::shared_ptr<LayerTransition>> g_Transitions;
// "splash_group" until the first transition names another group.
std::string g_CurrentGroup = "splash_group";

namespace {

// Duration of the transitions that only switch the groups.
constexpr float kInstantTransition = 0.01f;

// Processor time a frame may spend storing pictures made ahead; one store of a large picture
// can take longer, and the frame ends it.
constexpr double kStoreAheadMs = 6.0;

// The pictures of the visible nodes of a subtree.
void CollectPictures(const Core::CNode& node, std::vector<Texture*>& pictures) {
    if (!node.IsVisible()) return;
    if (const Core::Geometry* geometry = node.GetGeometry())
        if (Core::TextureSlot* slot = geometry->texture(); slot && slot->texture) pictures.push_back(slot->texture);
    for (const auto& child : node.GetChildren())
        if (child) CollectPictures(*child, pictures);
}

// The pictures that the visible nodes of a subtree hit-test by their alpha.
void CollectAlphaTested(const Core::CNode& node, std::vector<Texture*>& pictures) {
    if (!node.IsVisible()) return;
    if (const Core::Geometry* geometry = node.GetGeometry(); geometry && geometry->GetHitTestType() == Core::HTT::Texture)
        if (Core::TextureSlot* slot = geometry->texture(); slot && slot->texture) pictures.push_back(slot->texture);
    for (const auto& child : node.GetChildren())
        if (child) CollectAlphaTested(*child, pictures);
}

// The pictures of a group's layers that are not shown yet.
std::vector<Texture*> GroupPictures(const std::string& group) {
    std::vector<Texture*> pictures;
    for (const auto& layer : Core::GetLayersByGroup(group))
        if (!LayersController::HasLayer(layer->GetName())) CollectPictures(*layer, pictures);
    return pictures;
}

// The pictures of the runs of layers drawn through one (Core::LayerPicture), bottom first.
std::vector<std::unique_ptr<Core::LayerPicture>>& LayerPictures() {
    static auto* pictures = new std::vector<std::unique_ptr<Core::LayerPicture>>();
    return *pictures;
}

void SortLayerStack() {
    // Stable, so layers of equal render order keep the order in which they were pushed.
    std::stable_sort(g_LayerStack.begin(), g_LayerStack.end(),
                     [](const std::shared_ptr<Core::CLayer>& a, const std::shared_ptr<Core::CLayer>& b) {
                         return a->GetRenderOrder() < b->GetRenderOrder();
                     });
}

}  // namespace

void push_layer(const std::string& name) {
    if (LayersController::HasLayer(name)) return;
    std::shared_ptr<Core::CLayer> layer = Core::GetLayer(name);
    if (!layer) {
        Core::LogPrint("LayersController: Couldn't add layer(%s). Layer not found.\n", name.c_str());
        return;
    }
    g_LayerStack.push_back(layer);
    layer->OnShow();
    SortLayerStack();
}

void pop_layer(const std::string& name) {
    auto it = std::find_if(g_LayerStack.begin(), g_LayerStack.end(),
                           [&](const std::shared_ptr<Core::CLayer>& l) { return l->GetName() == name; });
    if (it == g_LayerStack.end()) return;
    // Keep the layer alive through its onHide, then erase it wherever it is by then.
    std::shared_ptr<Core::CLayer> layer = *it;
    layer->OnHide();
    it = std::find(g_LayerStack.begin(), g_LayerStack.end(), layer);
    if (it != g_LayerStack.end()) g_LayerStack.erase(it);
}

void post_message(const Message& message) {
    const Message copy = message;
    const auto layers = g_LayerStack;
    for (const auto& layer : layers) layer->PostMessage(copy);
}

void make_transition(const std::string& from, const std::string& to, bool popFrom, bool disableFrom) {
    LayersController::AddTransition(from, to, popFrom, CreateNothingEffect(kInstantTransition), disableFrom,
                                    kInstantTransition, true);
}

void make_transition(const std::string& from, const std::string& to, bool popFrom) {
    make_transition(from, to, popFrom, true);
}

void make_transition_without_enable(const std::string& from, const std::string& to, bool popFrom) {
    LayersController::AddTransition(from, to, popFrom, CreateNothingEffect(kInstantTransition), true,
                                    kInstantTransition, false);
}

void make_transition_alpha(const std::string& from, const std::string& to, bool popFrom, float transitionTime) {
    LayersController::AddTransition(from, to, popFrom, CreateAlphaEffect(transitionTime, popFrom), true,
                                    transitionTime, true);
}

void make_transition_fade(const std::string& from, const std::string& to, bool popFrom, float transitionTime) {
    LayersController::AddTransition(from, to, popFrom, CreateFadeEffect(transitionTime), true, transitionTime,
                                    true);
}

void make_transition_rubber(const std::string& from, const std::string& to, bool popFrom, float transitionTime,
                            bool disableFrom) {
    LayersController::AddTransition(from, to, popFrom, CreateRubberEffect(transitionTime, popFrom), disableFrom,
                                    transitionTime, true);
}

void make_transition_rubber(const std::string& from, const std::string& to, bool popFrom, float transitionTime) {
    make_transition_rubber(from, to, popFrom, transitionTime, true);
}

namespace LayersController {

bool HasLayer(const std::string& name) {
    return std::any_of(g_LayerStack.begin(), g_LayerStack.end(),
                       [&](const std::shared_ptr<Core::CLayer>& l) { return l->GetName() == name; });
}

void MakeGroupPicturesAhead(const std::string& group) {
    for (Texture* picture : GroupPictures(group)) Core::MakeTextureAhead(picture);
}

void MakeGroupPicturesNow(const std::string& group) { Core::MakeTexturesNow(GroupPictures(group)); }

void MakeGroupAlphaPlanesNow(const std::string& group) {
    std::vector<Texture*> pictures;
    for (const auto& layer : Core::GetLayersByGroup(group))
        if (!HasLayer(layer->GetName())) CollectAlphaTested(*layer, pictures);
    std::sort(pictures.begin(), pictures.end());
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    for (Texture* picture : pictures) Core::MakeAlphaPlane(picture);
}

void AddTransition(const std::string& from, const std::string& to, bool popFrom,
                   std::shared_ptr<CTransitionEffect> effect, bool disableFrom, float duration, bool enable) {
    // Copied before g_CurrentGroup changes: callers pass g_CurrentGroup itself as `from`.
    auto transition = std::make_shared<LayerTransition>();
    transition->from = from;
    transition->to = to;
    g_CurrentGroup = to;
    transition->duration = duration;
    transition->enable = enable;
    transition->popFrom = popFrom;
    transition->disableFrom = disableFrom;
    transition->effect = std::move(effect);
    g_Transitions.push_back(transition);
    // The leaving layers are handed to the effect at once, even when the transition has to
    // wait behind others.
    if (transition->effect) {
        for (const auto& layer : Core::GetLayersByGroup(transition->from)) transition->effect->OnLeave(layer);
    }
}

namespace {

void SwitchGroups(const LayerTransition& t) {
    for (const auto& layer : Core::GetLayersByGroup(t.to)) {
        push_layer(layer->GetName());
        Core::LogSdl("Layer pushed %s", layer->GetName().c_str());
        if (t.enable) {
            Core::LogPrint("T(%s->%s) enabled %s\n", t.from.c_str(), t.to.c_str(), layer->GetName().c_str());
            layer->SetEnable(true);
        }
        if (t.effect) t.effect->OnEnter(layer);
    }
    for (const auto& layer : Core::GetLayersByGroup(t.from)) {
        if (t.popFrom) {
            pop_layer(layer->GetName());
        } else if (t.disableFrom) {
            Core::LogPrint("T(%s->%s) disabled %s\n", t.from.c_str(), t.to.c_str(), layer->GetName().c_str());
            layer->SetEnable(false);
        }
    }
}

}  // namespace

void Update(float dt) {
    {
        Core::FrameProfile::Span span("pictures made ahead");
        Core::StoreTexturesMadeAhead(kStoreAheadMs);
    }
    const auto layers = g_LayerStack;
    const size_t count = layers.size();
    for (const auto& layer : layers) {
        if (!layer->GetEnable()) continue;
        {
            Core::FrameProfile::Span span("layer update", layer->GetName());
            layer->Update(dt);
        }
        // A layer that pushed or popped a layer ends the pass for this frame.
        if (g_LayerStack.size() != count) break;
    }

    if (g_Transitions.empty()) return;
    // Held by its own pointer: handlers may queue more transitions meanwhile.
    const std::shared_ptr<LayerTransition> t = g_Transitions.front();
    if (!t->madeAhead) {
        t->madeAhead = true;
        MakeGroupPicturesAhead(t->to);
    }
    t->elapsed += dt;
    if (t->effect) t->effect->Update(dt);
    // A transition of no time is past its half-way point at once, even in a frame of no
    // time (0 / 0 would never compare above a half, and the transition would end unswitched).
    const bool pastHalfWay = t->duration > 0.0f ? t->elapsed / t->duration > 0.5f : true;
    if (pastHalfWay && !t->switched) {
        Core::FrameProfile::Span span("screen switch", t->to);
        SwitchGroups(*t);
        t->switched = true;
    }
    if (t->elapsed >= t->duration && (!t->effect || !t->effect->HasActions())) {
        auto it = std::find(g_Transitions.begin(), g_Transitions.end(), t);
        if (it != g_Transitions.end()) g_Transitions.erase(it);
    }
}

void Render() {
    const auto layers = g_LayerStack;
    // Each run of neighbouring layers drawn through a picture has one, the k-th run the k-th.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < layers.size();) {
        if (!layers[i]->IsDrawnThroughPicture()) {
            Core::FrameProfile::Span span("layer draw", layers[i]->GetName());
            layers[i]->Render();
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < layers.size() && layers[end]->IsDrawnThroughPicture()) ++end;
        if (LayerPictures().size() <= runs) LayerPictures().push_back(std::make_unique<Core::LayerPicture>());
        LayerPictures()[runs++]->Draw([&] {
            for (std::size_t k = i; k < end; ++k) {
                Core::FrameProfile::Span span("layer draw", layers[k]->GetName());
                layers[k]->Render();
            }
        });
        i = end;
    }
    // The pictures of runs no longer shown are freed.
    LayerPictures().resize(runs);
    if (!g_Transitions.empty() && g_Transitions.front()->effect) g_Transitions.front()->effect->Render();
}

void DispatchKey(const SDL_KeyboardEvent& event) {
    const auto layers = g_LayerStack;
    for (const auto& layer : layers) layer->OnKey(event);
}

void DispatchText(const SDL_TextInputEvent& event) {
    const auto layers = g_LayerStack;
    for (const auto& layer : layers) layer->OnText(event);
}

void DispatchMouseDown(const glm::ivec2& position, int button) {
    const auto layers = g_LayerStack;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->GetEnable()) continue;
        if ((*it)->MouseDown(position, button)) return;
    }
}

void DispatchMouseMove(const glm::ivec2& position) {
    const auto layers = g_LayerStack;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->GetEnable()) continue;
        if ((*it)->MouseMove(position)) return;
    }
}

void DispatchMouseUp(const glm::ivec2& position, int button) {
    const auto layers = g_LayerStack;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->GetEnable()) (*it)->MouseUp(position, button);
    }
}

void DispatchMouseWheel(float dx, float dy) {
    const auto layers = g_LayerStack;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->GetEnable()) (*it)->MouseWheel(dx, dy);
    }
}

void ClearLayers() {
    g_LayerStack.clear();
    LayerPictures().clear();
}

}  // namespace LayersController
