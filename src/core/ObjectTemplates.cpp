/*
 * Keeps one parsed XML document for the program and builds controls from it by name; a lookup
 * before any load finds no "Objects" and gives null.
 */
#include "core/ObjectTemplates.h"

#include <vector>

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "ui/ControlFactory.h"

namespace {

// The template document and the buffer its nodes point into, kept for the whole run.
struct TemplateDocument {
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
};

TemplateDocument& Templates() {
    static TemplateDocument templates;
    return templates;
}

}  // namespace

namespace Core {

void LoadObjectTemplates(const std::string& path) {
    TemplateDocument& t = Templates();
    // The nodes go before the text they point into, so none is left dangling.
    t.doc.clear();
    t.buffer.clear();
    ReadXmlListFile(t.buffer, t.doc, path);
}

}  // namespace Core

std::shared_ptr<Core::CControl> CreateXmlAnim(const std::string& name) {
    rapidxml::xml_node<>* objects = Templates().doc.first_node("Objects");
    if (!objects) return nullptr;
    std::shared_ptr<Core::CControl> last;
    for (rapidxml::xml_node<>* c = objects->first_node(); c; c = c->next_sibling()) {
        if (c->type() != rapidxml::node_element) continue;
        const rapidxml::xml_attribute<>* a = c->first_attribute("name");
        // Lengths are passed because rapidxml strings need not be zero-terminated.
        if (!a || std::string(a->value(), a->value_size()) != name) continue;
        // A failed build leaves `last` alone: of three matches whose third fails, the second is
        // returned.
        if (auto control = Core::CreateControl(std::string(c->name(), c->name_size()), c)) last = control;
    }
    return last;
}
