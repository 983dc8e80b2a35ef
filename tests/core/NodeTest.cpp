// The scene tree without a render device: attach and remove, matrices, opacity pushed into
// the vertices, the draw walk (order, visibility, opacity threshold), hit tests and bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Node.h"
#include "core/RenderDevice.h"

namespace node {
namespace {

using Core::CNode;
using Core::HTT;
using NodePtr = std::shared_ptr<CNode>;

NodePtr Named(const std::string& name) { return std::make_shared<CNode>(name); }

// A node whose geometry is the square (0,0)-(size,size).
NodePtr Square(const std::string& name, float size, HTT htt = HTT::None) {
    NodePtr n = Named(name);
    Core::Geometry* g = n->GetGeometry();
    g->va() = {{{0, 0}, {0, 0}}, {{size, 0}, {1, 0}}, {{size, size}, {1, 1}}, {{0, size}, {0, 1}}};
    g->ia() = {0, 1, 2, 0, 2, 3};
    g->set_htt(htt);
    return n;
}

uint32_t AlphaOf(const NodePtr& n) {
    const auto& b = n->GetGeometry()->GetBatchVertices();
    EXPECT_FALSE(b.empty());
    return b.empty() ? 999u : b[0].color >> 24;
}

glm::vec2 Through(const glm::mat4& m, glm::vec2 p) {
    const glm::vec4 r = m * glm::vec4(p, 0.0f, 1.0f);
    return {r.x, r.y};
}

// Records the order in which nodes are asked to draw.
class Probe : public CNode {
public:
    Probe(const std::string& name, std::vector<std::string>& log) : CNode(name), log_(log) {}
    void Render() override {
        log_.push_back(GetName());
        CNode::Render();
    }

private:
    std::vector<std::string>& log_;
};

TEST(NodeTree, AttachMovesBetweenParentsAndToTheEnd) {
    NodePtr a = Named("a"), b = Named("b"), x = Named("x"), y = Named("y");
    a->attach_node(x);
    a->attach_node(y);
    b->attach_node(x);  // taken away from a
    ASSERT_EQ(a->GetChildren().size(), 1u);
    EXPECT_EQ(a->GetChildren()[0], y);
    EXPECT_EQ(x->GetParent(), b);

    a->attach_node(x);
    a->attach_node(y);  // re-attaching to the same parent moves it to the end
    ASSERT_EQ(a->GetChildren().size(), 2u);
    EXPECT_EQ(a->GetChildren()[0], x);
    EXPECT_EQ(a->GetChildren()[1], y);
    EXPECT_TRUE(b->GetChildren().empty());

    // Passing an element of the children list itself is safe.
    a->attach_node(a->GetChildren()[0]);
    EXPECT_EQ(a->GetChildren()[1], x);
}

TEST(NodeTree, RemoveFindAndParentLinks) {
    NodePtr root = Named("root"), first = Named("same"), second = Named("same"), other = Named("o");
    root->attach_node(first);
    root->attach_node(second);
    EXPECT_EQ(root->GetChild("same"), first);  // the first of two with one name
    EXPECT_EQ(root->GetChild("Same"), nullptr);

    root->RemoveChild(other.get());  // not a child: nothing
    EXPECT_EQ(root->GetChildren().size(), 2u);
    root->RemoveChild(first);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(root->GetChild("same"), second);

    root->attach_node(other);
    root->RemoveAllChildren();
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(other->GetParent(), nullptr);

    // A child only observes its parent: it outlives it with an empty link.
    NodePtr orphan = Named("orphan");
    {
        NodePtr parent = Core::CreateNode();
        parent->attach_node(orphan);
        EXPECT_EQ(orphan->GetParent(), parent);
    }
    EXPECT_EQ(orphan->GetParent(), nullptr);
}

TEST(NodeMatrix, RotationAboutPivotLandsPivotOnPosition) {
    NodePtr n = Named("n");
    n->SetRotation(90.0f);
    n->SetPivot({10, 0});
    n->SetPosition({100, 100});
    const glm::mat4 w = n->GetWorldMatrix();
    const glm::vec2 p = Through(w, {10, 0});
    EXPECT_NEAR(p.x, 100.0f, 1e-4);
    EXPECT_NEAR(p.y, 100.0f, 1e-4);
    const glm::vec2 q = Through(w, {10, 5});  // 5 down from the pivot turns to 5 left
    EXPECT_NEAR(q.x, 95.0f, 1e-4);
    EXPECT_NEAR(q.y, 100.0f, 1e-4);
}

TEST(NodeMatrix, ScaleActsBeforeRotationAndParentsCompose) {
    NodePtr parent = Named("p"), child = Named("c");
    parent->SetPosition({50, 0});
    child->SetScale({2, 1});
    child->SetRotation(90.0f);
    child->SetPosition({0, 10});
    parent->attach_node(child);
    const glm::vec2 p = Through(child->GetWorldMatrix(), {1, 0});
    // (1,0) scaled to (2,0), turned to (0,2), moved by (0,10) and the parent's (50,0).
    EXPECT_NEAR(p.x, 50.0f, 1e-4);
    EXPECT_NEAR(p.y, 12.0f, 1e-4);

    const glm::ivec2 local = child->WorldToLocal(50, 17);  // local (3.5, 0), truncated
    EXPECT_EQ(local.x, 3);
    EXPECT_EQ(local.y, 0);
}

TEST(NodeMatrix, TransformedVerticesFollowTheTree) {
    NodePtr parent = Named("p");
    NodePtr child = Square("c", 10);
    parent->SetPosition({100, 0});
    parent->attach_node(child);  // attaching transforms the child's geometry at once
    EXPECT_EQ(child->GetGeometry()->GetBatchVertices()[2].x, 110.0f);

    parent->SetPosition({200, 0});
    parent->GetWorldMatrix();  // a dirty parent re-transforms its whole subtree
    EXPECT_EQ(child->GetGeometry()->GetBatchVertices()[2].x, 210.0f);
}

TEST(NodeOpacity, MultipliesDownTheTreeIntoAlphaBytes) {
    NodePtr parent = Square("p", 4), child = Square("c", 4);
    parent->SetOpacity(0.5f);
    child->SetOpacity(0.5f);
    parent->attach_node(child);
    EXPECT_EQ(AlphaOf(child), 63u);  // trunc(0.25 x 255)
    parent->GetWorldMatrix();        // transforms the parent's own vertices too
    EXPECT_FLOAT_EQ(child->GetInheritedOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(child->GetOpacity(), 0.5f);

    parent->SetOpacity(1.0f);  // pushed at once, no transform needed
    EXPECT_EQ(AlphaOf(child), 127u);
    EXPECT_EQ(AlphaOf(parent), 255u);

    child->SetOpacity(3.0f);  // out of range: clamped, never wraps
    EXPECT_EQ(AlphaOf(child), 255u);
    child->SetOpacity(-1.0f);
    EXPECT_EQ(AlphaOf(child), 0u);
}

TEST(NodeRender, OpacityThresholdAndVisibilityHideSubtrees) {
    struct Case {
        float parentOpacity, nodeOpacity;
        bool visible;
        bool drawn;
        const char* what;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true, true, "plain"},
        {1.0f, 0.01f, true, false, "0.01 as a float is below 0.01"},
        {1.0f, 0.0101f, true, true, "just above the threshold"},
        {0.1f, 0.05f, true, false, "0.005 in the product"},
        {0.5f, 0.5f, true, true, "0.25 drawn"},
        {1.0f, 1.0f, false, false, "hidden"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        NodePtr root = Named("root"), node = Named("node");
        auto probe = std::make_shared<Probe>("probe", log);
        root->SetOpacity(c.parentOpacity);
        node->SetOpacity(c.nodeOpacity);
        node->SetVisible(c.visible);
        root->attach_node(node);
        node->attach_node(probe);
        root->Render();
        EXPECT_EQ(!log.empty(), c.drawn) << c.what;
    }
}

TEST(NodeRender, ChildrenDrawInZOrderAndResortWhenChanged) {
    std::vector<std::string> log;
    NodePtr root = Named("root");
    std::shared_ptr<Probe> two = std::make_shared<Probe>("2", log);
    std::shared_ptr<Probe> zero = std::make_shared<Probe>("0", log);
    std::shared_ptr<Probe> one = std::make_shared<Probe>("1", log);
    two->SetZOrder(2);
    one->SetZOrder(1);
    root->attach_node(two);
    root->attach_node(zero);
    root->attach_node(one);
    root->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2"}));

    log.clear();
    zero->SetZOrder(5);  // flags the parent's order dirty
    root->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "0"}));

    // Equal z-orders keep their insertion order.
    log.clear();
    NodePtr flat = Named("flat");
    for (const char* n : {"c", "a", "b"}) flat->attach_node(std::make_shared<Probe>(n, log));
    flat->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
}

TEST(NodeHitTest, TypeAndOwnOpacityDecide) {
    struct Case {
        HTT type;
        float opacity;
        bool hit;
    };
    const Case cases[] = {
        {HTT::Texture, 0.2f, false},  {HTT::GeometryMask, 0.2f, true}, {HTT::Geometry, 0.2f, false},
        {HTT::Geometry, 0.31f, true}, {HTT::GeometryMask, 0.0f, true}, {HTT::None, 1.0f, false},
        {HTT::Geometry, 0.3f, true},  // 0.3 stored as a float lies just above 0.3
    };
    for (const Case& c : cases) {
        NodePtr n = Square("n", 10, c.type);
        n->SetOpacity(c.opacity);
        EXPECT_EQ(n->HitTest(5, 5), c.hit) << int(c.type) << " at " << c.opacity;
    }
}

TEST(NodeHitTest, MapsThroughTheWorldMatrixAndOwnOpacityOnly) {
    NodePtr parent = Named("p");
    NodePtr n = Square("n", 10, HTT::Geometry);
    parent->SetOpacity(0.1f);  // the parent's opacity does not count
    parent->attach_node(n);
    n->SetPosition({100, 100});
    n->SetScale({2, 2});
    EXPECT_TRUE(n->HitTest(119, 119));
    EXPECT_FALSE(n->HitTest(121, 110));
    EXPECT_FALSE(n->HitTest(5, 5));
}

TEST(NodeHitTest, OnlyNodesWithoutGeometryAskTheirChildren) {
    NodePtr holder = Named("holder");
    holder->SetGeometry(nullptr);
    EXPECT_EQ(holder->GetGeometry(), nullptr);
    holder->attach_node(Square("a", 10, HTT::None));
    holder->attach_node(Square("b", 10, HTT::Geometry));
    EXPECT_TRUE(holder->HitTest(5, 5));
    EXPECT_FALSE(holder->HitTest(50, 5));

    NodePtr owner = Named("owner");  // default geometry: no vertices, hit type None
    owner->attach_node(Square("c", 10, HTT::Geometry));
    EXPECT_FALSE(owner->HitTest(5, 5));
}

TEST(NodeBounds, SubtreeRectangle) {
    NodePtr root = Named("root");
    EXPECT_GT(root->GetBounds().minX, root->GetBounds().maxX);  // no vertices: inverted

    NodePtr a = Square("a", 10), b = Square("b", 5);
    a->SetPosition({-40, 3});
    b->SetPosition({-20, -7});
    root->attach_node(a);
    root->attach_node(b);
    const Core::BoundsRect r = root->GetBounds();
    EXPECT_EQ(r.minX, -40.0f);
    EXPECT_EQ(r.maxX, -15.0f);  // all vertices left of 0: a negative maxX
    EXPECT_EQ(r.minY, -7.0f);
    EXPECT_EQ(r.maxY, 13.0f);
}

TEST(NodeBounds, PositionCenterPutsTopLeftOnSnappedPoint) {
    NodePtr n = Square("n", 10);
    n->SetScale({1, 1});
    n->SetPositionCenter({20.4f, 30.6f});
    EXPECT_EQ(n->GetPivot(), glm::vec2(5, 5));
    EXPECT_EQ(n->GetPosition(), glm::vec2(25, 36));
    const Core::BoundsRect r = n->GetBounds();
    EXPECT_EQ(r.minX, 20.0f);
    EXPECT_EQ(r.minY, 31.0f);
}

}  // namespace

}  // namespace node
