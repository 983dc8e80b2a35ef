#include "ui/ShiftPanel.h"

#include "core/Interpolation.h"
#include "core/LayersController.h"
#include "core/Tween.h"

namespace Core {

CShiftPanel::CShiftPanel(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    m_ClosedPosition = GetPosition();
}

CShiftPanel::~CShiftPanel() = default;

void CShiftPanel::SetShift(float dx, float dy) {
    m_ClosedPosition = GetPosition();
    m_OpenPosition = GetPosition() - glm::vec2(dx, dy);
}

void CShiftPanel::Update(float dt) {
    CControl::Update(dt);
    UpdateActions(dt);
}

bool CShiftPanel::MouseDown(const glm::ivec2& position, int button) {
    const bool taken = CControl::MouseDown(position, button);
    if (!taken) ToggleByPoint(position);
    return taken;
}

bool CShiftPanel::ToggleByPoint(const glm::ivec2& point) {
    if (!m_Enabled || m_Locked) return false;
    if (IsInside(point)) {
        if (!m_Open) Open();
        return true;
    }
    if (m_Open) Close();
    return false;
}

std::shared_ptr<CNode> CShiftPanel::SelfForSlides() {
    // Not owning: the slides run on the panel's own worker, which dies with the panel, and an
    // owning pointer would keep a panel dropped in mid-slide alive for ever.
    return std::shared_ptr<CNode>(std::shared_ptr<CNode>(), this);
}

void CShiftPanel::Open() {
    if (m_Open || m_Moving) return;
    post_message(Message(GetName(), "open"));
    m_Open = true;
    m_Moving = true;
    AddAction(DoMove(SelfForSlides(), m_SlideTime, DoLineVec(GetPosition(), m_OpenPosition), true));
    // The worker dies with the panel, so the steps may hold the plain pointer.
    AddAction(DoExecute([this] { OnOpened(); }));
    AddAction(MakeSetValueAction(&m_Moving, false));
}

void CShiftPanel::StayMoving() {
    m_Moving = true;
    AddAction(MakeSetValueAction(&m_Moving, true));
}

void CShiftPanel::Close() {
    if (!m_Open || m_Moving) return;
    m_Open = false;
    m_Moving = true;
    AddAction(DoMove(SelfForSlides(), m_SlideTime, DoLineVec(GetPosition(), m_ClosedPosition), true));
    AddAction(MakeSetValueAction(&m_Moving, false));
}

void CShiftPanel::ReceiveMessage(const Message& message) {
    CControl::ReceiveMessage(message);
    if (message.command == "LockPanel") {
        Open();
        m_Locked = true;
    } else if (message.command == "UnlockPanel") {
        m_Locked = false;
    } else if (message.command == "open") {
        Open();
    }
}

}  // namespace Core
