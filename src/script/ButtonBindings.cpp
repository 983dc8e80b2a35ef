// The push button in the UI-controls area of the script interface: the handle type "Button"
// (Core::CButton), its cast pair with "Control" and its one method.

#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/Button.h"

namespace Core {

void RegisterScriptButton(asIScriptEngine* engine) {
    constexpr const char* B = "Button";
    RegisterSharedPtrType<CButton>(engine, B);
    RegisterHandleCast<CControl, CButton>(engine, "Control", B);
    RegisterGuardedMethod<CButton, &CNode::SetPosition>(engine, B, "void set_position(vec2 pos)");
}

}  // namespace Core
