/*
 * Registers types, behaviours and cast methods with a script engine and keeps account of how that
 * went. Every registration made here passes its result through one check, which records an
 * accepted declaration or counts and logs a refused one, so a refusal does not stop the rest of
 * the setup. The count and the list are shared by all engines in the process and have no lock.
 * Counted types also get a mark, which the argument release step reads later during script calls.
 */
#include "script/ScriptBinding.h"

#include <string>

#include "core/Log.h"

namespace Core {
namespace {

int g_RefusedDeclarations = 0;

// A local static is built on first use, so this works even if a registration runs during static
// initialisation.
std::vector<ScriptDeclaration>& Accepted() {
    static std::vector<ScriptDeclaration> accepted;
    return accepted;
}

}  // namespace

// AngelScript reports errors as negative numbers, so 0 and above count as accepted. The result is
// returned unchanged for the caller to test. When a type itself is registered, typeName is the
// word "type" and the declaration is its name, so "Slider" is recorded as the pair "type",
// "Slider".
int CheckScriptRegistration(int result, const char* declaration, const char* typeName) {
    if (result >= 0) {
        Accepted().push_back({typeName ? typeName : "", declaration ? declaration : ""});
        return result;
    }
    ++g_RefusedDeclarations;
    if (typeName != nullptr) {
        LogSdlFault("Script declaration refused (%d): %s: %s", result, typeName, declaration ? declaration : "");
    } else {
        LogSdlFault("Script declaration refused (%d): %s", result, declaration ? declaration : "");
    }
    return result;
}

int GetRefusedScriptDeclarationCount() { return g_RefusedDeclarations; }

void ResetRefusedScriptDeclarationCount() {
    g_RefusedDeclarations = 0;
    Accepted().clear();
}

// This is the live list, not a snapshot: a later registration can move its elements and a reset
// empties it.
const std::vector<ScriptDeclaration>& GetRegisteredScriptDeclarations() { return Accepted(); }

// Does nothing when no script is running on this thread. Setting the exception does not unwind
// C++, so the caller must still return by itself.
void RaiseScriptException(const char* text) {
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->SetException(text);
}

namespace {

// Marks the types registered through RegisterCountedType (user data under this tag), so
// that only their handle arguments are released: script objects, callbacks and arrays keep
// the rules of whoever takes them.
constexpr asPWORD kCountedTypeTag = 0x53524354;  // "SRCT"
// Only the address of this variable serves as the mark; its value is not read.
int g_CountedTypeMark = 0;

}  // namespace

namespace ScriptDetail {

// Gives up the reference held by each counted handle argument. That may destroy the object, so
// this must run once per call, after the last use of the arguments.
void ReleaseCountedHandleArgs(asIScriptGeneric* gen) {
    asIScriptEngine* engine = gen->GetEngine();
    const int count = gen->GetArgCount();
    for (int i = 0; i < count; ++i) {
        asDWORD flags = 0;
        const int typeId = gen->GetArgTypeId(static_cast<asUINT>(i), &flags);
        // Skips non-handles and reference parameters, whose slot holds the address of a handle
        // rather than an object.
        if (!(typeId & asTYPEID_OBJHANDLE) || (flags & asTM_INOUTREF) != 0) continue;
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        if (type == nullptr || type->GetUserData(kCountedTypeTag) != &g_CountedTypeMark) continue;
        // An empty handle gives null here and has nothing to release.
        if (void* object = gen->GetArgAddress(static_cast<asUINT>(i))) engine->ReleaseScriptObject(object, type);
    }
}

}  // namespace ScriptDetail

// Returns how many registrations were refused: 1 at once if the type is, otherwise 0 to 2 for the
// two behaviours. addRef and release must be methods of the object, as asCALL_THISCALL requires.
int RegisterCountedType(asIScriptEngine* engine, const char* name, const asSFuncPtr& addRef,
                        const asSFuncPtr& release) {
    int refused = CheckScriptRegistration(engine->RegisterObjectType(name, 0, asOBJ_REF), name, "type") < 0 ? 1 : 0;
    if (refused) return refused;
    // Without this mark the type's handle arguments would be skipped by ReleaseCountedHandleArgs
    // and their references would leak.
    if (asITypeInfo* type = engine->GetTypeInfoByName(name)) type->SetUserData(&g_CountedTypeMark, kCountedTypeTag);
    if (CheckScriptRegistration(
            engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", addRef, asCALL_THISCALL), "void f()",
            name) < 0)
        ++refused;
    if (CheckScriptRegistration(
            engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", release, asCALL_THISCALL), "void f()",
            name) < 0)
        ++refused;
    return refused;
}

// Script handles to such a type do not keep the object alive, so C++ must keep it for as long as a
// script can reach it.
int RegisterUncountedType(asIScriptEngine* engine, const char* name, int size) {
    const int r = engine->RegisterObjectType(name, size, asOBJ_REF | asOBJ_NOCOUNT);
    return CheckScriptRegistration(r, name, "type") < 0 ? 1 : 0;
}

namespace ScriptDetail {

// The script stores the value itself, so size must be that of the C++ object held. Its
// constructors and destructor follow in RegisterSharedPtrMembers.
int RegisterSharedPtrObjectType(asIScriptEngine* engine, const char* name, int size, asQWORD traits) {
    const int r = engine->RegisterObjectType(name, size, asOBJ_VALUE | traits);
    return CheckScriptRegistration(r, name, "type") < 0 ? 1 : 0;
}

// Returns 0 to 4 refusals and tries all four members even if one fails. For "Button" the copy
// constructor reads "void f(const Button &in)".
int RegisterSharedPtrMembers(asIScriptEngine* engine, const char* name, asGENFUNC_t construct, asGENFUNC_t copy,
                             asGENFUNC_t destruct, asGENFUNC_t assign) {
    const std::string type = name;
    const std::string copyDecl = "void f(const " + type + " &in)";
    const std::string assignDecl = type + " &opAssign(const " + type + " & in)";
    int refused = 0;
    auto check = [&](int r, const char* decl) {
        if (CheckScriptRegistration(r, decl, name) < 0) ++refused;
    };
    check(engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct), asCALL_GENERIC),
          "void f()");
    check(engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, copyDecl.c_str(), asFUNCTION(copy), asCALL_GENERIC),
          copyDecl.c_str());
    check(engine->RegisterObjectBehaviour(name, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destruct), asCALL_GENERIC),
          "void f()");
    check(engine->RegisterObjectMethod(name, assignDecl.c_str(), asFUNCTION(assign), asCALL_GENERIC),
          assignDecl.c_str());
    return refused;
}

// For "Control" and "Button", Control gets "Button opConv() const", which a script must ask for
// explicitly, and Button gets "Control opImplConv() const", which applies by itself. Both types
// must be registered beforehand.
int RegisterHandleCastMembers(asIScriptEngine* engine, const char* baseName, const char* derivedName,
                              asGENFUNC_t downCast, asGENFUNC_t upCast) {
    const std::string down = std::string(derivedName) + " opConv() const";
    const std::string up = std::string(baseName) + " opImplConv() const";
    int refused = 0;
    if (CheckScriptRegistration(
            engine->RegisterObjectMethod(baseName, down.c_str(), asFUNCTION(downCast), asCALL_GENERIC), down.c_str(),
            baseName) < 0)
        ++refused;
    if (CheckScriptRegistration(
            engine->RegisterObjectMethod(derivedName, up.c_str(), asFUNCTION(upCast), asCALL_GENERIC), up.c_str(),
            derivedName) < 0)
        ++refused;
    return refused;
}

}  // namespace ScriptDetail
}  // namespace Core
