#pragma once
// Core::CShiftPanel: a panel that slides between a closed and an open place. A press inside
// it opens it and posts {panel name, "open"}; a press outside closes it (silently). Scripts
// open it ("open"), lock it open ("LockPanel") and unlock it ("UnlockPanel"). The slides run
// on the panel's own action worker. Subclasses (the village's panels) say what "inside" is
// and set the slide distance; there is no layer XML type for the panel itself.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

namespace Core {

class CShiftPanel : public CControl, public CActionWorker {
public:
    // The closed place is where the element puts the panel.
    CShiftPanel(const std::string& name, XmlNode* xml);
    ~CShiftPanel() override;

    // The closed place becomes the current position, the open place that minus (dx, dy).
    void SetShift(float dx, float dy);

    // The child controls, then the slides.
    void Update(float dt) override;
    // The children first; when none took the press, ToggleByPoint. The result is the
    // children's: a press that only opens or closes the panel is not consumed.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // The base commands, then "LockPanel" (open and lock), "UnlockPanel", "open".
    void ReceiveMessage(const Message& message) override;

    virtual bool IsInside(const glm::ivec2& point) = 0;
    // Disabled or locked: false. Inside: opens a closed panel, true. Outside: closes an open
    // panel, false.
    virtual bool ToggleByPoint(const glm::ivec2& point);
    // Closed and still: posts {name, "open"}, then a smooth slide to the open place, then
    // OnOpened, then the moving flag clears.
    virtual void Open();
    // Runs when an opening slide has ended, before the moving flag clears.
    virtual void OnOpened() {}
    // Open and still: a smooth slide back to the closed place; no message.
    void Close();

    bool IsOpen() const { return m_Open; }
    bool IsMoving() const { return m_Moving; }
    bool IsLocked() const { return m_Locked; }
    float GetSlideTime() const { return m_SlideTime; }
    const glm::vec2& GetOpenPosition() const { return m_OpenPosition; }
    const glm::vec2& GetClosedPosition() const { return m_ClosedPosition; }

protected:
    // From OnOpened: the moving flag is set now and again after the opening sequence has
    // cleared it, so the panel opens and closes nothing any more (a quest panel playing its
    // completion).
    void StayMoving();
    // A non-owning pointer for actions on the panel's own worker.
    std::shared_ptr<CNode> SelfForSlides();

private:
    bool m_Locked = false;
    float m_SlideTime = 0.5f;
    bool m_Moving = false;
    bool m_Open = false;
    glm::vec2 m_OpenPosition{0.0f, 0.0f};
    glm::vec2 m_ClosedPosition{0.0f, 0.0f};
};

}  // namespace Core
