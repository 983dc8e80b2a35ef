#pragma once
// The node of the scene tree from which everything visible derives (layers, controls,
// particle nodes, the game's objects). A node has a name, a 2D transform (position, scale,
// pivot, rotation in degrees), an opacity that multiplies down the tree, a visible flag, a
// z-order among its siblings, an owned geometry and a list of children. Every node lives in
// a shared pointer: a parent keeps its children alive, a child only observes its parent.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/Geometry.h"

namespace Core {

class CNode : public std::enable_shared_from_this<CNode> {
public:
    CNode();
    explicit CNode(const std::string& name);
    virtual ~CNode();
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // Draws the node's geometry and then its children in ascending z-order; skipped with
    // the whole subtree when hidden or when the effective opacity is below 0.01.
    virtual void Render();

    // Whether the layout-space point hits the node: through its geometry (by hit-test type
    // and own opacity) or, for a node without geometry, through any child.
    virtual bool HitTest(int x, int y);

    // ---- tree ----
    // Appends a child (detaching it from its old parent first; attaching to the current
    // parent moves it to the end) and refreshes the child's subtree transform. This node
    // must be held by a shared pointer.
    void attach_node(const std::shared_ptr<CNode>& child);
    // Removes that child (found by identity) and clears its parent link; nothing when it is
    // not a child.
    void RemoveChild(CNode* child);
    void RemoveChild(const std::shared_ptr<CNode>& child) { RemoveChild(child.get()); }
    // Removes that node when it is one of this node's children; nothing otherwise.
    void RemoveChildIfPresent(const std::shared_ptr<CNode>& child) { RemoveChild(child.get()); }
    void RemoveAllChildren();

    std::vector<std::shared_ptr<CNode>>& GetChildren() { return children_; }
    const std::vector<std::shared_ptr<CNode>>& GetChildren() const { return children_; }
    // The first direct child whose name equals `name` exactly; empty when none.
    std::shared_ptr<CNode> GetChild(const std::string& name) const;
    // The parent, empty at a root or when the parent is gone.
    std::shared_ptr<CNode> GetParent() const { return parent_.lock(); }

    const std::string& GetName() const { return name_; }
    std::string CopyName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // ---- transform and appearance ----
    // The setters store the value and flag the transform dirty; tweens drive them, so
    // classes may override them.
    virtual void SetPosition(const glm::vec2& position);
    virtual void SetScale(const glm::vec2& scale);
    virtual void SetRotation(float degrees);
    void SetPivot(const glm::vec2& pivot);
    const glm::vec2& GetPosition() const { return position_; }
    const glm::vec2& GetScale() const { return scale_; }
    float GetRotation() const { return rotation_; }
    const glm::vec2& GetPivot() const { return pivot_; }

    // Stores the own opacity and at once pushes own x inherited into the alpha of the
    // geometry's transformed vertices, and so down the subtree.
    virtual void SetOpacity(float opacity);
    float GetOpacity() const { return opacity_; }
    // Product of the own opacities of all ancestors (1 at a root; own not included).
    float GetInheritedOpacity() const;

    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }

    // Sort key among siblings (lower draws first); flags the parent's child order dirty.
    void SetZOrder(float z);
    float GetZOrder() const { return zOrder_; }

    // The owned geometry (may be none). SetGeometry releases the node's reference to the
    // old one (deleting it unless a script still holds it) and takes the creator's
    // reference of the new one (null allowed).
    Geometry* GetGeometry() const { return geometry_.get(); }
    void SetGeometry(Geometry* geometry);

    // Snaps the point to whole units, sets the pivot to half the size of the node's bounds
    // and the position to the point plus that half: a node whose bounds start at its local
    // origin gets its top-left corner on the point and turns and scales about its centre.
    void SetPositionCenter(const glm::vec2& point);

    // ---- matrices and points ----
    glm::mat4 GetParentWorldMatrix() const;
    // Parent world x local (the local matrix rebuilt first when dirty). Walks to the root.
    glm::mat4 GetWorldMatrix();
    glm::mat4 GetInverseWorldMatrix();
    // The point through the inverse world matrix, both results truncated to integers.
    glm::ivec2 WorldToLocal(int x, int y);

    // ---- bounds ----
    // The world rectangle of the node's and its subtree's transformed vertices; a subtree
    // without vertices returns BoundsRect::Empty() (an inverted rectangle).
    BoundsRect GetBounds();

    // Rebuilds the local matrix from the given parent world matrix, re-transforms the
    // geometry with the effective opacity and does the same for the whole subtree.
    void UpdateTransform(const glm::mat4& parentWorld);
    // Pushes own x inherited opacity into the geometry's alpha and down the subtree.
    void ApplyOpacity(float inherited);

    static bool CompareZOrder(const std::shared_ptr<CNode>& a, const std::shared_ptr<CNode>& b);

protected:
    // Brings the geometry up to date before its bounds or hit test are read; a label whose
    // layout waits for its first reader lays its text out here. Nothing in a plain node.
    virtual void PrepareGeometry() {}
    // Transforms a dirty geometry with the current world matrix and effective opacity.
    void RefreshGeometry();
    void AccumulateBounds(BoundsRect& r);

    std::vector<std::shared_ptr<CNode>> children_;
    std::string name_;
    glm::vec2 position_{0.0f, 0.0f};
    glm::vec2 scale_{1.0f, 1.0f};
    glm::vec2 pivot_{0.0f, 0.0f};
    glm::mat4 local_{1.0f};
    std::weak_ptr<CNode> parent_;
    std::unique_ptr<Geometry, GeometryRelease> geometry_;
    float rotation_ = 0.0f;
    float opacity_ = 1.0f;
    float zOrder_ = 0.0f;
    bool transformDirty_ = true;
    bool visible_ = true;
    bool childOrderDirty_ = true;

private:
    void RebuildLocal();
    void UpdateSubtree(const glm::mat4& parentWorld, float inherited);
};

// A new empty node in a shared pointer (the ordinary plain container node).
std::shared_ptr<CNode> CreateNode();

}  // namespace Core
