#pragma once
// Named countdowns: a record asking its owner to run the step of a given name, with the
// record's payload, after a number of seconds. The record knows nothing of the name's
// meaning; the owner keeps a list, ticks it every frame and runs what falls due.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace Core {
class CNode;
}

class CDelayedFunction {
public:
    // Subtracts dt from the delay; true when the delay is 0 or less (again on later ticks).
    bool Tick(float dt);

    float delay = 0.0f;
    std::string name;
    std::wstring text;                  // text payload
    std::string text8;                  // second text payload; set by the owner only
    glm::vec2 point{0.0f, 0.0f};        // position payload
    std::shared_ptr<Core::CNode> node;  // node payload
    float value = 0.0f;                 // number payload
};

using DelayedFunctionPtr = std::shared_ptr<CDelayedFunction>;

DelayedFunctionPtr MakeDelayedFunction(float delay, const std::string& name);
DelayedFunctionPtr MakeDelayedFunctionWithFloat(float delay, const std::string& name, float value);
DelayedFunctionPtr MakeDelayedFunctionWithPoint(float delay, const std::string& name, const glm::vec2& point);
DelayedFunctionPtr MakeDelayedFunctionWithText(float delay, const std::string& name, const std::wstring& text);
DelayedFunctionPtr MakeDelayedFunctionWithNode(float delay, const std::string& name,
                                               const std::shared_ptr<Core::CNode>& node);

// The owner's side, shared by every owner (minigame cores, the dialog viewer): ticks the
// list from the last entry to the first with dt; each entry that falls due is handed to
// `run` (which selects the step by the entry's name; an unknown name does nothing) and then
// removed. The walk covers the entries present when it starts, so an entry that a step
// adds is first ticked in the next frame; entries due in the same frame run newest first.
// A step may also clear or edit the list: entries that are gone are not ticked again.
void TickDelayedFunctions(std::vector<DelayedFunctionPtr>& list, float dt,
                          const std::function<void(CDelayedFunction&)>& run);
