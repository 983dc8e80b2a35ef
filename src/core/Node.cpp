/*
 * Keeps a tree of scene nodes, combines transforms and opacities from parent to child, and draws,
 * hit-tests and measures the result. Transform setters only mark a node dirty; the next
 * GetWorldMatrix rebuilds the local matrix and re-transforms the geometry of the whole subtree.
 * Opacity is pushed down at once, while child order waits for the next draw. Parents own their
 * children and children hold weak links back, so the parent link forms no ownership cycle.
 */
#include "core/Node.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace Core {

namespace {
constexpr float kDegToRad = 0.017453292f;
// Below this effective opacity a node and its subtree are not drawn.
constexpr double kMinDrawOpacity = 0.01;
// Own opacity a node needs for the Geometry and Texture hit tests.
constexpr double kMinHitOpacity = 0.3;
}  // namespace

CNode::CNode() : geometry_(new Geometry()) {}

CNode::CNode(const std::string& name) : name_(name), geometry_(new Geometry()) {}

CNode::~CNode() = default;

std::shared_ptr<CNode> CreateNode() { return std::make_shared<CNode>(); }

// ---------------------------------------------------------------- tree

void CNode::attach_node(const std::shared_ptr<CNode>& childRef) {
    // A copy: the reference may point into a children list that the removal below edits.
    std::shared_ptr<CNode> child = childRef;
    if (!child || child.get() == this) return;
    // Detaching first keeps the child out of two lists at once, or out of the same list twice.
    if (std::shared_ptr<CNode> old = child->parent_.lock()) old->RemoveChild(child.get());
    child->parent_ = weak_from_this();
    // Must follow the parent link set above, since the update reads the inherited opacity through
    // it.
    child->UpdateTransform(GetWorldMatrix());
    children_.push_back(std::move(child));
    childOrderDirty_ = true;
}

void CNode::RemoveChild(CNode* child) {
    if (!child) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::shared_ptr<CNode>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    std::shared_ptr<CNode> keep = *it;  // stays alive until its link is cleared
    children_.erase(it);
    keep->parent_.reset();
}

void CNode::RemoveAllChildren() {
    // RemoveChild erases from children_, so the loop walks a copy.
    const std::vector<std::shared_ptr<CNode>> copy = children_;
    for (const std::shared_ptr<CNode>& c : copy) RemoveChild(c.get());
}

std::shared_ptr<CNode> CNode::GetChild(const std::string& name) const {
    for (const std::shared_ptr<CNode>& c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// ---------------------------------------------------------------- transform and appearance

void CNode::SetPosition(const glm::vec2& position) {
    position_ = position;
    transformDirty_ = true;
}

void CNode::SetScale(const glm::vec2& scale) {
    scale_ = scale;
    transformDirty_ = true;
}

void CNode::SetRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void CNode::SetPivot(const glm::vec2& pivot) {
    pivot_ = pivot;
    transformDirty_ = true;
}

void CNode::SetOpacity(float opacity) {
    opacity_ = opacity;
    ApplyOpacity(GetInheritedOpacity());
}

float CNode::GetInheritedOpacity() const {
    float q = 1.0f;
    // Own opacities only: a parent and a grandparent at 0.5 each give 0.25.
    for (std::shared_ptr<CNode> p = parent_.lock(); p; p = p->parent_.lock()) q *= p->opacity_;
    return q;
}

void CNode::ApplyOpacity(float inherited) {
    const float own = opacity_ * inherited;
    if (geometry_) geometry_->SetAlpha(own);
    for (const std::shared_ptr<CNode>& c : children_) c->ApplyOpacity(own);
}

void CNode::SetZOrder(float z) {
    zOrder_ = z;
    if (std::shared_ptr<CNode> p = parent_.lock()) p->childOrderDirty_ = true;
}

void CNode::SetGeometry(Geometry* geometry) {
    // Resetting to the pointer already held would release the geometry and leave the node pointing
    // at it.
    if (geometry == geometry_.get()) return;
    geometry_.reset(geometry);
}

void CNode::SetPositionCenter(const glm::vec2& point) {
    const glm::vec2 snapped(static_cast<float>(static_cast<int>(point.x + 0.5f)),
                            static_cast<float>(static_cast<int>(point.y + 0.5f)));
    const BoundsRect b = GetBounds();
    // A subtree without vertices has no size to centre on.
    const glm::vec2 half =
        b.maxX >= b.minX && b.maxY >= b.minY ? glm::vec2(b.Width() * 0.5f, b.Height() * 0.5f) : glm::vec2(0.0f, 0.0f);
    // For bounds of 100 x 50 and the point (10, 20), the pivot becomes (50, 25) and the position
    // (60, 45), so a corner at the local origin lands on (10, 20).
    SetPivot(half);
    SetPosition(snapped + half);
}

// ---------------------------------------------------------------- matrices

void CNode::RebuildLocal() {
    // The last call acts on a point first: pivot to the origin, then scale, rotate and place. With
    // pivot (5, 5), scale 2, no rotation and position (100, 100), local (10, 5) goes to (5, 0),
    // (10, 0) and finally (110, 100).
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(position_, 0.0f));
    m = glm::rotate(m, rotation_ * kDegToRad, glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::scale(m, glm::vec3(scale_, 1.0f));
    m = glm::translate(m, glm::vec3(-pivot_, 0.0f));
    local_ = m;
}

// Looks up the ancestors' opacity once; the recursion then carries the product down instead of
// walking to the root for each node.
void CNode::UpdateTransform(const glm::mat4& parentWorld) { UpdateSubtree(parentWorld, GetInheritedOpacity()); }

void CNode::UpdateSubtree(const glm::mat4& parentWorld, float inherited) {
    transformDirty_ = false;
    // Rebuilt even for clean nodes, as a new parent matrix moves the whole subtree anyway.
    RebuildLocal();
    const glm::mat4 world = parentWorld * local_;
    const float own = inherited * opacity_;
    if (geometry_) geometry_->Transform(world, own);
    for (const std::shared_ptr<CNode>& c : children_) c->UpdateSubtree(world, own);
}

glm::mat4 CNode::GetParentWorldMatrix() const {
    if (std::shared_ptr<CNode> p = parent_.lock()) return p->GetWorldMatrix();
    return glm::mat4(1.0f);
}

glm::mat4 CNode::GetWorldMatrix() {
    // The parent comes first: if an ancestor is dirty, its update runs through this node too and
    // clears the flag tested next.
    const glm::mat4 parentWorld = GetParentWorldMatrix();
    if (transformDirty_) UpdateTransform(parentWorld);
    return parentWorld * local_;
}

glm::mat4 CNode::GetInverseWorldMatrix() { return glm::inverse(GetWorldMatrix()); }

glm::ivec2 CNode::WorldToLocal(int x, int y) {
    const glm::vec4 p = GetInverseWorldMatrix() * glm::vec4(float(x), float(y), 0.0f, 1.0f);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// ---------------------------------------------------------------- drawing

bool CNode::CompareZOrder(const std::shared_ptr<CNode>& a, const std::shared_ptr<CNode>& b) {
    return a->zOrder_ < b->zOrder_;
}

void CNode::RefreshGeometry() {
    if (!geometry_) return;
    const glm::mat4 world = GetWorldMatrix();
    // Needed even after GetWorldMatrix, which leaves the geometry alone when the transform is
    // clean.
    geometry_->Transform(world, GetInheritedOpacity() * opacity_);
}

void CNode::Render() {
    if (!visible_) return;
    const float effective = GetInheritedOpacity() * opacity_;
    if (static_cast<double>(effective) < kMinDrawOpacity) return;

    if (childOrderDirty_) {
        // Cleared before the children draw, so a child attached or reordered meanwhile sets it
        // again for the next Render. The stable sort keeps siblings of equal z in list order.
        childOrderDirty_ = false;
        std::stable_sort(children_.begin(), children_.end(), CompareZOrder);
    }
    if (geometry_ && geometry_->IsDirty()) RefreshGeometry();
    // Called for its side effect: a pending transform reaches the vertices before they are drawn.
    GetWorldMatrix();
    if (geometry_) geometry_->render();

    // By index, holding each child: a child's render may edit this list.
    for (size_t i = 0; i < children_.size(); ++i) {
        std::shared_ptr<CNode> c = children_[i];
        c->Render();
    }
}

// A node with geometry answers for itself alone and its children are not asked. The visible flag
// plays no part here.
bool CNode::HitTest(int x, int y) {
    PrepareGeometry();
    if (!geometry_) {
        for (size_t i = 0; i < children_.size(); ++i) {
            std::shared_ptr<CNode> c = children_[i];
            if (c->HitTest(x, y)) return true;
        }
        return false;
    }
    switch (geometry_->GetHitTestType()) {
        case HTT::Geometry:
        case HTT::Texture:
            // Only the own opacity counts, so a faded parent does not block hits. The negated form
            // also turns away a NaN.
            if (!(static_cast<double>(opacity_) > kMinHitOpacity)) return false;
            break;
        case HTT::GeometryMask:
            break;
        default:
            return false;
    }
    // Moves the point into local space and, unlike WorldToLocal, keeps its fractions.
    const glm::vec4 p = GetInverseWorldMatrix() * glm::vec4(float(x), float(y), 0.0f, 1.0f);
    return geometry_->HitTest(glm::vec2(p.x, p.y));
}

// ---------------------------------------------------------------- bounds

BoundsRect CNode::GetBounds() {
    BoundsRect r = BoundsRect::Empty();
    AccumulateBounds(r);
    return r;
}

void CNode::AccumulateBounds(BoundsRect& r) {
    // Order matters: a label may lay out its text here, then pending transforms are applied, and
    // only then are the vertices measured. Hidden nodes count as well.
    PrepareGeometry();
    GetWorldMatrix();
    if (geometry_) geometry_->GetBounds(r);
    for (const std::shared_ptr<CNode>& c : children_) c->AccumulateBounds(r);
}

}  // namespace Core
