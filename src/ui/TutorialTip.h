#pragma once
// Core::CTutorialTip: the tutorial bubble (layer XML type "TutorialTip"): a panel with a text
// ("TutorialLabel"), child controls and a close cross, and an arrow that points at a spot on
// the screen or on the board. Layer scripts drive it: they set its id, text, point, alignment
// and flags, then call Show; the tip chooses the side of the point for the panel, fades in
// with the sound "tutorial_appear", pulses its arrow, follows the board view, posts
// {"TutorialDown", id} when the panel is pressed and fades out on "Hide", posting
// {"OnHideTutorial", id} at the end. While shown its id is in the settings' list of
// tutorials currently showing.
//
// Its fades are actions of its own worker, stepped in its update.

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

class CMinigameComponent;
struct TexturePart;

namespace Core {

struct TextureSlot;
class CText;

enum TutorialTipAlign : int32_t {
    TUA_Auto = 0,
    TUA_Left = 1,
    TUA_Right = 2,
    TUA_Top = 3,
    TUA_Bottom = 4,
    TUA_LeftOrRight = 5,
    TUA_TopOrBottom = 6,
};

// Sides of the point where the panel goes; the arrow turns by (side + 1) x 90 degrees.
enum TutorialTipSide : int32_t { SideRight = 0, SideBelow = 1, SideLeft = 2, SideAbove = 3 };

// Exact, case-sensitive; an unknown name gives TUA_Auto.
TutorialTipAlign ParseTutorialTipAlign(const std::string& name);
// The side chosen for a layout point (1920 by 1080) by automatic placement.
TutorialTipSide ChooseTutorialSide(const glm::vec2& point);
// The side an alignment gives for a point (TUA_Auto and unknown values: ChooseTutorialSide).
TutorialTipSide SideForAlign(TutorialTipAlign align, const glm::vec2& point);
// The panel's centre for a side: pushed past the arrow and slid along the side in proportion
// to where the point lies on the screen (20..80 %), cut to whole numbers.
glm::vec2 TutorialPanelPosition(TutorialTipSide side, const glm::vec2& point, const glm::vec2& arrowSize,
                                const glm::vec2& backSize);

class CTutorialTip : public CControl, public CActionWorker {
public:
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kCrossFadeTime = 0.2f;
    static constexpr float kArrowPulse = 1.5f;  // opacity per second

    CTutorialTip(const std::string& name, XmlNode* xml);
    ~CTutorialTip() override;

    // The panel "tip" with the back image (hit-test type Geometry), the arrow, the panel's
    // "Objects" children and the close cross (parts "optionsCrossBack.png" and
    // "optionsCross.png" of "art/ui/mainmenu_atlas.xml"); panel and arrow start transparent,
    // the panel off screen. Without "states" there is no panel and the tip shows nothing.
    void LoadFromXml(const std::shared_ptr<CTutorialTip>& self, XmlNode* xml);

    // Child controls (the panel among them), the fades, then the arrow's pulse (while the tip
    // is showing and uses its arrow).
    void Update(float dt) override;
    // A press that hits the panel's help button "MoreInfoBtn" goes to it alone and is
    // consumed, taken by the button or not; any other goes to the panel's other child
    // controls; one that none of them takes but the panel does posts {"TutorialDown", id};
    // each is consumed. A disabled or hidden
    // tip (or one without a panel) refuses every press.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Children first; enabled: the cross back lights while the pointer is over the panel, and
    // a move over the panel is consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // "Disable" (panel transparent), "Enable", "Hide"; the base commands are not handled.
    void ReceiveMessage(const Message& message) override;

    void Show();
    void Hide();
    // Only while following the board: the board point through the settings' board view,
    // held 40 pixels inside the screen; the arrow and the panel go there, the panel on the
    // side its alignment gives (on the point itself for a tip without its arrow).
    void UpdateBoardPos();
    // The label turns opaque white and shows the text database's text of the id.
    void SetTextFromXml(const std::string& id);

    void SetId(const std::string& id) { m_Id = id; }
    void SetPosX(float x) { m_Position.x = x; }
    void SetPosY(float y) { m_Position.y = y; }
    // Only for the tip whose id is exactly "Tutorial_4".
    void Change4Y(float y);
    void SetAlign(const std::string& name) { m_Align = ParseTutorialTipAlign(name); }
    void SetIsArrow(bool shown) { m_ArrowShown = shown; }
    void SetDinamicPos(bool follows) { m_FollowsBoard = follows; }
    bool IsShowed() const { return m_State >= 0; }
    void SetShowed() { m_State = 0; }
    void SetDontShowed() { m_State = -1; }
    void InitTutorialsTip() {}

    // ---- inspection ----
    const std::string& GetId() const { return m_Id; }
    int GetState() const { return m_State; }
    TutorialTipAlign GetAlign() const { return m_Align; }
    bool IsArrowShown() const { return m_ArrowShown; }
    bool IsHovered() const { return m_Hovered; }
    const glm::vec2& GetArrowSize() const { return m_ArrowSize; }
    const glm::vec2& GetBackSize() const { return m_BackSize; }
    const std::shared_ptr<CControl>& GetPanel() const { return m_Panel; }
    const std::shared_ptr<CNode>& GetArrow() const { return m_Arrow; }
    const std::shared_ptr<CText>& GetLabel() const { return m_Label; }
    const std::shared_ptr<CMinigameComponent>& GetCrossBack() const { return m_CrossBack; }

private:
    void PlaceAt(const glm::vec2& point);
    void OnHidden();
    void FadeCrossBack(float to);

    TextureSlot* m_BackTexture = nullptr;
    TextureSlot* m_ArrowTexture = nullptr;
    TexturePart* m_BackPart = nullptr;
    TexturePart* m_ArrowPart = nullptr;
    std::shared_ptr<CNode> m_BackImage;
    std::shared_ptr<CNode> m_Arrow;
    std::shared_ptr<CControl> m_Panel;
    std::shared_ptr<CMinigameComponent> m_CrossBack;
    std::shared_ptr<CText> m_Label;
    bool m_Hovered = false;
    float m_FadeTime = kFadeTime;
    glm::vec2 m_ArrowSize{0.0f, 0.0f};
    glm::vec2 m_BackSize{0.0f, 0.0f};
    TutorialTipAlign m_Align = TUA_Auto;
    bool m_ArrowShown = true;
    bool m_ArrowRising = true;
    glm::vec2 m_Position{0.0f, 0.0f};
    std::string m_Id;
    int m_State = -1;
    bool m_FollowsBoard = false;
    glm::vec2 m_BoardPoint{0.0f, 0.0f};
};

}  // namespace Core
