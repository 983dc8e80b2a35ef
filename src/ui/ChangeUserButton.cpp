/*
 * Runs three menu buttons on one state machine. CChangeUserButton holds the mouse handling, the
 * click message and the worker for the fades; the other two build their own pictures and define
 * through FadedElement, TargetOpacity and StartFade what is faded, how far and how. A move must
 * set Over before a press is taken, and a release in Pressed posts the click; these steps go
 * through ChangeState, which replaces the running fade. InitFromXml has to come first, as it finds
 * or creates the nodes the rest works on.
 */
#include "ui/ChangeUserButton.h"

#include <cstdlib>

#include <rapidxml.hpp>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Setting.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/LayersController.h"
#include "core/MinigameComponent.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace Core {

namespace {

// The fallback covers only a missing attribute; text that is no number gives 0, as atof does.
float AttrFloat(XmlNode* xml, const char* name, float fallback) {
    return XmlHasAttr(xml, name) ? static_cast<float>(std::atof(XmlAttr(xml, name).c_str())) : fallback;
}

}  // namespace

// ---------------------------------------------------------------- the change-player button

CChangeUserButton::CChangeUserButton(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CChangeUserButton::~CChangeUserButton() = default;

void CChangeUserButton::InitFromXml(const std::shared_ptr<CChangeUserButton>& self, XmlNode* xml) {
    SetGeometry(nullptr);
    LoadControlObjects(self, xml);
    m_Speed = AttrFloat(xml, "speed", m_Speed);
    const float width = AttrFloat(xml, "ht_w", 600.0f);
    const float height = AttrFloat(xml, "ht_h", 60.0f);
    m_Caption = GetChildAs<CText>("NotYouText");
    m_OverLabel = GetChildAs<CText>("NotYouTextOver");
    if (m_OverLabel) m_OverLabel->SetOpacity(0.0f);

    // The hit area: a mask hit counts at any opacity, so the picture itself stays unseen.
    m_BackImage = std::make_shared<CMinigameComponent>();
    m_BackImage->SetAtlasImage(kMainMenuAtlasPath, Parts::MainMenu::kChangeUserBack, HTT::GeometryMask);
    if (Geometry* g = m_BackImage->GetGeometry()) g->set_htt(HTT::GeometryMask);
    m_BackImage->SetOpacity(0.0f);
    // The default area of 600 by 60 gives a scale of 9.375 by 0.9375. The result measures ht_w by
    // ht_h only for a picture 64 units on each side, so another picture size needs another
    // divisor.
    m_BackImage->SetScale({width / 64.0f, height / 64.0f});
    attach_node(m_BackImage);
}

// CControl::Update is not called, so a further child that needs stepping must be added to this
// list. Labels this button lacks are null and skipped. While m_Enabled is false nothing is
// stepped, and a running fade stands still.
void CChangeUserButton::Update(float dt) {
    if (!m_Enabled) return;
    for (const auto& label : {m_Caption, m_OverLabel, m_Symbol})
        if (label) label->Update(dt);
    m_Worker.UpdateActions(dt);
}

bool CChangeUserButton::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled || m_State != Over || !HitTest(position.x, position.y)) return false;
    SetPressed();
    return true;
}

// A press dragged off the button falls to Normal, and coming back gives Over, so its release does
// not click. The result is false even when the state changes.
bool CChangeUserButton::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled || m_State == Disabled) return false;
    const bool inside = HitTest(position.x, position.y);
    if (m_State == Normal && inside)
        SetOver();
    else if ((m_State == Over || m_State == Pressed) && !inside)
        SetNormal();
    return false;
}

void CChangeUserButton::EndHover() {
    if (m_State == Over) SetNormal();
    CControl::EndHover();
}

void CChangeUserButton::MouseUp(const glm::ivec2&, int) {
    if (!m_Enabled || m_State != Pressed) return;
    // Over fits here because MouseMove would have ended Pressed had the pointer left the button.
    SetOver();
    Click();
}

// At most one branch acts, and the message is not handed on to CControl::ReceiveMessage.
void CChangeUserButton::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "Disable")
        Disable();
    else if (command == "Enable")
        Enable();
    else if (command == "Hide")
        SetVisible(false);
    else if (command == "Show")
        SetVisible(true);
    else if (command == "SetCustomMessage")
        m_CustomMessage = message.message;
    else if (command == "UpdatePlayerName")
        UpdatePlayerName();
}

// Drops the old fade before starting the new one from the opacity reached so far. Without the
// clearing, a pointer crossing quickly would leave one fade pulling the element towards 1 and
// another towards 0.
void CChangeUserButton::ChangeState(int state) {
    m_State = state;
    m_Worker.ClearActions();
    StartFade(TargetOpacity(state));
}

void CChangeUserButton::SetNormal() { ChangeState(Normal); }
void CChangeUserButton::SetOver() { ChangeState(Over); }
void CChangeUserButton::SetPressed() { ChangeState(Pressed); }

void CChangeUserButton::Disable() {
    m_Worker.ClearActions();
    if (m_BackImage) m_BackImage->SetOpacity(0.5f);
    m_State = Disabled;
}

void CChangeUserButton::Enable() {
    m_Worker.ClearActions();
    if (m_BackImage) m_BackImage->SetOpacity(1.0f);
    m_State = Normal;
}

std::shared_ptr<CNode> CChangeUserButton::FadedElement() const { return m_OverLabel; }

// A press dims the label from 1 to 0.5, and the release, which returns to Over, brightens it
// again. Normal and Disabled both give 0.
float CChangeUserButton::TargetOpacity(int state) const {
    return state == Over ? 1.0f : state == Pressed ? 0.5f : 0.0f;
}

void CChangeUserButton::StartFade(float to) {
    const std::shared_ptr<CNode> element = FadedElement();
    if (!element) return;
    m_Worker.AddParallelAction(DoOpacity(element, m_Speed, DoLine(element->GetOpacity(), to), false));
}

void CChangeUserButton::Click() { post_message(Message(GetName(), m_CustomMessage)); }

// Both labels take the same sentence, so the words stay the same when the over label fades in. An
// empty name blanks them instead of showing the sentence with a gap. The step at the end reaches
// the labels even while the button is disabled, when Update would skip them.
void CChangeUserButton::UpdatePlayerName() {
    const std::wstring& name = g_Setting().User().Name;
    const std::wstring sentence = name.empty() ? std::wstring() : FormatWString(GetText(L"ProfileBoard", L"UI"), name);
    for (const auto& label : {m_Caption, m_OverLabel}) {
        if (!label) continue;
        label->SetText(sentence);
        label->Update(0.1f);
    }
}

// ---------------------------------------------------------------- the help button

CHelpButton::CHelpButton(const std::string& name, XmlNode* xml) : CChangeUserButton(name, xml) {}

CHelpButton::~CHelpButton() = default;

// Both parameters go unused: layout and text id are fixed here, and m_Speed keeps its initial
// value.
void CHelpButton::InitFromXml(const std::shared_ptr<CHelpButton>&, XmlNode*) {
    SetGeometry(nullptr);
    m_BackImage = std::make_shared<CMinigameComponent>();
    m_BackImage->SetAtlasImageWithPivot(kMainMenuAtlasPath, Parts::MainMenu::kHelpButtonNormal, {15.0f, 15.0f},
                                        HTT::Texture);
    m_BackImage->SetPosition({-40.0f, 0.0f});
    m_BackImage->SetOpacity(1.0f);
    attach_node(m_BackImage);

    m_OverImage = std::make_shared<CMinigameComponent>();
    m_OverImage->SetAtlasImageWithPivot(kMainMenuAtlasPath, Parts::MainMenu::kHelpButtonOver, {47.0f, 15.0f},
                                        HTT::Texture);
    m_OverImage->SetPosition({10.0f, 0.0f});
    attach_node(m_OverImage);

    // The caption rides on the bubble, so it fades with it.
    m_Caption = std::make_shared<CText>();
    m_Caption->SetText(GetTextById(L"UI.MoreInfo"));
    m_Caption->SetFont(get_font(kRomanFont40));
    m_Caption->SetWidth(170);
    m_Caption->SetHeight(34);
    m_Caption->SetPosition({80.0f, 15.0f});
    m_Caption->SetScale({0.9f, 0.9f});
    // The caption hangs on the bubble and not on the button, but the inherited Update still steps
    // it through m_Caption.
    m_OverImage->attach_node(m_Caption);
    m_OverImage->SetOpacity(0.0f);

    m_Symbol = std::make_shared<CText>();
    m_Symbol->SetText(L"?");
    m_Symbol->SetFont(get_font(kRomanFont40));
    m_Symbol->SetPosition({-40.0f, 1.0f});
    m_Symbol->SetScale({0.75f, 0.75f});
    attach_node(m_Symbol);
}

// Hides the bubble at once, after dropping the fade that would set its opacity again. The back
// picture and the "?" are left alone, so the disabled button looks as it does in Normal.
void CHelpButton::Disable() {
    m_Worker.ClearActions();
    if (m_OverImage) m_OverImage->SetOpacity(0.0f);
    m_State = Disabled;
}

// Normal lets MouseMove answer again, so a pointer already resting on the button brings the bubble
// up at its next move.
void CHelpButton::Enable() {
    m_Worker.ClearActions();
    if (m_OverImage) m_OverImage->SetOpacity(0.0f);
    m_State = Normal;
}

std::shared_ptr<CNode> CHelpButton::FadedElement() const { return m_OverImage; }

float CHelpButton::TargetOpacity(int state) const { return state == Over ? 1.0f : state == Pressed ? 0.7f : 0.0f; }

void CHelpButton::StartFade(float to) {
    if (m_OverImage) m_Worker.AddParallelAction(MakeOpacityAction(m_OverImage, m_Speed, m_OverImage->GetOpacity(), to));
}

// ---------------------------------------------------------------- the add-player entry

CAddUserButton::CAddUserButton(const std::string& name, XmlNode* xml) : CChangeUserButton(name, xml) {}

CAddUserButton::~CAddUserButton() = default;

void CAddUserButton::InitFromXml(const std::shared_ptr<CAddUserButton>&, XmlNode*) {
    SetGeometry(nullptr);
    m_BackImage = std::make_shared<CMinigameComponent>();
    m_BackImage->SetImageWithPivot("art/ui/white_hole.png", {32.0f, 32.0f});
    if (Geometry* g = m_BackImage->GetGeometry()) g->set_htt(HTT::GeometryMask);
    m_BackImage->SetScale({4.5f, 0.5f});
    m_BackImage->SetOpacity(0.0f);
    attach_node(m_BackImage);

    m_OverImage = std::make_shared<CMinigameComponent>();
    m_OverImage->SetAtlasImage(kMainMenuAtlasPath, Parts::MainMenu::kListBoxItemGlow, HTT::Geometry);
    m_OverImage->SetOpacity(0.0f);
    attach_node(m_OverImage);

    m_Caption = std::make_shared<CText>();
    m_Caption->SetText(GetTextById(L"UI.AddNewPlayer"));
    m_Caption->SetFont(get_font(kRomanFont40));
    if (Geometry* g = m_Caption->GetGeometry()) g->SetColor(MakeColor(247, 210, 10, 255));
    attach_node(m_Caption);
}

// Only the glow is taken away; the caption looks the same as in Normal.
void CAddUserButton::Disable() {
    m_Worker.ClearActions();
    if (m_OverImage) m_OverImage->SetOpacity(0.0f);
    m_State = Disabled;
}

void CAddUserButton::Enable() {
    m_Worker.ClearActions();
    if (m_OverImage) m_OverImage->SetOpacity(0.0f);
    m_State = Normal;
}

std::shared_ptr<CNode> CAddUserButton::FadedElement() const { return m_OverImage; }

// A press brightens the glow from 0.5 to 0.7, where the help button's bubble dims from 1 to 0.7.
float CAddUserButton::TargetOpacity(int state) const { return state == Over ? 0.5f : state == Pressed ? 0.7f : 0.0f; }

// Before InitFromXml there is no glow image, and a state change then sets m_State without a fade.
void CAddUserButton::StartFade(float to) {
    if (m_OverImage) m_Worker.AddParallelAction(MakeOpacityAction(m_OverImage, m_Speed, m_OverImage->GetOpacity(), to));
}

}  // namespace Core
