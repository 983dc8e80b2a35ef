#pragma once
// The layer-object factory: type name (the XML element's name, exact case) -> creator. A
// creator reads the "name" attribute, constructs the class with (name, element), puts it into
// a shared pointer and runs the class's second step (its own XML step, or the child loader).

#include <map>
#include <memory>
#include <string>

#include "ui/Control.h"

namespace Core {

using ControlFactory = std::shared_ptr<CControl> (*)(XmlNode* xml);

// The one program-wide map, created on first use; filled once at start-up.
std::map<std::string, ControlFactory>& ControlFactoryMap();

// Enters (or replaces) one type name.
void RegisterControlFactory(const std::string& type, ControlFactory factory);

// Enters every type name whose class exists, in the fixed registration order, then runs the
// game's registrar (below). Called once at start-up, before the first layer file is read.
void RegisterControlFactories();

// The game's own layer-object types (the puzzles' host, ...) live above the engine; the
// game installs a function that registers them (RegisterGameControlFactories) before
// start-up, and RegisterControlFactories calls it after the engine's types.
void SetGameControlFactoryRegistrar(void (*registrar)());

// Not registered: prints "Can't create " + type and returns empty. Otherwise the creator's
// result for the element.
std::shared_ptr<CControl> CreateControl(const std::string& type, XmlNode* xml);

// The "name" attribute of a control element; false (after printing "No attribute \"name\"")
// when it is absent. An empty value is a valid name.
bool ReadControlName(XmlNode* xml, std::string& name);

// Creator templates, one per kind of second step. T is constructed with (name, element).
// - children: the child loader reads the "Objects" children.
template <class T>
std::shared_ptr<CControl> CreateWithChildren(XmlNode* xml) {
    std::string name;
    if (!ReadControlName(xml, name)) return {};
    auto object = std::make_shared<T>(name, xml);
    LoadControlObjects(object, xml);
    return object;
}
// - the class's own InitFromXml (shared pointer, element); static or member.
template <class T>
std::shared_ptr<CControl> CreateWithInitFromXml(XmlNode* xml) {
    std::string name;
    if (!ReadControlName(xml, name)) return {};
    auto object = std::make_shared<T>(name, xml);
    object->InitFromXml(object, xml);
    return object;
}
// - the class's own LoadFromXml (shared pointer, element); static or member.
template <class T>
std::shared_ptr<CControl> CreateWithLoadFromXml(XmlNode* xml) {
    std::string name;
    if (!ReadControlName(xml, name)) return {};
    auto object = std::make_shared<T>(name, xml);
    object->LoadFromXml(object, xml);
    return object;
}
// - no second step: the constructor reads the element and "Objects" is not built.
template <class T>
std::shared_ptr<CControl> CreateWithoutSecondStep(XmlNode* xml) {
    std::string name;
    if (!ReadControlName(xml, name)) return {};
    return std::make_shared<T>(name, xml);
}

}  // namespace Core
