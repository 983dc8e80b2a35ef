// The handle types "Control" (Core::CControl) and "Node" (Core::CNode): every method goes
// through a guarded wrapper that refuses an empty handle; a Control converts implicitly
// to a Node, a Node explicitly to a Control.

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/Control.h"

namespace Core {
namespace {

// Puts two handle types and two global functions into the script engine. A script call passes
// through the registered wrapper and reaches either a C++ member directly or one of the small
// adapters, which reshape arguments and results to fit the script declaration. Registration order
// matters: a type has to exist before a declaration names it, so the cast between the two types
// comes after both. The vector, message and geometry types used in the declarations must already
// be known to the engine.
bool NodeHitTest(CNode& node, glm::ivec2 pos) { return node.HitTest(pos.x, pos.y); }
glm::vec2 NodePosition(CNode& node) { return node.GetPosition(); }
// The handle handed to the script holds its own reference: the geometry outlives the node
// for as long as the script keeps it.
Geometry* NodeGeometry(CNode& node) {
    // A node may have no geometry; the script then gets a null handle and no reference is counted.
    Geometry* geometry = node.GetGeometry();
    if (geometry) geometry->AddRef();
    return geometry;
}
bool ControlGetEnable(CControl& control) { return control.GetEnable(); }
// Registered without the guard, so an empty handle reaches the comparison and answers true instead
// of being refused.
bool CheckNull(std::shared_ptr<CControl> control) { return control == nullptr; }
std::shared_ptr<CControl> ScriptCreateXmlAnim(const std::string& name) { return CreateXmlAnim(name); }

}  // namespace

void RegisterScriptNodes(asIScriptEngine* engine) {
    constexpr const char* C = "Control";
    RegisterSharedPtrType<CControl>(engine, C);
    RegisterGuardedMethod<CControl, &CControl::ReceiveMessage>(engine, C, "void receive_message(const Message &in)");
    // Members of CNode are bound here with CControl as the object type, so a script can call them
    // on a Control without converting it first.
    RegisterGuardedMethod<CControl, &CNode::GetName>(engine, C, "const string& name()");
    RegisterGuardedMethod<CControl, &CControl::GetType>(engine, C, "const string& type()");
    RegisterGuardedMethod<CControl, &CControl::MouseWheel>(engine, C, "void mouse_wheel(float dx, float dy)");
    RegisterGuardedMethod<CControl, &CControl::GetControl>(engine, C, "Control get_control(const string &in)");
    RegisterGuardedMethod<CControl, &CControl::SetEnable>(engine, C, "void SetEnable(bool enable)");
    RegisterGuardedMethod<CControl, &ControlGetEnable>(engine, C, "bool GetEnable()");
    RegisterGuardedMethod<CControl, &CNode::IsVisible>(engine, C, "bool visible()");
    RegisterGuardedMethod<CControl, &CNode::SetVisible>(engine, C, "void set_visible(bool visible)");
    // The adapter takes a CNode reference, so the same function serves both Control and Node.
    RegisterGuardedMethod<CControl, &NodeHitTest>(engine, C, "bool hit_test(ivec2 pos)");
    RegisterGuardedMethod<CControl, &NodePosition>(engine, C, "vec2 position()");
    RegisterGuardedMethod<CControl, &CNode::SetPosition>(engine, C, "void set_position(const vec2 &in)");
    RegisterGuardedMethod<CControl, &CNode::SetOpacity>(engine, C, "void set_opacity(float alpha)");
    RegisterGuardedMethod<CControl, &CNode::RemoveAllChildren>(engine, C, "void detach_all_nodes()");

    constexpr const char* N = "Node";
    RegisterSharedPtrType<CNode>(engine, N);
    RegisterGuardedMethod<CNode, &NodeGeometry>(engine, N, "Geometry@ geometry()");
    RegisterGuardedMethod<CNode, &CNode::GetChild>(engine, N, "Node get_node(const string &in)");
    RegisterGuardedMethod<CNode, &NodeHitTest>(engine, N, "bool hit_test(ivec2 pos)");
    // Because a Control converts implicitly, a script can pass one here without writing a cast.
    RegisterGuardedMethod<CNode, &CNode::attach_node>(engine, N, "void attach_node(Node obj)");
    RegisterGuardedMethod<CNode, &CNode::SetOpacity>(engine, N, "void set_opacity(float alpha)");
    RegisterGuardedMethod<CNode, &CNode::SetPosition>(engine, N, "void set_position(const vec2 &in)");
    // The base type comes first and the derived type second, in the template arguments as in the
    // names.
    RegisterHandleCast<CNode, CControl>(engine, N, C);

    RegisterGenericFunction<&CheckNull>(engine, "bool checkNull(Control obj)");
    RegisterGenericFunction<&ScriptCreateXmlAnim>(engine, "Control CreateXmlAnim(const string &in)");
}

}  // namespace Core
