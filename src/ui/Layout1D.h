#pragma once
// Core::CLayout1D: a row or a column of element nodes with a fixed space between them. It
// shows a window of them starting at a chosen first element and scrolls smoothly when that
// element changes: each frame of a scroll every element moves a fraction t of its remaining
// way (t growing with the scroll's time, so the motion starts slowly and ends exactly on
// the targets), elements that stick out of the window fade, and those wholly outside it are
// hidden and disabled. It is the list of the match inventory and of the upgrades panel,
// which add their elements in code; "sort" and "PointToNewUpgrade" serve the upgrades list,
// whose elements carry a button "UpgradeBtn" and answer "Refresh".
//
// Layer XML type "List1D"; its "Objects" children are ordinary children, never elements:
//
//   <List1D name="upgrades">
//     <properties maxSize="440" space="10" scrollTime="0.4" direction="1"/>
//   </List1D>
//
// "direction" non-zero lays out a row; zero or absent (with "properties") a column; without
// "properties" the list is a row. Scripts see it as "Layout1D".
//
// While a scroll runs the children get no presses or moves and the elements get no
// commands. In a frame without a scroll the elements are updated once more after the
// children (an element that is also a child is thus updated twice).

#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace Core {

class CLayout1D : public CControl {
public:
    struct Element {
        std::shared_ptr<CNode> node;
        CControl* control = nullptr;  // the node as a control, when it is one
        float position = 0.0f;        // centre along the axis, from the origin; animated
        float size = 0.0f;            // extent along the axis, a whole number
    };

    CLayout1D();
    // The common control attributes, then "properties".
    CLayout1D(const std::string& name, XmlNode* xml);
    ~CLayout1D() override;

    // Appends the node as the last element (one size after the last, or at 0) and, unless
    // noFade, to the nodes fading in; starts a scroll and updates with 0 at once. The size
    // is the node's world extent along the axis, truncated (0 for a node without vertices).
    // The caller attaches the node.
    void AddElement(const std::shared_ptr<CNode>& node, bool noFade);
    // Inserts the node as the first element, one size before the old first (or at 0) and,
    // unless noFade, at the front of the nodes fading in; keeps the first element id; starts
    // a scroll and updates with 0 at once.
    void InsertElementFront(const std::shared_ptr<CNode>& node, bool noFade);
    // Drops every record of the node (fading in included) and, unless noFade, fades it out;
    // a first element id not below the new count becomes count - 1; starts a scroll. The
    // caller detaches the node.
    void RemoveElement(const std::shared_ptr<CNode>& node, bool noFade);

    int GetElementCount() const { return static_cast<int>(elements_.size()); }
    int GetFirstElementId() const { return firstElementId_; }
    // Offers a pointer move to (0, 0) to the children (their hover states clear), sets the
    // first element id and starts a scroll.
    void SetFirstElementId(int id);
    // Sum of size + space over the elements, less one space.
    float TotalLength() const;

    // Moves every element the fraction t of its way to its target, places the nodes and
    // applies the visibility.
    void Arrange(const float& t);
    // Opacity by how far each element sticks out of the window (not when centred); wholly
    // outside: hidden, disabled, opacity 0; coming back from opacity 0: shown and enabled.
    void ApplyVisibility();

    // The children's update; then a running scroll advances (it ends at 99 % of its time,
    // at once for a scroll time of 0 or less) and drives the fades (an element the window
    // hides stays at opacity 0, so a later scroll shows it); without a scroll the elements
    // are updated.
    void Update(float dt) override;
    // False while scrolling, else the base walk.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // The base walk unless scrolling; false in every case.
    bool MouseMove(const glm::ivec2& position) override;
    // "show", "sort", "LockAllExcept" (text: an index), "UnlockAll", "PointToNewUpgrade";
    // then, without a scroll, the message goes to every element. The base commands are not
    // handled.
    void ReceiveMessage(const Message& message) override;

    // ---- settings for lists built in code ----
    void SetAxis(const glm::vec2& axis) { axis_ = axis; }
    void SetOrigin(const glm::vec2& origin) { origin_ = origin; }
    void SetMaxSize(float maxSize) { maxSize_ = maxSize; }
    void SetSpace(float space) { space_ = space; }
    void SetScrollTime(float seconds) { scrollTime_ = seconds; }
    void SetCentred(bool centred) { centred_ = centred; }
    void SetHideFaded(bool hide) { hideFaded_ = hide; }

    // ---- inspection ----
    const glm::vec2& GetAxis() const { return axis_; }
    float GetMaxSize() const { return maxSize_; }
    float GetSpace() const { return space_; }
    float GetScrollTime() const { return scrollTime_; }
    bool IsScrolling() const { return scrolling_; }
    const std::vector<Element>& GetElements() const { return elements_; }
    const std::vector<std::shared_ptr<CNode>>& GetFadingIn() const { return fadingIn_; }
    const std::vector<std::shared_ptr<CNode>>& GetFadingOut() const { return fadingOut_; }

private:
    Element MakeElement(const std::shared_ptr<CNode>& node) const;
    void StartScroll();
    // The base pointer walk with (0, 0): clears the children's hover states.
    void OfferPointerReset();
    // "Refresh" to every element.
    void RefreshElements();
    void Sort();
    // Leaves the window where it is when the last element shows there whole; else scrolls so
    // that the window ends on it, as full as it can be. Sparkles on the last element's button.
    void PointToNewUpgrade();
    // The first id of the window that ends on the last element and holds as many whole
    // elements as fit (0 without a window size).
    int LastWindowStart() const;
    // The element shows whole in the window from the first element id.
    bool WhollyInWindow(int index) const;

    glm::vec2 axis_{1.0f, 0.0f};
    glm::vec2 origin_{0.0f, 0.0f};
    float maxSize_ = 0.0f;
    bool hideFaded_ = false;
    std::vector<Element> elements_;
    std::vector<std::shared_ptr<CNode>> fadingIn_;
    std::vector<std::shared_ptr<CNode>> fadingOut_;
    bool centred_ = false;
    float scrollElapsed_ = 0.0f;
    float scrollTime_ = 1000.0f;
    float space_ = 0.0f;
    bool scrolling_ = false;
    int firstElementId_ = 0;
};

}  // namespace Core
