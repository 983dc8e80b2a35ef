// The text label in the UI-controls area of the script interface: the handle type "Label"
// (Core::CText) with its cast pair with "Control", "set_text", and the text database's
// lookup "GetTextById", so a script can fill a caption (a price put into a question).

#include <string>

#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/Text.h"

namespace Core {

namespace {

// The text as it is (UTF-8), never taken for a text id.
void SetLabelText(CText& label, const std::string& text) { label.SetText(Utf8ToWide(text)); }

std::string ScriptGetTextById(const std::string& id) { return WideToUtf8(GetTextById(Utf8ToWide(id))); }

}  // namespace

void RegisterScriptLabel(asIScriptEngine* engine) {
    constexpr const char* L = "Label";
    RegisterSharedPtrType<CText>(engine, L);
    RegisterHandleCast<CControl, CText>(engine, "Control", L);
    RegisterGuardedMethod<CText, &SetLabelText>(engine, L, "void set_text(const string &in)");
    RegisterGenericFunction<&ScriptGetTextById>(engine, "string GetTextById(const string &in)");
}

}  // namespace Core
