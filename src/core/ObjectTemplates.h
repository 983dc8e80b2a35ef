#pragma once
// Object templates: ready-made controls described in one XML document
// ("data/rtm_anims.xml", read once at start-up and kept for the whole run), built by
// name through the layer-object factory.

#include <memory>
#include <string>

namespace Core {

class CControl;

// Reads and parses the template document, replacing any earlier one. A parse error
// prints the parser's message and a line end; the document then has no templates.
void LoadObjectTemplates(const std::string& path);

}  // namespace Core

// Builds every child of the document's top-level "Objects" element whose attribute
// "name" equals `name` (through Core::CreateControl) and returns the last one built;
// null when there is none (no message).
std::shared_ptr<Core::CControl> CreateXmlAnim(const std::string& name);
