#pragma once
// Where the controls being built come from, for the messages about what a layer file gets
// wrong: the layer-list reader names its file for the time of its reading, and a message
// names the element as "<Tag>" with the nearest named element around it and that file.

#include <string>

#include <rapidxml.hpp>

namespace Core {

// Names `path` as the file being read until destroyed (then the name before comes back).
class ScopedControlSource {
public:
    explicit ScopedControlSource(const std::string& path);
    ~ScopedControlSource();
    ScopedControlSource(const ScopedControlSource&) = delete;
    ScopedControlSource& operator=(const ScopedControlSource&) = delete;

private:
    std::string m_Previous;
};

// `<Tag>` (with name="..." when it has one), then ` in "<name>"` for the nearest named
// element around it, then ` of <file>` while a file is named; e.g.
// `<Button> in "confirmexit_layer" of data/layers/menu.xml`.
std::string DescribeControlElement(rapidxml::xml_node<char>* xml);

}  // namespace Core
