#include "script/ScriptHost.h"

#include <scriptbuilder.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Resources.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

asIScriptEngine* g_ScriptEngine = nullptr;
std::vector<asIScriptContext*> g_ContextPool;

const char* MessageLevel(asEMsgType type) {
    switch (type) {
        case asMSGTYPE_WARNING:
            return "WARN";
        case asMSGTYPE_INFORMATION:
            return "INFO";
        default:
            return "ERR ";
    }
}

// The folder part of a path, with its trailing '/' ("" for a bare file name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads a script file through the resolver and adds it as a section named after the
// path. An unreadable file is reported as an error line through the message callback.
int AddScriptFile(CScriptBuilder& builder, const std::string& path) {
    std::string text;
    if (ReadContentFile(path, kMaxTextFileBytes, text) != ContentRead::Ok) {
        const std::string message = "Failed to open script file '" + path + "'";
        builder.GetEngine()->WriteMessage(path.c_str(), 0, 0, asMSGTYPE_ERROR, message.c_str());
        return -1;
    }
    return builder.AddSectionFromMemory(path.c_str(), text.c_str(), static_cast<unsigned>(text.size()), 0);
}

// "#include" in a script: relative to the including file's folder, read the same way; one
// that would leave the game folder is refused.
int IncludeScriptFile(const char* include, const char* from, CScriptBuilder* builder, void*) {
    const std::string folder = FolderOf(from);
    if (!CheckContentPath(folder, include, from)) {
        const std::string message = std::string("Refused script include '") + include + "'";
        builder->GetEngine()->WriteMessage(from, 0, 0, asMSGTYPE_ERROR, message.c_str());
        return -1;
    }
    return AddScriptFile(*builder, folder + include) < 0 ? -1 : 0;
}

// ---- Argument plans ---------------------------------------------------------------
// The context's setters find an argument's place by walking the parameters before it, so
// an eight-argument call spent more on its arguments than a short script body takes. A
// function's plan holds where each argument goes (bytes from the first) and whether a
// plain store is what the setter would do; it is made at the function's first call and
// kept in the function's user data, so it goes away with the function.

constexpr asPWORD kArgPlanTag = 0x53524150;  // the plan's user-data slot

enum class ArgSlot : std::uint8_t {
    Setter,         // anything else: the context's own setter
    DWord,          // int, uint or enum by value
    Float,          // float by value
    Byte,           // bool by value
    PlainHandle,    // handle of an uncounted type by value (the setter adds no reference)
    CountedHandle,  // handle of a counted application type by value: stored with one reference
};

struct ArgPlan {
    std::vector<int> offsets;
    std::vector<ArgSlot> slots;
    std::vector<const asITypeInfo*> types;  // the handle's type for CountedHandle, else null
};

// The last function called with a plan, and its plan: a level build calls one function for
// every tile, and the function's user data is read under the engine's lock. Forgotten with
// the plan when the function goes.
asIScriptFunction* g_LastPlanned = nullptr;
const ArgPlan* g_LastPlan = nullptr;

void FreeArgPlan(asIScriptFunction* fn) {
    if (fn == g_LastPlanned) {
        g_LastPlanned = nullptr;
        g_LastPlan = nullptr;
    }
    delete static_cast<ArgPlan*>(fn->GetUserData(kArgPlanTag));
}

ArgSlot SlotOf(asIScriptEngine* engine, int typeId, asDWORD flags) {
    if (flags & asTM_INOUTREF) return ArgSlot::Setter;
    switch (typeId) {
        case asTYPEID_INT32:
        case asTYPEID_UINT32:
            return ArgSlot::DWord;
        case asTYPEID_FLOAT:
            return ArgSlot::Float;
        case asTYPEID_BOOL:
            return ArgSlot::Byte;
        default:
            break;
    }
    if ((typeId & asTYPEID_MASK_OBJECT) == 0 && typeId > asTYPEID_DOUBLE) {
        const asITypeInfo* type = engine->GetTypeInfoById(typeId);
        return type && (type->GetFlags() & asOBJ_ENUM) && type->GetSize() == 4 ? ArgSlot::DWord : ArgSlot::Setter;
    }
    if (typeId & asTYPEID_OBJHANDLE) {
        const asITypeInfo* type = engine->GetTypeInfoById(typeId);
        const asQWORD typeFlags = type ? type->GetFlags() : 0;
        if ((typeFlags & asOBJ_REF) && !(typeFlags & (asOBJ_FUNCDEF | asOBJ_SCRIPT_OBJECT)))
            return (typeFlags & asOBJ_NOCOUNT) ? ArgSlot::PlainHandle : ArgSlot::CountedHandle;
    }
    return ArgSlot::Setter;
}

// The plan of fn, made on the context just prepared with it; null for a function of
// another engine (which has no cleanup for it) or without parameters.
const ArgPlan* PlanOf(asIScriptFunction* fn, asIScriptContext* ctx) {
    if (fn == g_LastPlanned) return g_LastPlan;
    if (auto* plan = static_cast<const ArgPlan*>(fn->GetUserData(kArgPlanTag))) {
        g_LastPlanned = fn;
        g_LastPlan = plan;
        return plan;
    }
    if (fn->GetEngine() != g_ScriptEngine || fn->GetParamCount() == 0) return nullptr;
    auto* plan = new ArgPlan;
    const char* first = static_cast<const char*>(ctx->GetAddressOfArg(0));
    for (asUINT i = 0; i < fn->GetParamCount(); ++i) {
        int typeId = 0;
        asDWORD flags = 0;
        fn->GetParam(i, &typeId, &flags);
        const char* at = static_cast<const char*>(ctx->GetAddressOfArg(i));
        plan->offsets.push_back(first && at ? static_cast<int>(at - first) : 0);
        plan->slots.push_back(first && at ? SlotOf(g_ScriptEngine, typeId, flags) : ArgSlot::Setter);
        plan->types.push_back(plan->slots.back() == ArgSlot::CountedHandle ? g_ScriptEngine->GetTypeInfoById(typeId)
                                                                           : nullptr);
    }
    fn->SetUserData(plan, kArgPlanTag);
    g_LastPlanned = fn;
    g_LastPlan = plan;
    return plan;
}

// The setter that matches the argument's kind.
void SetArgBySetter(asIScriptContext* ctx, asUINT i, const ScriptArg& arg) {
    switch (arg.kind()) {
        case ScriptArg::Kind::Int:
            ctx->SetArgDWord(i, static_cast<asDWORD>(arg.intValue()));
            break;
        case ScriptArg::Kind::Float:
            ctx->SetArgFloat(i, arg.floatValue());
            break;
        case ScriptArg::Kind::Bool:
            ctx->SetArgByte(i, static_cast<asBYTE>(arg.intValue()));
            break;
        case ScriptArg::Kind::Address:
            ctx->SetArgAddress(i, arg.pointer());
            break;
        case ScriptArg::Kind::Object:
            ctx->SetArgObject(i, arg.pointer());
            break;
    }
}

// Stores the argument where its plan says when the plan's slot takes that kind as the
// setter would; false when the setter must do it.
bool StoreArg(char* first, int offset, ArgSlot slot, const asITypeInfo* type, const ScriptArg& arg) {
    char* at = first + offset;
    switch (slot) {
        case ArgSlot::DWord:
            if (arg.kind() != ScriptArg::Kind::Int) return false;
            {
                const asDWORD value = static_cast<asDWORD>(arg.intValue());
                std::memcpy(at, &value, sizeof value);
            }
            return true;
        case ArgSlot::Float:
            if (arg.kind() != ScriptArg::Kind::Float) return false;
            {
                const float value = arg.floatValue();
                std::memcpy(at, &value, sizeof value);
            }
            return true;
        case ArgSlot::Byte:
            if (arg.kind() != ScriptArg::Kind::Bool) return false;
            *reinterpret_cast<asBYTE*>(at) = static_cast<asBYTE>(arg.intValue());
            return true;
        case ArgSlot::PlainHandle:
        case ArgSlot::CountedHandle:
            if (arg.kind() != ScriptArg::Kind::Object) return false;
            {
                // The reference the setter would add, which the call's end gives back.
                if (slot == ArgSlot::CountedHandle) g_ScriptEngine->AddRefScriptObject(arg.pointer(), type);
                const asPWORD value = reinterpret_cast<asPWORD>(arg.pointer());
                std::memcpy(at, &value, sizeof value);
            }
            return true;
        case ArgSlot::Setter:
            break;
    }
    return false;
}

}  // namespace

// ---- Engine -------------------------------------------------------------------------

asIScriptEngine* GetScriptEngine() { return g_ScriptEngine; }

bool RegisterScriptInterface() {
    if (g_ScriptEngine != nullptr) return true;
    g_ScriptEngine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (g_ScriptEngine == nullptr) {
        LogSdlFault("Failed to create the script engine");
        return false;
    }
    g_ScriptEngine->SetFunctionUserDataCleanupCallback(&FreeArgPlan, kArgPlanTag);
    return RegisterScriptInterfaceOn(g_ScriptEngine) == 0;
}

asIScriptContext* GetScriptContext() {
    if (g_ScriptEngine == nullptr) return nullptr;
    for (asIScriptContext* ctx : g_ContextPool) {
        // Not unprepared: preparing it again replaces its last call, and preparing the same
        // function again (an entry point called every frame) skips most of the set-up.
        if (ctx->GetState() != asEXECUTION_ACTIVE) return ctx;
    }
    asIScriptContext* ctx = g_ScriptEngine->CreateContext();
    if (ctx == nullptr) return nullptr;
    ctx->SetExceptionCallback(asFUNCTION(ScriptExceptionCallback), nullptr, asCALL_CDECL);
    g_ContextPool.push_back(ctx);
    return ctx;
}

std::size_t GetScriptContextPoolSize() { return g_ContextPool.size(); }

void ShutdownScriptEngine() {
    for (asIScriptContext* ctx : g_ContextPool) ctx->Release();
    g_ContextPool.clear();
    if (g_ScriptEngine != nullptr) {
        g_ScriptEngine->ShutDownAndRelease();
        g_ScriptEngine = nullptr;
    }
}

void ScriptMessageCallback(const asSMessageInfo* msg, void*) {
    // An error or a warning is a fault line: a warning marks code that builds but does not do
    // what it says (a float stored in an int loses its fraction without a word at run time).
    // Information lines only tell where the lines before them arose.
    const bool fault = msg->type != asMSGTYPE_INFORMATION;
    auto* log = fault ? &LogSdlFault : &LogSdl;
    log("%s (%d, %d) : %s : %s\n", msg->section ? msg->section : "", msg->row, msg->col, MessageLevel(msg->type),
        msg->message ? msg->message : "");
}

void ScriptExceptionCallback(asIScriptContext* ctx, void*) {
    const asIScriptFunction* fn = ctx->GetExceptionFunction();
    const char* desc = ctx->GetExceptionString();
    const char* decl = fn ? fn->GetDeclaration(true, false, false) : nullptr;
    const char* module = fn ? fn->GetModuleName() : nullptr;
    const char* section = fn ? fn->GetScriptSectionName() : nullptr;
    LogSdlFault("Desc: %s", desc ? desc : "");
    LogSdlFault("Func: %s", decl ? decl : "");
    LogSdlFault("Modl: %s", module ? module : "");
    LogSdlFault("Sect: %s", section ? section : "");
    LogSdlFault("Line: %d", ctx->GetExceptionLineNumber());
}

// ---- Modules ------------------------------------------------------------------------

ScriptBuildResult BuildScriptModule(const std::string& moduleName, const std::string& path) {
    if (g_ScriptEngine == nullptr) return ScriptBuildResult::SectionFailed;
    CScriptBuilder builder;
    builder.SetIncludeCallback(&IncludeScriptFile, nullptr);
    if (builder.StartNewModule(g_ScriptEngine, moduleName.c_str()) < 0) return ScriptBuildResult::SectionFailed;
    if (AddScriptFile(builder, path) < 0) return ScriptBuildResult::SectionFailed;
    if (builder.BuildModule() < 0) return ScriptBuildResult::BuildFailed;
    return ScriptBuildResult::Built;
}

asIScriptModule* FindScriptModule(const std::string& moduleName) {
    if (g_ScriptEngine == nullptr) return nullptr;
    return g_ScriptEngine->GetModule(moduleName.c_str(), asGM_ONLY_IF_EXISTS);
}

asIScriptFunction* FindScriptFunction(const std::string& moduleName, std::string_view name) {
    asIScriptModule* module = FindScriptModule(moduleName);
    if (module == nullptr) return nullptr;
    return module->GetFunctionByName(std::string(name).c_str());
}

ScriptFunctionCache::ScriptFunctionCache(std::string moduleName) : moduleName_(std::move(moduleName)) {}

void ScriptFunctionCache::SetModuleName(std::string moduleName) {
    moduleName_ = std::move(moduleName);
    functions_.clear();
}

asIScriptFunction* ScriptFunctionCache::Find(std::string_view name) {
    if (auto it = functions_.find(name); it != functions_.end()) return it->second;
    asIScriptModule* module = FindScriptModule(moduleName_);
    if (module == nullptr) return nullptr;  // built later, perhaps: asked again next time
    asIScriptFunction* fn = module->GetFunctionByName(std::string(name).c_str());
    // A module never gains functions, so a miss is remembered too (a layer without "update"
    // asks every frame).
    functions_.emplace(std::string(name), fn);
    return fn;
}

// ---- Calls --------------------------------------------------------------------------

ScriptArg ScriptArg::Int(int32_t value) {
    ScriptArg a;
    a.kind_ = Kind::Int;
    a.int_ = value;
    return a;
}

ScriptArg ScriptArg::Float(float value) {
    ScriptArg a;
    a.kind_ = Kind::Float;
    a.float_ = value;
    return a;
}

ScriptArg ScriptArg::Bool(bool value) {
    ScriptArg a;
    a.kind_ = Kind::Bool;
    a.int_ = value ? 1 : 0;
    return a;
}

ScriptArg ScriptArg::Address(void* object) {
    ScriptArg a;
    a.kind_ = Kind::Address;
    a.pointer_ = object;
    return a;
}

ScriptArg ScriptArg::Object(void* object) {
    ScriptArg a;
    a.kind_ = Kind::Object;
    a.pointer_ = object;
    return a;
}

asIScriptContext* CallScriptFunction(asIScriptFunction* fn, std::initializer_list<ScriptArg> args) {
    if (fn == nullptr) return nullptr;
    asIScriptContext* ctx = GetScriptContext();
    if (ctx == nullptr) return nullptr;
    if (ctx->Prepare(fn) < 0) return ctx;
    if (args.size() != 0) {
        const ArgPlan* plan = PlanOf(fn, ctx);
        char* first = plan ? static_cast<char*>(ctx->GetAddressOfArg(0)) : nullptr;
        asUINT i = 0;
        for (const ScriptArg& arg : args) {
            const bool stored = first && i < plan->slots.size() &&
                                StoreArg(first, plan->offsets[i], plan->slots[i], plan->types[i], arg);
            if (!stored) SetArgBySetter(ctx, i, arg);
            ++i;
        }
    }
    ctx->Execute();
    return ctx;
}

static bool CallScriptFunction_ReadBool(asIScriptContext* ctx, asIScriptFunction* fn) {
    // Only a bool result is read; anything else (void included) counts as not handled.
    if (ctx == nullptr || fn->GetReturnTypeId() != asTYPEID_BOOL) return false;
    return ctx->GetReturnByte() != 0;
}

bool CallScriptFunctionBool(asIScriptFunction* fn, std::initializer_list<ScriptArg> args) {
    asIScriptContext* ctx = CallScriptFunction(fn, args);
    return fn != nullptr && CallScriptFunction_ReadBool(ctx, fn);
}

// ---- Start-up -----------------------------------------------------------------------

bool LoadMainScript(const std::function<void()>& beforeSplash) {
    if (g_ScriptEngine == nullptr) RegisterScriptInterface();
    const std::string path = std::string(kScriptFolder) + "main.script";
    if (BuildScriptModule("GUI_Module", path) != ScriptBuildResult::Built) {
        LogSdlFault("Failed to load main script");
        return false;
    }
    if (beforeSplash) beforeSplash();
    CallScriptFunction(FindScriptFunction("GUI_Module", "showSplash"));
    return true;
}

void LoadScreensBehindFirstFrame() {
    if (asIScriptFunction* loadScreens = FindScriptFunction("GUI_Module", "loadScreens"))
        CallScriptFunction(loadScreens);
}

}  // namespace Core
