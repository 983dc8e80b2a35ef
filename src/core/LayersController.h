#pragma once
// What is on screen: the layer stack (sorted by ascending render order, bottom first), the
// string messages sent to every shown layer, the fan-out of input events, and the transitions
// that switch the screen from one group of layers to another with an effect.
//
// The event pump calls the Dispatch* functions (positions in layout units); the frame calls
// LayersController::Update (unless paused) and LayersController::Render; shutdown calls
// LayersController::ClearLayers.

#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>

#include "core/Layer.h"
#include "core/Message.h"

class CTransitionEffect;

// One pending switch between two groups.
struct LayerTransition {
    std::string from;
    std::string to;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool enable = true;        // entering layers are enabled when pushed
    bool switched = false;     // the half-way point has been handled
    bool popFrom = false;      // leaving layers are popped at the half-way point
    bool disableFrom = false;  // else leaving layers are disabled at the half-way point
    bool madeAhead = false;    // the entering layers' pictures are being made
    std::shared_ptr<CTransitionEffect> effect;
};

// The shown layers, bottom first.
extern constinit std::vector<std::shared_ptr<Core::CLayer>> g_LayerStack;
// Pending transitions, oldest first; only the first advances and draws.
extern constinit std::vector<std::shared_ptr<LayerTransition>> g_Transitions;
// The "to" group of the most recently made transition ("splash_group" before the first).
extern std::string g_CurrentGroup;

// Pushes a registered layer (nothing when it is already shown): onShow, then the stack is
// sorted by render order (layers of equal order keep their push order).
void push_layer(const std::string& name);
// onHide and removal when the layer is shown; nothing otherwise.
void pop_layer(const std::string& name);
// Delivers the message at once to every shown layer, bottom to top, enabled or not.
void post_message(const Message& message);

// Transition creators (from and to are group names). Forms without disableFrom use true.
void make_transition(const std::string& from, const std::string& to, bool popFrom, bool disableFrom);
void make_transition(const std::string& from, const std::string& to, bool popFrom);
void make_transition_without_enable(const std::string& from, const std::string& to, bool popFrom);
void make_transition_alpha(const std::string& from, const std::string& to, bool popFrom, float transitionTime);
void make_transition_fade(const std::string& from, const std::string& to, bool popFrom, float transitionTime);
void make_transition_rubber(const std::string& from, const std::string& to, bool popFrom, float transitionTime,
                            bool disableFrom);
void make_transition_rubber(const std::string& from, const std::string& to, bool popFrom, float transitionTime);

namespace LayersController {

// A layer with exactly that name is on the stack.
bool HasLayer(const std::string& name);

// For a group about to open (its switch a second or two away): the pictures that the visible
// nodes of its layers not yet shown draw are made ahead (decoded on workers, stored a few a
// frame by Update), so that the frame that opens them does not make them all at once.
// Transitions do it themselves from their first frame on.
void MakeGroupPicturesAhead(const std::string& group);
// The same pictures made at once (decoded side by side on workers), for a screen built in this
// frame that opens shortly after.
void MakeGroupPicturesNow(const std::string& group);
// The alpha planes of the pictures that those nodes hit-test by their alpha, made at once, so
// that the pointer's first move over the opened screen reads no picture back.
void MakeGroupAlphaPlanesNow(const std::string& group);

// Makes a transition: the current group becomes `to`, the transition is queued, and the
// effect's OnLeave runs at once for every registered layer of group `from`.
void AddTransition(const std::string& from, const std::string& to, bool popFrom,
                   std::shared_ptr<CTransitionEffect> effect, bool disableFrom, float duration, bool enable);

// Frame: textures made ahead are stored (a few a frame), enabled layers update (the pass
// ends when the stack changes), then the first transition advances, switches groups
// strictly past half its duration, and ends when its time is up and its effect has no
// running actions. From its first frame on, the pictures the entering layers show are made
// ahead (decoded on workers, stored a few a frame), so that the frame of the switch does not
// make them all at once.
void Update(float dt);
// Every shown layer bottom to top, then the first transition's effect over them.
void Render();

// Input from the event pump (positions in layout units).
void DispatchKey(const SDL_KeyboardEvent& event);
void DispatchText(const SDL_TextInputEvent& event);
void DispatchMouseDown(const glm::ivec2& position, int button);
void DispatchMouseMove(const glm::ivec2& position);
void DispatchMouseUp(const glm::ivec2& position, int button);
void DispatchMouseWheel(float dx, float dy);

// Shutdown: empties the stack without calling any layer's onHide.
void ClearLayers();

}  // namespace LayersController
