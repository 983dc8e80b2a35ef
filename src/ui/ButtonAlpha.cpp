/*
 * Handles the pointer as a state machine and lets opacity fades follow it. InitFromXml must run
 * before the button is used, since it finds the parts the fades work on. MouseMove leads from
 * Normal to Over, MouseDown from Over to Down, and MouseUp from Down back to Over with a click;
 * each change clears the action worker and starts new fades, which Update steps. The same worker
 * carries the SetTimeOut wait, so whatever clears the fades clears that wait too.
 */
#include "ui/ButtonAlpha.h"

#include <cstdlib>

#include <rapidxml.hpp>

#include "core/Interpolation.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Tween.h"
#include "media/Emitter.h"
#include "media/GameSound.h"

namespace Core {

CButtonAlpha::CButtonAlpha(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    if (!xml) return;
    if (XmlNode* sound = xml->first_node("sound"); sound && XmlHasAttr(sound, "id")) m_SoundId = XmlAttr(sound, "id");
}

CButtonAlpha::~CButtonAlpha() = default;

// Separate from the constructor because LoadControlObjects takes a shared pointer to the button,
// which does not exist yet during construction. The children must be loaded before the GetChild
// calls below.
void CButtonAlpha::InitFromXml(const std::shared_ptr<CButtonAlpha>& self, XmlNode* xml) {
    LoadControlObjects(self, xml);
    // Drawn and hit only through the children.
    SetGeometry(nullptr);
    if (xml && XmlHasAttr(xml, "speed"))
        m_Speed = static_cast<float>(std::strtod(XmlAttr(xml, "speed").c_str(), nullptr));

    m_Normal = GetChild("normal");
    m_Down = GetChild("down");
    m_Over = GetChild("over");
    std::string missing;
    // Gathers the absent parts into one log line: without the last two it ends in "down, over".
    for (const auto& [part, partName] : {std::pair{m_Normal, "normal"}, {m_Down, "down"}, {m_Over, "over"}}) {
        if (!part) missing += std::string(missing.empty() ? "" : ", ") + partName;
    }
    if (!missing.empty()) LogPrint("ButtonAlpha %s has no part %s\n", GetName().c_str(), missing.c_str());
    m_OverEmitter = GetChildAs<CEmitter>("OverEmitter");
    m_NormalEmitter = GetChildAs<CEmitter>("NormalEmitter");

    if (m_Down) m_Down->SetOpacity(0.0f);
    if (m_Over) m_Over->SetOpacity(0.0f);
    if (XmlNode* message = xml ? xml->first_node("message") : nullptr; message && XmlHasAttr(message, "command"))
        m_CustomMessage = XmlAttr(message, "command");
}

// Starts from the part's present opacity, so a fade broken off half-way does not jump. The length
// is m_Speed whatever the distance: a part stopped at 0.4 still takes the full default 0.3 to
// reach 0.
void CButtonAlpha::FadePart(const std::shared_ptr<CNode>& part, float target) {
    if (!part) return;
    AddParallelAction(DoOpacity(part, m_Speed, DoLine(part->GetOpacity(), target), false));
}

// The old fades are cleared first; left running, they would drive the same parts towards the
// previous state's opacities. m_Normal is not faded and stays underneath while the other two come
// and go.
void CButtonAlpha::ShowNormal() {
    m_State = Normal;
    ClearActions();
    if (m_OverEmitter) m_OverEmitter->SetStopped(true);
    if (m_NormalEmitter) m_NormalEmitter->SetStopped(false);
    FadePart(m_Over, 0.0f);
    FadePart(m_Down, 0.0f);
}

void CButtonAlpha::ShowOver() {
    m_State = Over;
    ClearActions();
    if (m_OverEmitter) m_OverEmitter->SetStopped(false);
    if (m_NormalEmitter) m_NormalEmitter->SetStopped(true);
    FadePart(m_Over, 1.0f);
    FadePart(m_Down, 0.0f);
}

// The emitters are left alone: MouseDown calls this only in Over, so the over effect runs on until
// ShowNormal stops it.
void CButtonAlpha::Press() {
    if (!m_SoundId.empty()) g_GameSound().PlaySound(m_SoundId, false);
    m_State = Down;
    ClearActions();
    FadePart(m_Over, 0.0f);
    FadePart(m_Down, 1.0f);
}

// Clears the fades before setting the opacities, or the next update would overwrite them.
// m_Enabled is not touched here; the state alone stops the mouse, as MouseDown wants Over and
// MouseMove has no way out of Disabled.
void CButtonAlpha::Disable() {
    ClearActions();
    m_State = Disabled;
    if (m_Normal) m_Normal->SetOpacity(0.5f);
    if (m_Over) m_Over->SetOpacity(0.0f);
    if (m_Down) m_Down->SetOpacity(0.0f);
}

void CButtonAlpha::SendClick() { post_message(Message(GetName(), m_CustomMessage)); }

void CButtonAlpha::CancelPress() {
    if (m_State == Down) ShowNormal();
}

void CButtonAlpha::Update(float dt) {
    CControl::Update(dt);
    // Stepped even while m_Enabled is false, because the SetTimeOut wait runs on a disabled button
    // and could not end otherwise.
    UpdateActions(dt);
    if (m_State == Down && !AreAncestorControlsEnabled(*this)) CancelPress();
}

void CButtonAlpha::Render() {
    if (m_State == Down && !AreAncestorControlsEnabled(*this)) CancelPress();
    CControl::Render();
}

bool CButtonAlpha::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled || m_State != Over || !IsVisible() || !HitTest(position.x, position.y)) return false;
    Press();
    return true;
}

bool CButtonAlpha::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    CControl::MouseMove(position);
    const bool hit = HitTest(position.x, position.y);
    if (m_State == Normal && hit) {
        ShowOver();
        return true;
    }
    // After a press is dragged off, coming back gives Over and not Down, so its release does not
    // click.
    if ((m_State == Over || m_State == Down) && !hit) ShowNormal();
    return false;
}

void CButtonAlpha::EndHover() {
    if (m_State == Over) ShowNormal();
    CControl::EndHover();
}

void CButtonAlpha::MouseUp(const glm::ivec2&, int) {
    if (!m_Enabled) {
        CancelPress();
        return;
    }
    if (m_State != Down) return;
    ShowOver();
    SendClick();
}

void CButtonAlpha::SetEnable(bool enable) {
    if (!enable) CancelPress();
    CControl::SetEnable(enable);
}

void CButtonAlpha::ReceiveMessage(const Message& message) {
    CControl::ReceiveMessage(message);
    const std::string& command = message.command;
    if (command == "Disable") {
        Disable();
    } else if (command == "Enable") {
        ClearActions();
        m_State = Normal;
        if (m_Normal) m_Normal->SetOpacity(1.0f);
        if (m_Down) m_Down->SetOpacity(0.0f);
    } else if (command == "Hide") {
        SetVisible(false);
    } else if (command == "Show") {
        SetVisible(true);
    } else if (command == "layer_disabled") {
        // The layer was disabled: the release of a press under way can no longer arrive.
        CancelPress();
    }
    if (command == "SetCustomMessage") m_CustomMessage = message.message;
    if (command == "SetTimeOut") {
        const float seconds = static_cast<float>(std::strtod(message.message.c_str(), nullptr));
        // Must come before the wait is added: disabling may cancel a press, and ShowNormal would
        // then clear the worker and the wait with it. A message of "2.5" waits 2.5 seconds; text
        // that is no number reads as 0.
        SetEnable(false);
        // The worker dies with the button, so the follow-up may hold the plain pointer.
        AddParallelAction(MakeWaitAction(seconds))->AddNext(DoExecute([this] { SetEnable(true); }));
    }
}

}  // namespace Core
