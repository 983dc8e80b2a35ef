// What the strategies share: a node drawn ahead as play shows it, at rest and fading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Node.h"
#include "match3/board/BoardStrategy.h"

namespace {

// Notes the opacity it is drawn with (its own times its parents').
class NotedNode : public Core::CNode {
public:
    void Render() override {
        drawnAt.push_back(GetInheritedOpacity() * GetOpacity());
        Core::CNode::Render();
    }
    std::vector<float> drawnAt;
};

// Whatever opacity a template leaves a node at (hidden until it fades in, half faded, shown),
// it and its subtree are drawn once at rest and once fading, in that order.
TEST(DrawAtRestAndFading, DrawsTheNodeAndItsSubtreeAtOpacityOneThenHalf) {
    for (const float start : {0.0f, 0.3f, 1.0f}) {
        SCOPED_TRACE("starting at " + std::to_string(start));
        auto node = std::make_shared<NotedNode>();
        auto child = std::make_shared<NotedNode>();
        node->attach_node(child);
        node->SetOpacity(start);
        Match::DrawAtRestAndFading(*node);
        EXPECT_EQ(node->drawnAt, (std::vector<float>{1.0f, 0.5f}));
        EXPECT_EQ(child->drawnAt, (std::vector<float>{1.0f, 0.5f}));
    }
}

}  // namespace
