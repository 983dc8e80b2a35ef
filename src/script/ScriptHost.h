#pragma once
// The script host: the process's one AngelScript engine, the pool of script contexts,
// module building from script files, entry-point lookup (with a per-owner cache) and the
// call protocol every caller follows (layers, start-up, the village scene, the board).
//
// Lifetime: Core::RegisterScriptInterface creates the engine and registers the whole
// script interface; Core::ShutdownScriptEngine releases the pooled contexts and the
// engine at the very end of the run. Everything runs on the frame-loop thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "script/AngelScript.h"

namespace Core {

// Folder of every script file.
inline constexpr const char* kScriptFolder = "data/scripts/";

// ---- Engine -------------------------------------------------------------------------

// Creates the engine and registers the add-ons and every script-visible type, function
// and property. Does nothing when the engine exists already. Returns true when every
// declaration was accepted (a refused one is logged with its text and left out).
bool RegisterScriptInterface();

// The engine, or null before RegisterScriptInterface / after ShutdownScriptEngine.
asIScriptEngine* GetScriptEngine();

// A context that is not executing, ready to be prepared (it may still hold its last call and
// result until then; Prepare replaces them). Contexts in use (executing)
// are never handed out, so a nested call (script -> engine -> script) gets its own; the
// pool only grows, to the deepest nesting reached. Null when there is no engine.
asIScriptContext* GetScriptContext();

// Number of contexts in the pool.
std::size_t GetScriptContextPoolSize();

// Releases every pooled context, empties the pool, then releases the engine.
void ShutdownScriptEngine();

// The engine's message callback: one SDL_Log line
// "%s (%d, %d) : %s : %s\n" (section, row, column, "WARN"/"INFO"/"ERR ", text); errors and
// warnings are fault lines (Core::LogSdlFault).
void ScriptMessageCallback(const asSMessageInfo* msg, void* param);

// The exception callback of every pooled context: five SDL_Log lines
// "Desc: %s", "Func: %s", "Modl: %s", "Sect: %s", "Line: %d".
void ScriptExceptionCallback(asIScriptContext* ctx, void* param);

// ---- Modules ------------------------------------------------------------------------

enum class ScriptBuildResult {
    Built,          // the module is ready
    SectionFailed,  // the file could not be read (already logged as an error line)
    BuildFailed,    // compile errors (already logged through the message callback)
};

// Starts a module named moduleName (replacing an existing one of that name), adds the
// file at `path` (e.g. "data/scripts/main.script", read through the path resolver) as
// its section, with "#include" files resolved the same way, and builds it.
ScriptBuildResult BuildScriptModule(const std::string& moduleName, const std::string& path);

// The module of that name, or null (never creates one).
asIScriptModule* FindScriptModule(const std::string& moduleName);

// The function of that name in that module (by name, not declaration), or null.
asIScriptFunction* FindScriptFunction(const std::string& moduleName, std::string_view name);

// An owner's cache of entry points of its module (one per layer / scene). Only found
// functions are kept; a name that was not found is looked up again at its next use.
// The module must not be rebuilt under the same name while the cache holds functions
// of it (call Clear() after a rebuild).
class ScriptFunctionCache {
public:
    explicit ScriptFunctionCache(std::string moduleName = {});

    // Sets the module the entry points come from; clears the cache.
    void SetModuleName(std::string moduleName);
    const std::string& ModuleName() const { return moduleName_; }

    // Cached function, else looked up in the module and stored, a miss included (a built
    // module never gains functions; rebuilding it goes with Clear). Null when the engine, the
    // module or the function does not exist; a missing module is asked again next time.
    asIScriptFunction* Find(std::string_view name);

    void Clear() { functions_.clear(); }
    std::size_t Size() const { return functions_.size(); }

private:
    std::string moduleName_;
    std::map<std::string, asIScriptFunction*, std::less<>> functions_;
};

// ---- Calls --------------------------------------------------------------------------

// One argument of an entry-point call, set by position with the setter that matches the
// script parameter.
class ScriptArg {
public:
    enum class Kind { Int, Float, Bool, Address, Object };

    static ScriptArg Int(int32_t value);  // 32-bit integer (key codes, ids)
    static ScriptArg Float(float value);  // float (elapsed seconds)
    static ScriptArg Bool(bool value);
    // An engine object passed by reference ("const Message &in").
    static ScriptArg Address(void* object);
    // An object copied into the call: a point record for an ivec2 parameter, a std::string
    // for a string parameter, a handle value.
    static ScriptArg Object(void* object);

    Kind kind() const { return kind_; }
    int32_t intValue() const { return int_; }
    float floatValue() const { return float_; }
    void* pointer() const { return pointer_; }

private:
    Kind kind_ = Kind::Int;
    int32_t int_ = 0;
    float float_ = 0.0f;
    void* pointer_ = nullptr;
};

// The call protocol: when fn is null nothing happens (silently) and null is returned.
// Otherwise a pooled context is prepared with fn, the arguments are set by position and
// the call is executed; the returned context still holds the call's result, which the
// caller reads at once (before any other script call). A script exception has been
// logged by then, and reading the result yields zero.
asIScriptContext* CallScriptFunction(asIScriptFunction* fn, std::initializer_list<ScriptArg> args = {});

// The same for an entry point returning bool (read as a byte, non-zero = true); false
// when fn is null or the call ended in an exception.
bool CallScriptFunctionBool(asIScriptFunction* fn, std::initializer_list<ScriptArg> args = {});

// ---- Start-up -----------------------------------------------------------------------

// Start-up steps "script interface" and "main script": registers the interface (when not
// done yet), builds "GUI_Module" from "data/scripts/main.script". On failure logs
// "Failed to load main script" through SDL_Log and returns false ("showSplash" is not
// run). On success runs beforeSplash (the test-level step of start-up) when given, then
// the module's "showSplash" when defined, and returns true (the caller then runs one
// frame).
bool LoadMainScript(const std::function<void()>& beforeSplash = {});

// The start-up step after the first screen's first frame is on screen: runs "GUI_Module"'s
// "loadScreens" when the module and the function exist (the screens that the first one does
// not show load behind it). Does nothing otherwise.
void LoadScreensBehindFirstFrame();

}  // namespace Core
