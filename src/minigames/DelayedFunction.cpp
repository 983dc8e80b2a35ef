#include "minigames/DelayedFunction.h"

#include <algorithm>

#include "core/Node.h"

bool CDelayedFunction::Tick(float dt) {
    delay -= dt;
    return delay <= 0.0f;
}

namespace {
DelayedFunctionPtr Make(float delay, const std::string& name) {
    auto record = std::make_shared<CDelayedFunction>();
    record->delay = delay;
    record->name = name;
    return record;
}
}  // namespace

DelayedFunctionPtr MakeDelayedFunction(float delay, const std::string& name) { return Make(delay, name); }

DelayedFunctionPtr MakeDelayedFunctionWithFloat(float delay, const std::string& name, float value) {
    auto record = Make(delay, name);
    record->value = value;
    return record;
}

DelayedFunctionPtr MakeDelayedFunctionWithPoint(float delay, const std::string& name, const glm::vec2& point) {
    auto record = Make(delay, name);
    record->point = point;
    return record;
}

DelayedFunctionPtr MakeDelayedFunctionWithText(float delay, const std::string& name, const std::wstring& text) {
    auto record = Make(delay, name);
    record->text = text;
    return record;
}

DelayedFunctionPtr MakeDelayedFunctionWithNode(float delay, const std::string& name,
                                               const std::shared_ptr<Core::CNode>& node) {
    auto record = Make(delay, name);
    record->node = node;
    return record;
}

void TickDelayedFunctions(std::vector<DelayedFunctionPtr>& list, float dt,
                          const std::function<void(CDelayedFunction&)>& run) {
    // From the last entry present at the start to the first: entries appended by a step lie
    // behind the walk and are first ticked next frame.
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size()) continue;            // a step shortened the list
        const DelayedFunctionPtr entry = list[i];  // kept alive while its step runs
        if (!entry->Tick(dt)) continue;
        run(*entry);
        // Remove that very entry; a step may have edited the list around it.
        if (i < list.size() && list[i] == entry) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            const auto it = std::find(list.begin(), list.end(), entry);
            if (it != list.end()) list.erase(it);
        }
    }
}
