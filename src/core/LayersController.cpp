#include "core/LayersController.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/FrameProfile.h"
#include "core/Geometry.h"
#include "core/LayerList.h"
#include "core/LayerPicture.h"
#include "core/Log.h"
#include "core/PartialRedraw.h"
#include "core/PipelineWarmUp.h"
#include "core/RenderDevice.h"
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
    if (const Core::Geometry* geometry = node.GetGeometry();
        geometry && geometry->GetHitTestType() == Core::HTT::Texture)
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
    LayersController::AddTransition(from, to, popFrom, CreateAlphaEffect(transitionTime, popFrom), true, transitionTime,
                                    true);
}

void make_transition_fade(const std::string& from, const std::string& to, bool popFrom, float transitionTime) {
    LayersController::AddTransition(from, to, popFrom, CreateFadeEffect(transitionTime), true, transitionTime, true);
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
    // The pictures its runs of layers are drawn through (a window's size each), made before
    // the screen shows: its first frames store nothing that large.
    auto layers = Core::GetLayersByGroup(group);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const auto& a, const auto& b) { return a->GetRenderOrder() < b->GetRenderOrder(); });
    std::vector<std::size_t> parts;  // of each run
    bool inRun = false;
    for (const auto& layer : layers) {
        const bool through = Core::IsDrawnThroughPicture(layer->GetName());
        if (through && !inRun) parts.push_back(1);
        if (through && Core::DrawsOutsidePicture(layer->GetName())) parts.back() = 2;
        inRun = through;
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (LayerPictures().size() <= k) LayerPictures().push_back(std::make_unique<Core::LayerPicture>());
        LayerPictures()[k]->Prepare(parts[k]);
    }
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
        if (!Core::IsDrawnThroughPicture(layers[i]->GetName())) {
            Core::FrameProfile::Span span("layer draw", layers[i]->GetName());
            layers[i]->Render();
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < layers.size() && Core::IsDrawnThroughPicture(layers[end]->GetName())) ++end;
        if (LayerPictures().size() <= runs) LayerPictures().push_back(std::make_unique<Core::LayerPicture>());
        LayerPictures()[runs++]->Draw([&] {
            for (std::size_t k = i; k < end; ++k) {
                Core::FrameProfile::Span span("layer draw", layers[k]->GetName());
                layers[k]->Render();
            }
        });
        i = end;
    }
    // The pictures of runs no longer shown are freed (not while a screen switches: those
    // made for the screen coming are kept).
    if (g_Transitions.empty()) LayerPictures().resize(std::min(LayerPictures().size(), runs));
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

// ---- Layers drawn through a kept picture (core/LayerPicture.h) ----

namespace Core {

namespace {

std::unordered_set<std::string>& PictureLayers() {
    static auto* names = new std::unordered_set<std::string>();
    return *names;
}

std::unordered_set<std::string>& OutsidePictureLayers() {
    static auto* names = new std::unordered_set<std::string>();
    return *names;
}

}  // namespace

bool IsDrawnThroughPicture(const std::string& layer) { return PictureLayers().count(layer) != 0; }

bool DrawsOutsidePicture(const std::string& layer) { return OutsidePictureLayers().count(layer) != 0; }

void SetDrawsOutsidePicture(const std::string& layer, bool on) {
    if (on)
        OutsidePictureLayers().insert(layer);
    else
        OutsidePictureLayers().erase(layer);
}

void SetDrawnThroughPicture(const std::string& layer, bool on) {
    if (on)
        PictureLayers().insert(layer);
    else
        PictureLayers().erase(layer);
}

namespace {

// Texels [x0, x1) x [y0, y1) of `texture` on the window pixels from `corner` + (x0, y0) on,
// texel for pixel, premultiplied, in a draw of its own (so that a window frame whose picture
// changed inside one rectangle finds only that place changed), inside the window's open scene.
void PutTexelsOnWindow(Texture* texture, const std::array<int, 4>& texels, glm::ivec2 corner,
                       const WindowPixels& window) {
    // Window pixels to layout units (a pixel's centre on its whole number).
    glm::mat4 toLayout = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / window.scale, 1.0f));
    toLayout = glm::translate(toLayout, glm::vec3(-window.origin, 0.0f));
    SetViewTransform(toLayout);
    const float w = float(texture->width), h = float(texture->height);
    const float x0 = float(corner.x + texels[0]) - 0.5f, y0 = float(corner.y + texels[1]) - 0.5f;
    const float x1 = float(corner.x + texels[2]) - 0.5f, y1 = float(corner.y + texels[3]) - 0.5f;
    const float u0 = float(texels[0]) / w, v0 = float(texels[1]) / h;
    const float u1 = float(texels[2]) / w, v1 = float(texels[3]) / h;
    constexpr std::uint32_t kWhite = 0xffffffffu;
    DrawQuad({x0, y0, 0.0f, kWhite, u0, v0}, {x1, y0, 0.0f, kWhite, u1, v0}, {x1, y1, 0.0f, kWhite, u1, v1},
             {x0, y1, 0.0f, kWhite, u0, v1});
    FlushBatch();
}

}  // namespace

LayerPicture::~LayerPicture() { Release(); }

namespace {
// The picture being drawn (LayerPicture::Draw), or null.
LayerPicture* g_DrawnPicture = nullptr;
}  // namespace

void DrawOutsidePicture(const std::function<void()>& draw) {
    if (g_DrawnPicture)
        g_DrawnPicture->DrawOutside(draw);
    else
        draw();
}

bool LayerPicture::Fit(const WindowPixels& window, std::size_t part) {
    const int* port = window.viewport;
    if (port[2] <= 0 || port[3] <= 0) return false;
    // A picture of another size, or one released with every texture when the device closed.
    for (Texture* target : m_Targets)
        if (!target->gpu || target->width != port[2] || target->height != port[3]) {
            Release();
            break;
        }
    while (m_Targets.size() <= part) {
        Texture* target = CreateRenderTarget(port[2], port[3]);
        if (!target) return false;
        target->filter = 0;
        KeepRenderTargetFrames(target);
        m_Targets.push_back(target);
    }
    return true;
}

void LayerPicture::Prepare(std::size_t parts) {
    if (m_GivenUp || !IsPartialRedrawOn()) return;
    const bool made = m_Targets.empty();
    if (Fit(GetWindowPixels(), std::max<std::size_t>(parts, 1) - 1) && made) MakeDrawingStatesAhead();
}

void LayerPicture::MakeDrawingStatesAhead() {
    // The layers drawn into the picture draw into a target what they drew on the window
    // before, and the picture clears a box at each frame: those states are warmed up here,
    // while the screen is being switched to, not met in its first frame.
    WarmUpPipeline(m_Targets.front());
}

void LayerPicture::Release() {
    for (Texture* target : m_Targets) DestroyRenderTarget(target);
    m_Targets.clear();
}

bool LayerPicture::OpenPart(std::size_t part) {
    EndRender();
    if (!Fit(*m_Window, part) || !BeginRender(m_Targets[part])) {
        BeginRender(nullptr);
        SetProjectionTransform(m_Projection);
        SetViewTransform(m_View);
        return false;
    }
    m_Part = part;
    // The layers' projection and view as they are on the window: the picture is the window's
    // viewport, so each layout unit lands on the texel of the pixel it would land on.
    SetProjectionTransform(m_Projection);
    SetViewTransform(m_View);
    ClearRender(0, 0, 0, 0);
    m_Choices = GetRenderTargetChoices();
    return true;
}

void LayerPicture::ClosePart() {
    Texture* target = m_Targets[m_Part];
    // A draw that opened another target broke the picture's frame off there: what it drew
    // after that went straight into the picture, outside the kept frame. This frame still
    // shows right; the later ones draw the layers on the window.
    m_BrokenOff = m_BrokenOff || GetRenderTargetChoices() != m_Choices || GetRenderTarget() != target;
    EndRender();
    BeginRender(nullptr);
    SetProjectionTransform(m_Projection);
    int blend = GetBlendMode();
    Texture* texture = GetCurrentTexture();
    SetTexture(target);
    SetBlendMode(BlendPremultiplied);
    // Broken off, the draws after the break are in the picture but not in its kept frame's
    // boxes: the whole picture goes on the window.
    const int* port = m_Window->viewport;
    const std::vector<std::array<int, 4>> boxes =
        m_BrokenOff ? std::vector<std::array<int, 4>>{{0, 0, target->width, target->height}}
                    : GetKeptTargetDrawnBoxes(target);
    for (const auto& box : boxes) PutTexelsOnWindow(target, box, glm::ivec2(port[0], port[1]), *m_Window);
    SetBlendMode(blend);
    SetTexture(texture);
    SetViewTransform(m_View);
}

void LayerPicture::DrawOutside(const std::function<void()>& draw) {
    // Only from the picture's own scene (a draw into another target meanwhile draws as it is).
    if (GetRenderTarget() != m_Targets[m_Part] || !IsSceneOpen()) {
        draw();
        return;
    }
    const glm::mat4 projection = GetProjectionTransform();
    const glm::mat4 view = GetViewTransform();
    ClosePart();
    SetProjectionTransform(projection);
    SetViewTransform(view);
    LayerPicture* const drawn = g_DrawnPicture;
    g_DrawnPicture = nullptr;
    draw();
    g_DrawnPicture = drawn;
    FlushBatch();
    if (OpenPart(m_Part + 1)) {
        SetProjectionTransform(projection);
        SetViewTransform(view);
    } else {
        // The rest of the run goes straight on the window.
        g_DrawnPicture = nullptr;
    }
}

void LayerPicture::Draw(const std::function<void()>& draw) {
    if (m_GivenUp || !IsPartialRedrawOn() || !IsSceneOpen() || GetRenderTarget() || g_DrawnPicture) {
        Release();
        draw();
        return;
    }
    WindowPixels window = GetWindowPixels();
    if (!(window.scale.x > 0.0f) || !(window.scale.y > 0.0f) || !Fit(window)) {
        draw();
        return;
    }
    m_Window = &window;
    m_Projection = GetProjectionTransform();
    m_View = GetViewTransform();
    m_BrokenOff = false;
    if (!OpenPart(0)) {
        m_Window = nullptr;
        draw();
        return;
    }
    g_DrawnPicture = this;
    draw();
    const bool inPicture = g_DrawnPicture == this;
    g_DrawnPicture = nullptr;
    if (inPicture) ClosePart();
    // Parts not drawn this frame (no part of the layers drawn outside the picture) are kept
    // for the frames that draw them.
    m_Window = nullptr;
    if (m_BrokenOff) m_GivenUp = true;
}

}  // namespace Core
