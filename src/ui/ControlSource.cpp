/*
 * Keeps the name of the layer file being read in one shared string and uses it to describe an
 * element for log messages.
 */
#include "ui/ControlSource.h"

#include <utility>

#include <rapidxml.hpp>

#include "core/ResourceXml.h"

namespace Core {

namespace {

std::string& CurrentSource() {
    static std::string source;
    return source;
}

}  // namespace

// Nested scopes act as a stack: each holds the outer name, so they must end in reverse order of
// creation.
ScopedControlSource::ScopedControlSource(const std::string& path) : m_Previous(std::exchange(CurrentSource(), path)) {}

ScopedControlSource::~ScopedControlSource() { CurrentSource() = std::move(m_Previous); }

std::string DescribeControlElement(rapidxml::xml_node<char>* xml) {
    if (!xml) return "no element";
    std::string text = "<" + std::string(xml->name(), xml->name_size());
    if (XmlHasAttr(xml, "name")) text += " name=\"" + XmlAttr(xml, "name") + "\"";
    text += ">";
    // The climb ends at the document node, which is not an element.
    for (rapidxml::xml_node<char>* up = xml->parent(); up && up->type() == rapidxml::node_element; up = up->parent()) {
        if (!XmlHasAttr(up, "name")) continue;
        text += " in \"" + XmlAttr(up, "name") + "\"";
        break;
    }
    if (!CurrentSource().empty()) text += " of " + CurrentSource();
    return text;
}

}  // namespace Core
