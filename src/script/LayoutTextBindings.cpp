// The first rows of the UI-controls area of the script interface: the list layout
// ("Layout1D") and the text label ("Text"), each a handle type with its cast pair with
// "Control", and the two label functions that fill a label from the text database.

#include <memory>
#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"

namespace Core {
namespace {

// The text of a UTF-8 id from the text database; false (logged) for an id that is not
// UTF-8.
bool LookUpText(const std::string& id, std::wstring& text) {
    try {
        text = GetTextById(Utf8ToWide(id));
        return true;
    } catch (const std::range_error&) {
        LogSdl("Text id is not UTF-8: %s", id.c_str());
        return false;
    }
}

// Both leave any control that is not a text label (or an empty handle) alone.
void SetLabelTextWithData(std::shared_ptr<CControl> label, std::string id, int data) {
    auto text = std::dynamic_pointer_cast<CText>(label);
    std::wstring format;
    if (!text || !LookUpText(id, format)) return;
    text->SetText(FormatWString(format, data));
}

void SetLabelTextWithOtherId(std::shared_ptr<CControl> label, std::string id, std::string otherId) {
    auto text = std::dynamic_pointer_cast<CText>(label);
    std::wstring format, other;
    if (!text || !LookUpText(id, format) || !LookUpText(otherId, other)) return;
    text->SetText(FormatWString(format, other));
}

}  // namespace

void RegisterScriptLayoutAndText(asIScriptEngine* engine) {
    constexpr const char* L = "Layout1D";
    RegisterSharedPtrType<CLayout1D>(engine, L);
    RegisterGuardedMethod<CLayout1D, &CLayout1D::GetFirstElementId>(engine, L, "int GetFirstElementId()");
    RegisterGuardedMethod<CLayout1D, &CLayout1D::GetElementCount>(engine, L, "int GetElementCount()");
    RegisterGuardedMethod<CLayout1D, &CLayout1D::SetFirstElementId>(engine, L, "void SetFirstElementId(int id)");
    RegisterHandleCast<CControl, CLayout1D>(engine, "Control", L);

    constexpr const char* T = "Text";
    RegisterSharedPtrType<CText>(engine, T);
    RegisterHandleCast<CControl, CText>(engine, "Control", T);
    RegisterGenericFunction<&SetLabelTextWithData>(engine,
                                                   "void setLabelTextWithData(Control label, string id, int data)");
    RegisterGenericFunction<&SetLabelTextWithOtherId>(
        engine, "void setLabelTextWithOtherId(Control label, string id, string otherId)");
    RegisterGuardedMethod<CText, &CText::SetTextById>(engine, T, "void set_text(string &in)");
}

}  // namespace Core
