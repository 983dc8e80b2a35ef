// The handle type "Layer" (Core::CLayer), the layer registry and the layer stack as
// scripts see them.

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Resources.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// A free function taking the layer by reference can be bound as a script method; it gives the
// script a copy of the position, so changing the result does not move the layer.
glm::vec2 LayerPosition(CLayer& layer) { return layer.GetPosition(); }
// A layer list outside the game folder is refused: its scripts would run.
void ScriptLoadLayers(const std::string& path) {
    // A refused path ends the call here with no layer loaded. The script function returns void, so
    // the script gets no result to test.
    if (CheckContentPath("", path, "a script")) load_layers(path);
}
// The group on screen: the target of the most recent transition.
std::string CurrentGroup() { return g_CurrentGroup; }

}  // namespace

// Needs vec2, Message, Control and Node to be known to the engine already, because the
// declarations below name them; RegisterScriptInterfaceOn runs those areas earlier.
void RegisterScriptLayers(asIScriptEngine* engine) {
    constexpr const char* L = "Layer";
    // Has to come first, since the methods, get_layer and the cast at the end all refer to this
    // type.
    RegisterSharedPtrType<CLayer>(engine, L);
    RegisterGuardedMethod<CLayer, &CLayer::PostMessage>(engine, L, "void post_message(const Message &in)");
    // Bound to the same CLayer::SetEnable as the script's SetEnable further down, so the two names
    // are interchangeable and a change to that method affects both.
    RegisterGuardedMethod<CLayer, &CLayer::SetEnable>(engine, L, "void SetInputEnable(bool enable)");
    RegisterGuardedMethod<CLayer, &CLayer::OnShow>(engine, L, "void onShow()");
    RegisterGuardedMethod<CLayer, &CLayer::MouseWheel>(engine, L, "void mouse_wheel(float dx, float dy)");
    RegisterGuardedMethod<CLayer, &LayerPosition>(engine, L, "vec2 position()");
    // The next few methods come from the base classes CNode and CControl, while the script object
    // stays a CLayer; that is why the object type is given separately from the member pointer.
    RegisterGuardedMethod<CLayer, &CNode::SetVisible>(engine, L, "void set_visible(bool visible)");
    RegisterGuardedMethod<CLayer, &CNode::SetPosition>(engine, L, "void set_position(const vec2 &in)");
    RegisterGuardedMethod<CLayer, &CNode::SetPositionCenter>(engine, L, "void set_pos_center(const vec2 &in)");
    RegisterGuardedMethod<CLayer, &CControl::GetControl>(engine, L, "Control get_control(const string &in)");
    RegisterGuardedMethod<CLayer, &CLayer::AttachNode>(engine, L, "void attach_node(Node obj)");
    RegisterGuardedMethod<CLayer, &CLayer::SetEnable>(engine, L, "void SetEnable(bool enable)");

    // Binds the wrapper and not load_layers itself, so that a path coming from a script goes
    // through the content check first.
    RegisterGenericFunction<&ScriptLoadLayers>(engine, "void load_layers(const string &in)");
    RegisterGenericFunction<&GetLayer>(engine, "Layer get_layer(const string &in)");
    RegisterGenericFunction<&push_layer>(engine, "void push_layer(const string &in)");
    RegisterGenericFunction<&pop_layer>(engine, "void pop_layer(const string &in)");
    RegisterGenericFunction<&post_message>(engine, "void post_message(const Message &in)");
    RegisterGenericFunction<&CurrentGroup>(engine, "string get_current_group()");
    // make_transition is overloaded, and a template argument needs one exact function, so the cast
    // picks the overload by its parameter list. Each script declaration must list the same
    // parameters in the same order as the chosen overload.
    RegisterGenericFunction<static_cast<void (*)(const std::string&, const std::string&, bool)>(&make_transition)>(
        engine, "void make_transition(const string &in, const string &in, bool popFrom)");
    // Scripts see this as a second overload, told apart by argument count: three arguments reach
    // the binding above, four reach this one.
    RegisterGenericFunction<static_cast<void (*)(const std::string&, const std::string&, bool, bool)>(
        &make_transition)>(engine,
                           "void make_transition(const string &in, const string &in, bool popFrom, bool disableFrom)");
    RegisterGenericFunction<&make_transition_without_enable>(
        engine, "void make_transition_without_enable(const string &in, const string &in, bool popFrom)");
    RegisterGenericFunction<&make_transition_fade>(
        engine, "void make_transition_fade(const string &in, const string &in, bool popFrom, float transitionTime)");
    // The two rubber overloads follow the same pattern: four arguments end with transitionTime,
    // and a fifth adds disableFrom.
    RegisterGenericFunction<static_cast<void (*)(const std::string&, const std::string&, bool, float)>(
        &make_transition_rubber)>(
        engine, "void make_transition_rubber(const string &in, const string &in, bool popFrom, float transitionTime)");
    RegisterGenericFunction<static_cast<void (*)(const std::string&, const std::string&, bool, float, bool)>(
        &make_transition_rubber)>(
        engine,
        "void make_transition_rubber(const string &in, const string &in, bool popFrom, float transitionTime, bool "
        "disableFrom)");
    RegisterGenericFunction<&make_transition_alpha>(
        engine, "void make_transition_alpha(const string &in, const string &in, bool popFrom, float transitionTime)");
    // Comes after both handle types exist, Control from the node area and Layer from the top of
    // this function.
    RegisterHandleCast<CControl, CLayer>(engine, "Control", L);
}

}  // namespace Core
