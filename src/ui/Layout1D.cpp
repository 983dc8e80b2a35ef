/*
 * Lays nodes out in a row or column and slides them into place. Changes to the list or to the
 * window's start begin a scroll; Update then runs Arrange, which moves the elements and has
 * ApplyVisibility fade those at the window's edges. While a scroll runs, mouse input, forwarded
 * messages and the loop that updates the elements wait. The commands at the end reuse the same
 * steps to lock, refresh or bring elements into view.
 */
#include "ui/Layout1D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "media/Emitter.h"
#include "ui/Button.h"

namespace Core {

namespace {

// Each element of the upgrades list carries this button.
constexpr const char* kUpgradeButton = "UpgradeBtn";

float Layout1DReadNumber(XmlNode* xml, const char* name, float whenAbsent) {
    if (!XmlHasAttr(xml, name)) return whenAbsent;
    return static_cast<float>(std::strtod(XmlAttr(xml, name).c_str(), nullptr));
}

}  // namespace

CLayout1D::CLayout1D() : CControl() {}

CLayout1D::CLayout1D(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    XmlNode* properties = xml ? xml->first_node("properties") : nullptr;
    if (!properties) return;
    maxSize_ = Layout1DReadNumber(properties, "maxSize", maxSize_);
    space_ = Layout1DReadNumber(properties, "space", space_);
    scrollTime_ = Layout1DReadNumber(properties, "scrollTime", scrollTime_);
    // A missing or unreadable "direction" reads as 0 and gives the vertical axis.
    axis_ = std::atoi(XmlAttr(properties, "direction").c_str()) != 0 ? glm::vec2(1.0f, 0.0f) : glm::vec2(0.0f, 1.0f);
}

CLayout1D::~CLayout1D() = default;

CLayout1D::Element CLayout1D::MakeElement(const std::shared_ptr<CNode>& node) const {
    Element element;
    element.node = node;
    // Null for a node that is not a control: it is laid out and faded, but gets no updates or
    // messages from the list.
    element.control = dynamic_cast<CControl*>(node.get());
    const BoundsRect b = node->GetBounds();
    // A node without vertices has an inverted (empty) rectangle: it takes no room.
    if (b.maxX >= b.minX && b.maxY >= b.minY) element.size = std::trunc(axis_.x * b.Width() + axis_.y * b.Height());
    return element;
}

// Starting again during a scroll only restarts the clock; the elements carry on from where they
// are.
void CLayout1D::StartScroll() {
    scrolling_ = true;
    scrollElapsed_ = 0.0f;
}

void CLayout1D::AddElement(const std::shared_ptr<CNode>& node, bool noFade) {
    if (!node) return;
    Element element = MakeElement(node);
    // This is only where the slide starts; Arrange works out the final place.
    element.position = elements_.empty() ? 0.0f : elements_.back().position + element.size;
    elements_.push_back(element);
    if (!noFade) fadingIn_.push_back(node);
    StartScroll();
    // A zero step applies positions and opacities now instead of at the next update.
    Update(0.0f);
}

void CLayout1D::InsertElementFront(const std::shared_ptr<CNode>& node, bool noFade) {
    if (!node) return;
    Element element = MakeElement(node);
    element.position = elements_.empty() ? 0.0f : elements_.front().position - element.size;
    elements_.insert(elements_.begin(), element);
    if (!noFade) fadingIn_.insert(fadingIn_.begin(), node);
    StartScroll();
    Update(0.0f);
}

void CLayout1D::RemoveElement(const std::shared_ptr<CNode>& node, bool noFade) {
    const auto before = elements_.size();
    std::erase_if(elements_, [&](const Element& e) { return e.node == node; });
    // Dropped here so that a node removed while it fades in is not faded both ways.
    std::erase(fadingIn_, node);
    // The list holds the node until the scroll ends, so it lives long enough to fade.
    if (elements_.size() != before && !noFade) fadingOut_.push_back(node);
    // With 5 elements and the window at 4, removing one moves the window to 3, the new last
    // element.
    if (firstElementId_ >= GetElementCount()) firstElementId_ = GetElementCount() - 1;
    StartScroll();
}

// Calls the base's handler directly, because this class's own MouseMove passes nothing on during a
// scroll.
void CLayout1D::OfferPointerReset() { CControl::MouseMove(glm::ivec2(0, 0)); }

void CLayout1D::SetFirstElementId(int id) {
    OfferPointerReset();
    firstElementId_ = id;
    StartScroll();
}

float CLayout1D::TotalLength() const {
    float total = 0.0f;
    for (const Element& e : elements_) total += e.size + space_;
    // Each element added a gap, so the last one comes off: sizes 100 and 60 with a gap of 10 give
    // 170.
    return total - space_;
}

void CLayout1D::Arrange(const float& t) {
    float a = 0.0f;
    // With sizes 100 and 60 and a gap of 10 the centres aim for 50 and 140. A window starting at
    // element 1 shifts them by 110, to -60 and 30.
    if (firstElementId_ > 0) {
        const size_t k = std::min(static_cast<size_t>(firstElementId_), elements_.size());
        for (size_t i = 0; i < k; ++i) a -= elements_[i].size + space_;
    }
    if (centred_) a -= TotalLength() / 2.0f;
    for (Element& e : elements_) {
        const float target = a + e.size / 2.0f;
        // Blends from the present position, not from where the scroll began, so the move eases:
        // from 0 towards 100, steps with t at 0.25, 0.5 and 1 give 25, 62.5 and 100.
        e.position = (1.0f - t) * e.position + t * target;
        e.node->SetPosition(origin_ + e.position * axis_);
        a += e.size + space_;
    }
    ApplyVisibility();
}

void CLayout1D::ApplyVisibility() {
    for (Element& e : elements_) {
        const float p = e.position, s = e.size, d = s / 2.0f;
        float c = 1.0f;
        // An element fades by how far its centre is inside the edge. Size 100 centred at 25 gets
        // 25 / 50 = 0.5, and at 0 or less it is hidden. A maxSize_ of 0 means there is no far
        // edge.
        if (!centred_) {
            if (p - d < 0.0f && s != 0.0f) c = p / d;
            if (maxSize_ != 0.0f && s != 0.0f && p + d > maxSize_) c = (maxSize_ - p) / d;
        }
        if (!centred_ && c <= 0.0f) {
            e.node->SetVisible(false);
            if (e.control) e.control->SetEnable(false);
            e.node->SetOpacity(0.0f);
            continue;
        }
        // Enables only an element that was fully faded out. Doing so for each one would undo
        // "LockAllExcept" at the next scroll step.
        if (e.node->GetOpacity() <= 0.0f && c > 0.0f) {
            e.node->SetVisible(true);
            if (e.control) e.control->SetEnable(true);
        }
        e.node->SetOpacity(c);
    }
}

void CLayout1D::Update(float dt) {
    CControl::Update(dt);
    if (scrolling_) {
        scrollElapsed_ += dt;
        // A scroll time of 0 or less ends the scroll at once.
        float t = scrollTime_ > 0.0f ? scrollElapsed_ / scrollTime_ : 1.0f;
        // Snapping to exactly 1 makes Arrange land on its targets and lets the comparison of 1 - t
        // with 0 below succeed.
        if (t >= 0.99f) {
            t = 1.0f;
            scrolling_ = false;
        }
        Arrange(t);
        for (const auto& node : fadingOut_) {
            node->SetOpacity(1.0f - t);
            if (hideFaded_ && 1.0f - t == 0.0f) node->SetVisible(false);
        }
        // An element the window hides keeps its opacity 0: faded in at full opacity while
        // hidden, it would never be shown when a later scroll brings it into the window.
        for (const auto& node : fadingIn_)
            if (node->IsVisible()) node->SetOpacity(t);
        if (!scrolling_) {
            fadingOut_.clear();
            fadingIn_.clear();
        }
    }
    // Tested afresh, not as an else, so the step that ends a scroll also updates the elements.
    if (!scrolling_) {
        // By index: an element's update may add or remove elements.
        for (size_t i = 0; i < elements_.size(); ++i) {
            if (CControl* control = elements_[i].control) control->Update(dt);
        }
    }
}

bool CLayout1D::MouseDown(const glm::ivec2& position, int button) {
    if (scrolling_) return false;
    return CControl::MouseDown(position, button);
}

// The move is reported as unhandled whatever the base returns.
bool CLayout1D::MouseMove(const glm::ivec2& position) {
    if (!scrolling_) CControl::MouseMove(position);
    return false;
}

// Sends straight to the elements, since ReceiveMessage forwards nothing once a scroll has started,
// as it has in PointToNewUpgrade.
void CLayout1D::RefreshElements() {
    const Message refresh{"Refresh", ""};
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (CControl* control = elements_[i].control) control->ReceiveMessage(refresh);
    }
}

void CLayout1D::Sort() {
    const int n = GetElementCount();
    const Message refresh{"Refresh", ""};
    bool matched = false;
    for (int k = 0; k < n; ++k) {
        CControl* control = elements_[static_cast<size_t>(k)].control;
        if (!control) continue;
        // An element without the button is passed over; it is still refreshed.
        auto button = control->GetChildAs<CButton>(kUpgradeButton);
        if (!matched && button && button->GetState() == CButton::Normal) {
            matched = true;
            OfferPointerReset();
            // Keeps the last four elements in view near the end: with 10 elements a match at 8
            // starts the window at 6, while a match at 5 starts it at 5.
            firstElementId_ = n - k < 4 ? n - 4 : k;
            StartScroll();
            LogSdl("UpgradeList SetFirstElementId %i (size = %d)", firstElementId_, n);
        }
        control->ReceiveMessage(refresh);
    }
}

// Walks back from the end while the elements still fit whole. Three of size 100 with a gap of 10
// and a maxSize_ of 250 reach 210 with two and 320 with three, so the result is 1. A last element
// larger than the window is still returned.
int CLayout1D::LastWindowStart() const {
    const int n = GetElementCount();
    if (maxSize_ <= 0.0f) return 0;
    int first = n;
    float length = 0.0f;
    while (first > 0) {
        const float grown = length + elements_[static_cast<size_t>(first - 1)].size + (first < n ? space_ : 0.0f);
        if (grown > maxSize_) break;
        length = grown;
        --first;
    }
    return std::min(first, n - 1);
}

bool CLayout1D::WhollyInWindow(int index) const {
    if (index < firstElementId_ || index >= GetElementCount()) return false;
    if (maxSize_ <= 0.0f) return true;
    float end = 0.0f;
    // Each pass adds a gap, so the one after the last element is taken off below: two of size 100
    // with a gap of 10 need 210, not 220.
    for (int i = firstElementId_; i <= index; ++i) end += elements_[static_cast<size_t>(i)].size + space_;
    return end - space_ <= maxSize_;
}

void CLayout1D::PointToNewUpgrade() {
    const int n = GetElementCount();
    OfferPointerReset();
    // The newest card is the last: the window stays where the player left it when the card
    // shows there whole, else it ends on the card, filled from its start.
    const int first = n == 0 || WhollyInWindow(n - 1) ? firstElementId_ : std::max(LastWindowStart(), 0);
    firstElementId_ = first;
    StartScroll();
    LogSdl("UpgradeList SetFirstElementId %i (size = %d) (PointToNewUpgrade)", first, n);
    RefreshElements();
    if (elements_.empty() || !elements_.back().control) return;
    auto button = elements_.back().control->GetChildAs<CButton>(kUpgradeButton);
    if (!button) return;
    auto effect = CEmitter::Create("NewUpdates");
    effect->SetLooped(false);
    button->attach_node(effect);
}

void CLayout1D::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "show") {
        ApplyVisibility();
    } else if (command == "sort") {
        Sort();
    } else if (command == "LockAllExcept") {
        // Text that is not a number reads as 0 and spares the first element. The spared element is
        // left as it is, not enabled.
        const int keep = std::atoi(message.message.c_str());
        for (size_t i = 0; i < elements_.size(); ++i) {
            if (static_cast<int>(i) != keep && elements_[i].control) elements_[i].control->SetEnable(false);
        }
    } else if (command == "UnlockAll") {
        for (Element& e : elements_) {
            if (e.control) e.control->SetEnable(true);
        }
    } else if (command == "PointToNewUpgrade") {
        PointToNewUpgrade();
    }
    // A command handled above may have just started a scroll, in which case the elements do not
    // get this message.
    if (scrolling_) return;
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (CControl* control = elements_[i].control) control->ReceiveMessage(message);
    }
}

}  // namespace Core
