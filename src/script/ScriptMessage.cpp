// The script value type "Message": the engine's Message record (command and text).
// Scripts build messages and pass them by reference; the type has no assignment and no
// copy constructor.

#include <string>

#include "core/Message.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

using MessageValue = ScriptDetail::ScriptValue<Message>;
using StringValue = ScriptDetail::ScriptValue<std::string>;

// For a value type the engine supplies the memory and GetObject points at it, still unconstructed;
// this builds an empty Message there.
void MessageConstruct(asIScriptGeneric* gen) { MessageValue::Construct(gen->GetObject(), Message()); }

// One argument sets the command only and leaves the text empty, so Message("play") holds "play"
// and "".
void MessageConstructCommand(asIScriptGeneric* gen) {
    MessageValue::Construct(gen->GetObject(), Message(StringValue::Load(gen->GetArgObject(0)), std::string()));
}

void MessageConstructBoth(asIScriptGeneric* gen) {
    MessageValue::Construct(gen->GetObject(),
                            Message(StringValue::Load(gen->GetArgObject(0)), StringValue::Load(gen->GetArgObject(1))));
}

// Ends the lifetime of the object and its strings; the memory itself belongs to the engine.
void MessageDestruct(asIScriptGeneric* gen) { MessageValue::Destroy(gen->GetObject()); }

void MessageCompare(asIScriptGeneric* gen) {
    // Works on a local Message, so the comparison leaves the script's object untouched, as the
    // const in the declaration promises.
    const Message self = MessageValue::Load(gen->GetObject());
    // A script bool is returned as one byte, hence the explicit 1 or 0.
    gen->SetReturnByte(self.compare(StringValue::Load(gen->GetArgObject(0))) ? 1 : 0);
}

void MessageCompareBoth(asIScriptGeneric* gen) {
    const Message self = MessageValue::Load(gen->GetObject());
    const bool same = self.compare(StringValue::Load(gen->GetArgObject(0)), StringValue::Load(gen->GetArgObject(1)));
    gen->SetReturnByte(same ? 1 : 0);
}

}  // namespace

void RegisterScriptMessage(asIScriptEngine* engine) {
    constexpr const char* kType = "Message";
    // The size and trait flags are taken from the C++ type, so they follow changes to Message. If
    // the type is refused, the function stops here, because everything below would name an unknown
    // type.
    if (CheckScriptRegistration(
            engine->RegisterObjectType(kType, sizeof(Message), asOBJ_VALUE | asGetTypeTraits<Message>()), kType,
            "type") < 0)
        return;
    auto behaviour = [&](asEBehaviours b, const char* decl, asGENFUNC_t fn) {
        CheckScriptRegistration(engine->RegisterObjectBehaviour(kType, b, decl, asFUNCTION(fn), asCALL_GENERIC), decl,
                                kType);
    };
    // The name f in these declarations is a placeholder; only the parameter list counts. The three
    // constructors allow Message(), Message("a") and Message("a", "b").
    behaviour(asBEHAVE_CONSTRUCT, "void f()", &MessageConstruct);
    behaviour(asBEHAVE_CONSTRUCT, "void f(const string &in)", &MessageConstructCommand);
    behaviour(asBEHAVE_CONSTRUCT, "void f(const string &in, const string &in)", &MessageConstructBoth);
    behaviour(asBEHAVE_DESTRUCT, "void f()", &MessageDestruct);
    auto property = [&](const char* decl, int offset) {
        CheckScriptRegistration(engine->RegisterObjectProperty(kType, decl, offset), decl, kType);
    };
    // Scripts reach the two strings directly at their offsets inside the object, so both members
    // must keep the type that the string add-on registers, std::string.
    property("string command", asOFFSET(Message, command));
    property("string message", asOFFSET(Message, message));
    auto method = [&](const char* decl, asGENFUNC_t fn) {
        CheckScriptRegistration(engine->RegisterObjectMethod(kType, decl, asFUNCTION(fn), asCALL_GENERIC), decl, kType);
    };
    // Both const, so a handler's "const Message &in" can call them (the type has no copy to
    // make for a non-const call).
    method("bool compare(const string &in) const", &MessageCompare);
    // The engine chooses between the two compare methods by argument count: one string goes to
    // MessageCompare, two go to MessageCompareBoth.
    method("bool compare(const string &in, const string &in) const", &MessageCompareBoth);
}

}  // namespace Core
