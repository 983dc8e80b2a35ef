#pragma once
// Core::CLayer: one screen layer. The root control of a layer file's controls; it belongs to a
// named group, has a render order (the layer stack is kept sorted by it) and may carry a
// script module, named after the layer, whose entry points it calls:
//   "init_layer" (), "update" (float dt), "mouse_down" (press record x, y, button -> bool),
//   "mouse_move" (position x, y -> bool), "onKey" (int keycode), "onText" (string),
//   "receive_message" (const Message &in), "onShow" (), "onHide" ().
// "receive_message" also hears {"layer_enabled"/"layer_disabled", layer name} when the layer's
// enabled state changes (SetEnable).
// Without a script (or with one that does not build) it behaves as a plain control container.

#include <memory>
#include <string>

#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>

#include "core/Message.h"
#include "script/ScriptHost.h"
#include "ui/Control.h"

namespace Core {

class CLayer : public CControl {
public:
    CLayer(const std::string& name, std::string group, const int& renderOrder);
    ~CLayer() override;

    void Render() override;
    // Child controls, then "update".
    void Update(float dt) override;
    // Child controls (last to first), then "mouse_down" even when a control took the press;
    // true when the script returned true, else the controls' result.
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    // Only while enabled: every child control's MouseWheel, first to last; no script call.
    void MouseWheel(float dx, float dy) override;
    // On a change: store it and post {"layer_enabled"/"layer_disabled", layer name} to this
    // layer alone. Setting the current value does nothing.
    void SetEnable(bool enable) override;
    // Only while enabled: "onKey" with the keycode / "onText" with the UTF-8 text.
    virtual void OnKey(const SDL_KeyboardEvent& event);
    virtual void OnText(const SDL_TextInputEvent& event);
    // Every child control's ReceiveMessage (enabled or not), then "receive_message".
    virtual void PostMessage(const Message& message);
    // Builds the module from "data/scripts/" + script file and runs "init_layer".
    virtual void InitScript();
    virtual void OnShow();
    virtual void OnHide();
    virtual void AttachNode(const std::shared_ptr<CNode>& node);

    // Stores the script file name (relative to "data/scripts/"); nothing else.
    void SetScript(const std::string& file);
    const std::string& GetScript() const { return m_ScriptFile; }
    const std::string& GetGroup() const { return m_Group; }
    int GetRenderOrder() const { return m_RenderOrder; }

    // The layer module's function of that name, null when there is no module or no such
    // function. Lookups in the built module are cached, misses included; without a module
    // the name is asked again next time.
    asIScriptFunction* GetScriptFunction(const std::string& name);

private:
    std::string m_ScriptFile;
    ScriptFunctionCache m_ScriptFunctions;  // entry points of the module named after the layer
    std::string m_Group;
    int m_RenderOrder = 0;
};

}  // namespace Core
