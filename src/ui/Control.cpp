/*
 * Carries time, pointer input and hover endings down a tree of controls, and builds that tree from
 * XML. Presses and moves go to the child controls from last to first until one consumes them,
 * while updates and releases reach every child control; these walks run over a copied list.
 * LoadObjects builds the inline children through the factory and then those of an include file,
 * with a shared chain of open files to stop recursion. A control's enabled flag gates its input
 * walks, not its Update.
 */
#include "ui/Control.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "app/Globals.h"
#include "core/FrameProfile.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "platform/os/Path.h"
#include "ui/ControlFactory.h"

namespace Core {

namespace {

// A decimal number read from the start of the text the way the C library reads one
// (leading blanks skipped, stops at the first character that cannot continue it); 0 when
// the text does not begin with a number.
float ControlReadFloat(const std::string& text, float whenAbsent) {
    if (text.empty()) return whenAbsent;
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// Only a missing attribute gives the default: without "opacity" a control gets 1, while an empty
// "opacity" reads as 0.
float ReadFloatAttr(XmlNode* xml, const char* name, float whenAbsent) {
    if (!XmlHasAttr(xml, name)) return whenAbsent;
    return ControlReadFloat(XmlAttr(xml, name), 0.0f);
}

// Copies of the child controls, so that a walk survives handlers that attach or detach
// children of the walked node.
std::vector<std::shared_ptr<CControl>> ChildControls(const CNode& node) {
    // The list shares ownership: a control detached during the walk stays alive and still gets its
    // call, and one attached during it waits for the next walk.
    std::vector<std::shared_ptr<CControl>> controls;
    controls.reserve(node.GetChildren().size());
    for (const auto& child : node.GetChildren()) {
        if (auto control = std::dynamic_pointer_cast<CControl>(child)) controls.push_back(std::move(control));
    }
    return controls;
}

// The include files being built right now (outermost first), so that a file that would
// include itself, directly or through other includes, is refused.
std::vector<std::string>& IncludeChain() {
    static std::vector<std::string> chain;
    return chain;
}

// Keeps a path on the chain for one scope, so it is removed on every way out, exceptions included.
// Copying is barred because a copy would pop an entry it never pushed.
class IncludeGuard {
public:
    explicit IncludeGuard(std::string path) { IncludeChain().push_back(std::move(path)); }
    ~IncludeGuard() { IncludeChain().pop_back(); }
    IncludeGuard(const IncludeGuard&) = delete;
    IncludeGuard& operator=(const IncludeGuard&) = delete;
};

void LoadIncludedObjects(const std::shared_ptr<CNode>& parent, const std::string& path) {
    const std::string resolved = Os::ResolvePath(path);
    for (const auto& open : IncludeChain()) {
        if (open == resolved) {
            LogPrint("Include refused, it includes itself : %s \n", path.c_str());
            return;
        }
    }
    // A missing, refused or broken include must not drop the control that names it nor
    // end the load: the inline children stay and the rest of the file is built.
    const std::string from = IncludeChain().empty() ? std::string("a layer file") : IncludeChain().back();
    if (!CheckContentPath("", path, from)) return;
    std::string text;
    const ContentRead read = ReadContentFile(path, kMaxTextFileBytes, text);
    if (read != ContentRead::Ok) {
        if (read == ContentRead::Missing) LogFault("cannot open file %s\n", path.c_str());
        return;
    }
    // rapidxml parses in place and needs a writable, zero-terminated text. The nodes point into
    // this buffer, which is declared before the document so that it outlives it.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    text.clear();
    rapidxml::xml_document<> document;
    try {
        ParseXml(document, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        LogFault("Error parsing xml : %s \n", e.what());
        LogFault("Could not read %s\n", path.c_str());
        return;
    }
    XmlNode* objects = document.first_node("Objects");
    if (!objects) return;
    // The file counts as open only while its children are built. If a.xml includes b.xml and b.xml
    // names a.xml again, the chain holds both and the second a.xml is refused; naming the same
    // file twice side by side is allowed.
    IncludeGuard guard(resolved);
    CreateObjectsFromXml(parent, objects);
}

}  // namespace

CControl::CControl() : CNode() {}

CControl::CControl(const std::string& name) : CNode(name) { SetVisible(true); }

CControl::CControl(const std::string& name, XmlNode* xml) : CNode(name) {
    if (xml) {
        m_Type.assign(xml->name(), xml->name_size());

        const std::string htt = XmlAttr(xml, "htt");
        if (Geometry* geometry = GetGeometry()) {
            if (htt == "Geometry")
                geometry->set_htt(HTT::Geometry);
            else if (htt == "Texture")
                geometry->set_htt(HTT::Texture);
        }

        SetOpacity(ReadFloatAttr(xml, "opacity", 1.0f));
        SetRotation(ReadFloatAttr(xml, "rotation", 0.0f));

        if (XmlNode* position = xml->first_node("position")) {
            const float x = static_cast<float>(ParseLeadingInt(XmlAttr(position, "x")));
            const float y = static_cast<float>(ParseLeadingInt(XmlAttr(position, "y")));
            SetPosition(ScalePoint(glm::vec2(x, y)));
        }
        if (XmlNode* scale = xml->first_node("scale")) {
            SetScale(glm::vec2(ReadFloatAttr(scale, "x", 1.0f), ReadFloatAttr(scale, "y", 1.0f)));
        }
        SetZOrder(ReadFloatAttr(xml, "zOrder", 0.0f));
    }
    SetVisible(true);
    m_Enabled = true;
}

CControl::~CControl() = default;

void CControl::Update(float dt) {
    for (const auto& child : ChildControls(*this)) child->Update(dt);
}

bool CControl::MouseDown(const glm::ivec2& position, int button) {
    if (!m_Enabled) return false;
    const auto children = ChildControls(*this);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->MouseDown(position, button)) return true;
    }
    return false;
}

bool CControl::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    const auto children = ChildControls(*this);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        FrameProfile::Span span("pointer over control", (*it)->GetName());
        if ((*it)->MouseMove(position)) return true;
    }
    return false;
}

void CControl::MouseUp(const glm::ivec2& position, int button) {
    if (!m_Enabled) return;
    // No child can stop a release, since the control that holds a press may no longer be the one
    // under the pointer. A disabled control withholds it from its subtree, so a press held below
    // must be ended another way, as CCheckBox does in Update.
    for (const auto& child : ChildControls(*this)) child->MouseUp(position, button);
}

void CControl::MouseWheel(float, float) {}

namespace {
void EndHoverBelow(const CNode& node) {
    // A copy: nothing here changes the children, but the walk must not depend on it.
    const auto children = node.GetChildren();
    for (const auto& child : children) {
        // The walk stops at a control because its own EndHover goes on below it; recursing here as
        // well would call the controls underneath twice. An override that skips CControl::EndHover
        // ends the walk for its subtree.
        if (auto* control = dynamic_cast<CControl*>(child.get()))
            control->EndHover();
        else
            EndHoverBelow(*child);
    }
}
}  // namespace

void CControl::EndHover() { EndHoverBelow(*this); }

void CControl::SetEnable(bool enable) { m_Enabled = enable; }

void CControl::ReceiveMessage(const Message& message) {
    // The flag is written directly: a layer's SetEnable override must not run for these.
    if (message.command == "show") {
        // Showing also enables: a control that got "disable" and later "show" ends up enabled.
        SetVisible(true);
        m_Enabled = true;
    } else if (message.command == "hide") {
        SetVisible(false);
        m_Enabled = false;
    } else if (message.command == "enable") {
        m_Enabled = true;
    } else if (message.command == "disable") {
        m_Enabled = false;
    }
}

std::shared_ptr<CControl> CControl::GetControl(const std::string& name) { return GetChildAs<CControl>(name); }

std::shared_ptr<CControl> CControl::GetChildUnchecked(const std::string& name) {
    return std::static_pointer_cast<CControl>(GetChild(name));
}

bool AreAncestorControlsEnabled(const CNode& node) {
    // Starts at the parent, so the node's own flag is not tested. Plain nodes have no flag and are
    // passed over.
    for (auto parent = node.GetParent(); parent; parent = parent->GetParent()) {
        if (auto control = std::dynamic_pointer_cast<CControl>(parent); control && !control->GetEnable()) return false;
    }
    return true;
}

bool IsVisibleInTree(const CNode& node) {
    if (!node.IsVisible()) return false;
    for (auto parent = node.GetParent(); parent; parent = parent->GetParent()) {
        if (!parent->IsVisible()) return false;
    }
    return true;
}

void CreateObjectsFromXml(const std::shared_ptr<CNode>& parent, XmlNode* objects) {
    if (!parent || !objects) return;
    for (XmlNode* child = objects->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) continue;
        const std::string type(child->name(), child->name_size());
        // An empty result from the factory drops that element alone; its siblings are still built.
        if (auto control = CreateControl(type, child)) parent->attach_node(control);
    }
}

void LoadObjects(const std::shared_ptr<CNode>& parent, XmlNode* xml) {
    if (!xml) return;
    XmlNode* objects = xml->first_node("Objects");
    if (!objects) return;
    CreateObjectsFromXml(parent, objects);
    // Included controls come after the inline ones in the child list, so presses and moves are
    // offered to them first: inline A and B with an included C are asked in the order C, B, A.
    if (XmlHasAttr(objects, "include")) LoadIncludedObjects(parent, XmlAttr(objects, "include"));
}

}  // namespace Core
