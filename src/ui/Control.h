#pragma once
// Core::CControl: the base of everything a layer file places on a screen (the layer itself,
// every control, the game's layer objects and panels). It adds to the scene node a type name
// and an enabled flag, the walks that carry time, mouse input and messages down the tree, and
// the child loader that builds a control's "Objects" children through the factory.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Message.h"
#include "core/Node.h"

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace Core {

using XmlNode = rapidxml::xml_node<char>;

class CControl : public CNode {
public:
    // Empty name and type, enabled; for objects made in code.
    CControl();
    // Empty type, enabled, visible; for layers and plain child controls made in code.
    explicit CControl(const std::string& name);
    // Reads the attributes common to every control ("htt", "opacity", "rotation", the
    // "position" and "scale" children, "zOrder"); the type is the element's name. The
    // "Objects" children are not read here (the factory's second step does that).
    CControl(const std::string& name, XmlNode* xml);
    ~CControl() override;

    const std::string& GetType() const { return m_Type; }
    bool GetEnable() const { return m_Enabled; }

    // Every child that is a control, in list order; flags are not consulted.
    virtual void Update(float dt);
    // Disabled: false. Otherwise children from last to first; the first true ends the walk.
    virtual bool MouseDown(const glm::ivec2& position, int button);
    virtual bool MouseMove(const glm::ivec2& position);
    // Enabled: every child control, first to last.
    virtual void MouseUp(const glm::ivec2& position, int button);
    // Does nothing in the base.
    virtual void MouseWheel(float dx, float dy);
    virtual void SetEnable(bool enable);
    // "show", "hide", "enable", "disable" (exact case); not passed on to children.
    virtual void ReceiveMessage(const Message& message);
    // Called by the layer for its direct child controls after it has come on screen (pushed)
    // and after it has left it (popped); nothing in the base. A control that holds what only a
    // shown layer draws (a full-screen picture) may let it go when hidden and take it back when
    // shown again.
    virtual void OnLayerShown() {}
    virtual void OnLayerHidden() {}
    // The pointer can no longer reach the control (a screen now lies over it): a hover look
    // it shows ends as if the pointer had left it; a press under way is left alone. The base
    // passes the call on to every control below it, through plain nodes too.
    virtual void EndHover();

    // The first direct child of that name, when it is a T; empty otherwise (no message).
    template <class T>
    std::shared_ptr<T> GetChildAs(const std::string& name);
    // GetChildAs<CControl>.
    std::shared_ptr<CControl> GetControl(const std::string& name);
    // The first direct child of that name as a control, its class not checked (the layer file
    // guarantees it). Empty when no child has that name.
    std::shared_ptr<CControl> GetChildUnchecked(const std::string& name);

protected:
    std::string m_Type;
    bool m_Enabled = true;
};

// Builds the children of the element's first "Objects" child and attaches them to parent;
// then, when that "Objects" element has an "include" attribute, the first top-level "Objects"
// element of the named file adds its children after the inline ones. An include that cannot be
// opened or parsed is reported and skipped; one that would include itself (directly or through
// other includes) is refused.
void LoadObjects(const std::shared_ptr<CNode>& parent, XmlNode* xml);

template <class T>
void LoadControlObjects(const std::shared_ptr<T>& parent, XmlNode* xml) {
    LoadObjects(std::static_pointer_cast<CNode>(parent), xml);
}

// Builds every child element of an "Objects" element (element name = type) with the factory
// and attaches what comes back to parent, in document order.
void CreateObjectsFromXml(const std::shared_ptr<CNode>& parent, XmlNode* objects);

// Every control above the node is enabled, so a release can still reach it.
bool AreAncestorControlsEnabled(const CNode& node);
// The node and every node above it are visible.
bool IsVisibleInTree(const CNode& node);

template <class T>
std::shared_ptr<T> CControl::GetChildAs(const std::string& name) {
    return std::dynamic_pointer_cast<T>(GetChild(name));
}

}  // namespace Core
