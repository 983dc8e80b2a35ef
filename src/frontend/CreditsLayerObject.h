#pragma once
// CreditsLayerObject (layer XML type "CreditsLayerObject"): the credits screen of the group
// "credits_group". Over an opaque black backdrop, the pictures of "ImagesReal" cross-fade one
// into the next in a loop while one long label ("Label") scrolls upwards by "textheight" over
// "showtime" seconds. At the end of the scroll, or at any mouse release, the screen fades to
// "options_group", or, when the credits were announced with "ToUpgradeScreen", tells
// "village_ui" "AfterOutro" and fades to "village".
//
// Element: attributes "showtime" (12), "imageshowtime" (3), "transitiontime" (1) and
// "textheight" (required); the child "ImagesReal" (its children from the first "Sprite" on,
// each an image control, at least two) and the child "Label" (a text label with its own
// "Objects"; its position is where the scroll starts).
//
// Commands (exact): "RestartCredits" starts or starts over (the layer's script sends it when
// the screen shows); "ToUpgradeScreen" makes the next end go to the village and changes the
// music to "Track_menu".
//
// Rules a careless version gets wrong:
// - the pictures are built at opacity 0.0101, and the first update (enabled or not) sets all
//   but the first to 0, so each is drawn once, barely visible, in the first frame;
// - "RestartCredits" before any update shows them that way once more (the first picture
//   laid out and drawn once); after an update it only sets the first to 1 and the rest to 0;
// - the slide show wraps after the last picture; it stops when the credits end;
// - the end runs once per run (an idle flag): a release after the end, or the scroll ending
//   after a release, starts no second transition; running fades are left to run out;
// - with fewer than two pictures there is no slide show (reported once): the one picture, if
//   any, stays, and the scroll and the end run as usual.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

namespace Core {
class CImageFromXml;
class CText;
}  // namespace Core

class CreditsLayerObject : public Core::CControl {
public:
    static constexpr const char* kBackdropPath = "art/ui/white_hole.png";
    static constexpr float kEndFadeTime = 1.0f;

    CreditsLayerObject(const std::string& name, Core::XmlNode* xml);
    ~CreditsLayerObject() override;

    void InitFromXml(const std::shared_ptr<CreditsLayerObject>& self, Core::XmlNode* xml);

    void Update(float dt) override;
    // Any button, anywhere, while the credits run: they end. Never consumed.
    void MouseUp(const glm::ivec2& position, int button) override;
    void ReceiveMessage(const Message& message) override;

    void RestartCredits();
    void FinishCredits();

    // ---- inspection ----
    const std::vector<std::shared_ptr<Core::CImageFromXml>>& GetImages() const { return m_Images; }
    const std::shared_ptr<Core::CText>& GetLabel() const { return m_Label; }
    const std::shared_ptr<Core::CNode>& GetBackdrop() const { return m_Backdrop; }
    const glm::vec2& GetLabelStart() const { return m_LabelStart; }
    int GetImageIndex() const { return m_ImageIndex; }
    float GetCountdown() const { return m_Countdown; }
    float GetShowTime() const { return m_ShowTime; }
    float GetImageTime() const { return m_ImageTime; }
    float GetTransitionTime() const { return m_TransitionTime; }
    float GetTextHeight() const { return m_TextHeight; }
    bool IsIdle() const { return m_Idle; }
    bool IsToVillage() const { return m_ToVillage; }

private:
    void ShowNextImage();
    bool HasSlideShow() const { return m_Images.size() >= 2; }

    CActionWorker m_ImageWorker;
    std::shared_ptr<CActionWorker> m_TextWorker;
    std::shared_ptr<Core::CNode> m_Backdrop;
    std::vector<std::shared_ptr<Core::CImageFromXml>> m_Images;
    std::array<std::shared_ptr<Core::CImageFromXml>, 2> m_Shown;
    int m_FrontSlot = 0;
    int m_BackSlot = 1;
    int m_ImageIndex = -1;
    float m_ShowTime = 12.0f;
    float m_ImageTime = 3.0f;
    float m_TransitionTime = 1.0f;
    float m_Countdown = -1.0f;
    std::shared_ptr<Core::CText> m_Label;
    glm::vec2 m_LabelStart{0.0f, 0.0f};
    float m_TextHeight = 0.0f;
    int m_FramesSeen = 0;
    bool m_ToVillage = false;
    bool m_Idle = true;
};
