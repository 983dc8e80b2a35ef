/*
 * Passes frame updates, input, messages and show or hide calls on to a layer's child controls and
 * to the script module that shares the layer's name. InitScript needs the file name from SetScript
 * first, and the entry points are then looked up by name through one cache. The enabled flag stops
 * wheel, key and text input here, while messages and the script's update and mouse calls are made
 * without checking it.
 */
#include "core/Layer.h"

#include <vector>

#include "core/Log.h"

namespace Core {

namespace {

// The records the script's "mouse_down" and "mouse_move" receive: an ivec2 parameter reads
// the first two ints.
struct ScriptPress {
    int x;
    int y;
    int button;
};

struct ScriptPoint {
    int x;
    int y;
};

// Returns owning pointers in child order, leaving out children that are not controls. Callers loop
// over this copy, so a handler that adds or removes children neither breaks the loop nor frees a
// control still to be called.
std::vector<std::shared_ptr<CControl>> ChildControlsOf(const CNode& node) {
    std::vector<std::shared_ptr<CControl>> controls;
    controls.reserve(node.GetChildren().size());
    for (const auto& child : node.GetChildren()) {
        if (auto control = std::dynamic_pointer_cast<CControl>(child)) controls.push_back(std::move(control));
    }
    return controls;
}

}  // namespace

CLayer::CLayer(const std::string& name, std::string group, const int& renderOrder)
    : CControl(name), m_ScriptFunctions(name), m_Group(std::move(group)), m_RenderOrder(renderOrder) {}

CLayer::~CLayer() = default;

void CLayer::Render() { CNode::Render(); }

void CLayer::Update(float dt) {
    CControl::Update(dt);
    CallScriptFunction(GetScriptFunction("update"), {ScriptArg::Float(dt)});
}

bool CLayer::MouseDown(const glm::ivec2& position, int button) {
    const bool handled = CControl::MouseDown(position, button);
    if (asIScriptFunction* fn = GetScriptFunction("mouse_down")) {
        ScriptPress press{position.x, position.y, button};
        // A false from the script does not cancel the press: if a control already took it, the
        // result is still true.
        if (CallScriptFunctionBool(fn, {ScriptArg::Object(&press)})) return true;
    }
    return handled;
}

bool CLayer::MouseMove(const glm::ivec2& position) {
    const bool handled = CControl::MouseMove(position);
    if (asIScriptFunction* fn = GetScriptFunction("mouse_move")) {
        ScriptPoint point{position.x, position.y};
        if (CallScriptFunctionBool(fn, {ScriptArg::Object(&point)})) return true;
    }
    return handled;
}

void CLayer::MouseWheel(float dx, float dy) {
    if (!m_Enabled) return;
    for (const auto& child : ChildControlsOf(*this)) child->MouseWheel(dx, dy);
}

void CLayer::SetEnable(bool enable) {
    if (enable == m_Enabled) return;
    // Stored before the message goes out, so a handler that asks for the state finds the new one.
    m_Enabled = enable;
    PostMessage(Message(enable ? "layer_enabled" : "layer_disabled", GetName()));
}

void CLayer::OnKey(const SDL_KeyboardEvent& event) {
    if (!m_Enabled) return;
    CallScriptFunction(GetScriptFunction("onKey"), {ScriptArg::Int(event.keysym.sym)});
}

void CLayer::OnText(const SDL_TextInputEvent& event) {
    if (!m_Enabled) return;
    if (asIScriptFunction* fn = GetScriptFunction("onText")) {
        // The script is handed the address of a std::string, so the event's character array is
        // copied into a local that lives through the call.
        std::string text(event.text);
        CallScriptFunction(fn, {ScriptArg::Object(&text)});
    }
}

void CLayer::PostMessage(const Message& message) {
    // The message is copied: a handler may pop and release whoever owns the original.
    const Message copy = message;
    for (const auto& child : ChildControlsOf(*this)) child->ReceiveMessage(copy);
    if (asIScriptFunction* fn = GetScriptFunction("receive_message")) {
        CallScriptFunction(fn, {ScriptArg::Address(const_cast<Message*>(&copy))});
    }
}

void CLayer::InitScript() {
    const std::string path = std::string(kScriptFolder) + m_ScriptFile;
    // Cached functions and misses belong to the module as it was before this build, so they are
    // dropped first.
    m_ScriptFunctions.Clear();
    const ScriptBuildResult result = BuildScriptModule(GetName(), path);
    if (result == ScriptBuildResult::SectionFailed) return;
    if (result == ScriptBuildResult::BuildFailed) {
        LogFault("can't build file %s\n", path.c_str());
        return;
    }
    // Looked up directly, not through the cache.
    CallScriptFunction(FindScriptFunction(GetName(), "init_layer"));
}

void CLayer::OnShow() {
    // The script hears of the change before the controls do, the reverse of Update and
    // PostMessage.
    CallScriptFunction(GetScriptFunction("onShow"));
    for (const auto& child : ChildControlsOf(*this)) child->OnLayerShown();
}

void CLayer::OnHide() {
    CallScriptFunction(GetScriptFunction("onHide"));
    for (const auto& child : ChildControlsOf(*this)) child->OnLayerHidden();
}

void CLayer::AttachNode(const std::shared_ptr<CNode>& node) { attach_node(node); }

void CLayer::SetScript(const std::string& file) { m_ScriptFile = file; }

asIScriptFunction* CLayer::GetScriptFunction(const std::string& name) {
    // The cache is tied to the name given at construction; if the layer's name has changed since,
    // it is pointed at the module of the new name before the lookup.
    if (m_ScriptFunctions.ModuleName() != GetName()) m_ScriptFunctions.SetModuleName(GetName());
    return m_ScriptFunctions.Find(name);
}

}  // namespace Core
