// Interpolation strategies, actions and action workers as scripts see them: handle types
// holding the engine's shared pointers.

#include <glm/vec2.hpp>
#include <memory>

#include "core/Action.h"
#include "core/Interpolation.h"
#include "core/Node.h"
#include "core/Tween.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/Control.h"

namespace Core {
namespace {

// The leading :: picks the global function rather than one in Core. Arguments are references
// because the script side declares them as "&in".
FloatStrategyPtr ScriptDoLine(const float& from, const float& to) { return ::DoLine(from, to); }
Vec2StrategyPtr ScriptDoLineVec(const glm::vec2& from, const glm::vec2& to) { return ::DoLineVec(from, to); }

// These wrappers fix the exact handle types a script passes; the two opacity ones have separate
// C++ names so that each has one unambiguous address to use as a template argument.
ActionPtr ScriptDoMoveControl(std::shared_ptr<CControl> anim, float time, Vec2StrategyPtr move, bool smooth) {
    return ::DoMove(anim, time, move, smooth);
}
ActionPtr ScriptDoOpacityControl(std::shared_ptr<CControl> anim, float time, FloatStrategyPtr move, bool smooth) {
    return ::DoOpacity(anim, time, move, smooth);
}
ActionPtr ScriptDoOpacityNode(std::shared_ptr<CNode> anim, float time, FloatStrategyPtr move, bool smooth) {
    return ::DoOpacity(anim, time, move, smooth);
}

}  // namespace

// The strategy types and "Action" come first because the function declarations below name them.
// "Control", "Node" and "vec2" are named too but not registered here, so they must exist before
// this is called.
void RegisterScriptActions(asIScriptEngine* engine) {
    RegisterSharedPtrType<DoBaseStrategy<glm::vec2>>(engine, "VectorStrategy");
    RegisterSharedPtrType<DoBaseStrategy<float>>(engine, "FloatStrategy");
    RegisterSharedPtrType<CActionBase>(engine, "Action");
    RegisterGenericFunction<&ScriptDoMoveControl>(
        engine, "Action DoMove(Control anim, float time, VectorStrategy move, bool smooth)");
    RegisterGenericFunction<&ScriptDoOpacityControl>(
        engine, "Action DoOpacity(Control anim, float time, FloatStrategy move, bool smooth)");
    // Same script name as the overload above: the compiler chooses by the type of the first
    // argument, "Control" or "Node".
    RegisterGenericFunction<&ScriptDoOpacityNode>(
        engine, "Action DoOpacity(Node anim, float time, FloatStrategy move, bool smooth)");
    RegisterGenericFunction<&ScriptDoLineVec>(engine, "VectorStrategy DoLineVec(vec2 &in, vec2 &in)");
    RegisterGenericFunction<&ScriptDoLine>(engine, "FloatStrategy DoLine(float &in, float &in)");

    constexpr const char* W = "ActionWorker";
    RegisterSharedPtrType<CActionWorker>(engine, W);
    // Needs "Action" from above, both as parameter and as result.
    RegisterGuardedMethod<CActionWorker, &CActionWorker::AddAction>(engine, W, "Action addAction(Action action)");
    RegisterGuardedMethod<CActionWorker, &CActionWorker::AddParallelAction>(engine, W,
                                                                            "Action addParalelAction(Action action)");
    // Scripts call this ResetActions, while the C++ method is ClearActions; a search for one name
    // does not find the other.
    RegisterGuardedMethod<CActionWorker, &CActionWorker::ClearActions>(engine, W, "void ResetActions()");
}

}  // namespace Core
