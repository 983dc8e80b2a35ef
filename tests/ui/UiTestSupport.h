#pragma once
// Parses XML text for control tests; the document keeps its own copy of the text.

#include <memory>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "ui/Control.h"

namespace uitest {

class Xml {
public:
    explicit Xml(const std::string& text) : buffer_(text.begin(), text.end()) {
        buffer_.push_back('\0');
        doc_.parse<0>(buffer_.data());
    }
    Core::XmlNode* root() { return doc_.first_node(); }

private:
    std::vector<char> buffer_;
    rapidxml::xml_document<> doc_;
};

// The names of a node's children, in list order.
inline std::vector<std::string> ChildNames(const std::shared_ptr<Core::CNode>& node) {
    std::vector<std::string> names;
    for (const auto& c : node->GetChildren()) names.push_back(c->GetName());
    return names;
}

// Counts presses, moves, releases and updates; answers presses and moves with `handles`.
class Recorder : public Core::CControl {
public:
    explicit Recorder(const std::string& name, bool handles = false) : CControl(name), handles(handles) {}
    void Update(float dt) override {
        ++updates;
        CControl::Update(dt);
    }
    bool MouseDown(const glm::ivec2& p, int b) override {
        ++downs;
        if (onDown) onDown();
        return handles;
    }
    bool MouseMove(const glm::ivec2&) override {
        ++moves;
        return handles;
    }
    void MouseUp(const glm::ivec2&, int) override { ++ups; }

    bool handles;
    int updates = 0, downs = 0, moves = 0, ups = 0;
    std::function<void()> onDown;
};

}  // namespace uitest
