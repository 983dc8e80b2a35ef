#pragma once
// The steps that every help demonstration ("HelpAnimation_1" .. "HelpAnimation_6") shares.
// A demonstration is a control of its own class that the help's layer file places on a page;
// it draws nothing itself, finds its child sprites by name, puts them into a start position
// (its Play) and moves them along a fixed timeline of actions on its own worker. Each class
// keeps its own SetUp (find the children, build generated nodes, CreateHelpCover, then Play)
// and Play (start state, then the timeline's tracks added beside the running ones, without
// clearing the worker); what they share is written once here:
//
// - RegisterHelpAnimation<T>(type): the factory creator. It reads "name" (printing
//   No attribute "name" and building nothing when it is missing), constructs T with
//   (name, element) and runs the class's InitFromXml, which hands over to InitHelpAnimation:
//   the element's "Objects" children are built and attached, the control's own picture is
//   dropped, then SetUp runs (which calls Play once).
// - CreateHelpCover: the dark cover drawn over the demonstration between two cycles: a quad
//   of the "white_hole" surface at its pixel size, tinted (35, 23, 16), never hit, opacity 0,
//   at the given scale and place, attached after every other child of its parent.
// - RestartHelpDemo: the last track of every timeline, "wait T, then Restart", hands over
//   here: the cover fades in over 0.5 s, Play runs (everything snaps back to its start and the
//   next cycle's tracks begin), and the cover fades out over 0.5 s while the new cycle runs.
//   A cycle therefore lasts T + 0.5 s.
// - the cursor gestures: press = scale (1, 1) -> (0.8, 0.8) in 0.15 s; release = scale
//   (0.8, 0.8) -> (1, 1) in 0.25 s; a cursor move is always smooth.
// - UpdateHelpAnimation: the demonstration's update: the child controls, then its worker.
// - HelpChildFinder: the set-up's lookups by name. A layer file that lacks a name the class
//   needs (or a template it builds from) is reported once, by the demonstration's type and
//   name; that demonstration then builds no timeline and stays still, while the rest of its
//   page shows as usual.
//
// A demonstration advances only while it is updated: the help updates its pages only while
// it is enabled and on the stack, so a demonstration keeps cycling on a hidden page and
// pauses while the help is closed. Nothing from outside starts, stops or rewinds it.

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"
#include "ui/ControlFactory.h"

namespace HelpDemo {

constexpr float kCoverFadeTime = 0.5f;
constexpr float kPressTime = 0.15f;
constexpr float kReleaseTime = 0.25f;
constexpr float kPressedScale = 0.8f;
constexpr const char* kCoverSurface = "white_hole";

// Builds the cover and attaches it to `parent` as its last child.
std::shared_ptr<Core::CNode> CreateHelpCover(const std::shared_ptr<Core::CNode>& parent, const glm::vec2& scale,
                                             const glm::vec2& position);

// Adds the restart chain (cover in, play, cover out) to the worker.
void RestartHelpDemo(CActionWorker& worker, const std::shared_ptr<Core::CNode>& cover,
                     const std::function<void()>& play);

// The press and release gestures on a cursor node, and a smooth cursor move.
ActionPtr MakePressGesture(const std::shared_ptr<Core::CNode>& cursor);
ActionPtr MakeReleaseGesture(const std::shared_ptr<Core::CNode>& cursor);
ActionPtr MakeCursorMove(const std::shared_ptr<Core::CNode>& cursor, float seconds, const glm::vec2& from,
                         const glm::vec2& to);

// The children (shown or not), then the worker.
void UpdateHelpAnimation(Core::CControl& demo, CActionWorker& worker, float dt);

// The set-up's lookups: each miss prints
//   Help demonstration <type> "<name>": no <what> "<missing>"
// and leaves the finder incomplete.
class HelpChildFinder {
public:
    explicit HelpChildFinder(const Core::CControl& demo) : m_Demo(demo) {}
    // A direct child of the demonstration (no type check).
    std::shared_ptr<Core::CNode> Child(const std::string& name);
    // A direct child of a node found before; nothing (and no second report) when that node
    // is missing.
    std::shared_ptr<Core::CNode> Child(const std::shared_ptr<Core::CNode>& parent, const std::string& name);
    // Reports something else that is missing ("template", "effect", ...).
    void Missing(const std::string& what, const std::string& name);
    bool IsComplete() const { return m_Complete; }

private:
    const Core::CControl& m_Demo;
    bool m_Complete = true;
};

// Children from "Objects", no own geometry, then the class's SetUp.
template <class T>
void InitHelpAnimation(const std::shared_ptr<T>& demo, Core::XmlNode* xml) {
    Core::LoadControlObjects(demo, xml);
    demo->SetGeometry(nullptr);
    demo->SetUp();
}

template <class T>
void RegisterHelpAnimation(const std::string& type) {
    Core::RegisterControlFactory(type, &Core::CreateWithInitFromXml<T>);
}

}  // namespace HelpDemo
