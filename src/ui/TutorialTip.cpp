/*
 * Shows a tutorial bubble with an arrow pointing at a place on the screen or on a movable board,
 * and reports presses on it. Loading builds the panel and the arrow as separate children and
 * measures both; placing then picks a side of the point and works out the panel's position from
 * those sizes. Show and Hide queue fades that run only as Update is called, and their end moves
 * m_State on: 0 while appearing, 1 when shown, -1 once hidden. That state decides whether presses
 * are taken and whether the arrow pulses.
 */
#include "ui/TutorialTip.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <rapidxml.hpp>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/LayersController.h"
#include "core/MinigameComponent.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "ui/ChangeUserButton.h"
#include "ui/CheckBox.h"
#include "ui/Text.h"

namespace Core {

namespace {

// Where a hidden panel waits, off screen.
const glm::vec2 kHiddenPanelPosition{-300.0f, -300.0f};
// A board point is held this far inside the screen.
constexpr float kScreenMargin = 40.0f;

glm::vec2 AbsoluteSize(const BoundsRect& bounds) {
    // Inverted bounds mean that nothing was built; a zero size keeps the placement sums usable.
    if (bounds.maxX < bounds.minX || bounds.maxY < bounds.minY) return {0.0f, 0.0f};
    return {std::fabs(bounds.maxX - bounds.minX), std::fabs(bounds.maxY - bounds.minY)};
}

}  // namespace

TutorialTipAlign ParseTutorialTipAlign(const std::string& name) {
    // The index of a match becomes the enum value, so the names must stand in the enum's order. An
    // unknown name falls back to the automatic side.
    static const char* const kNames[] = {"TUA_Auto",   "TUA_Left",        "TUA_Right",      "TUA_Top",
                                         "TUA_Bottom", "TUA_LeftOrRight", "TUA_TopOrBottom"};
    for (int i = 0; i < 7; ++i) {
        if (name == kNames[i]) return static_cast<TutorialTipAlign>(i);
    }
    return TUA_Auto;
}

// The tests run in order and the first match wins, so height goes before width. On the 1920 x 1080
// layout a y over 340 puts the panel above and a y under 200 below. Between those, an x over 610
// puts it to the left and an x under 350 to the right: (1000, 250) gives left, (300, 250) right.
TutorialTipSide ChooseTutorialSide(const glm::vec2& point) {
    const float x = point.x;
    const float y = point.y;
    if (y > kLayoutHeight / 2.0f - 200.0f) return SideAbove;
    if (y < 200.0f) return SideBelow;
    if (x > kLayoutWidth / 2.0f - 350.0f) return SideLeft;
    if (x < 350.0f) return SideRight;
    const int sx = x > kLayoutWidth / 2.0f ? -1 : 1;
    const int sy = y > kLayoutHeight / 2.0f ? -1 : 1;
    if (sx == 1) return sy == 1 ? SideRight : SideAbove;
    return sy == 1 ? SideBelow : SideLeft;
}

TutorialTipSide SideForAlign(TutorialTipAlign align, const glm::vec2& point) {
    switch (align) {
        case TUA_Left:
            return SideLeft;
        case TUA_Right:
            return SideRight;
        case TUA_Top:
            return SideAbove;
        case TUA_Bottom:
            return SideBelow;
        case TUA_LeftOrRight:
            // The sign alone decides, and 0 counts with the positive side: x = 0 gives left, x =
            // -1 gives right.
            return point.x < 0.0f ? SideRight : SideLeft;
        case TUA_TopOrBottom:
            return point.y < 0.0f ? SideBelow : SideAbove;
        default:
            return ChooseTutorialSide(point);
    }
}

// Returns the place of the panel's centre, since its back image is built centred. Along the chosen
// side it leaves half the arrow, half the panel and 17 units of gap; across it, the panel slides
// so that the arrow meets it at a matching fraction of its length.
glm::vec2 TutorialPanelPosition(TutorialTipSide side, const glm::vec2& point, const glm::vec2& arrowSize,
                                const glm::vec2& backSize) {
    const float x = point.x;
    const float y = point.y;
    const float aw = arrowSize.x, ah = arrowSize.y;
    const float bw = backSize.x, bh = backSize.y;
    glm::vec2 panel = point;
    if (side == SideRight || side == SideLeft) {
        // Point x 100, an arrow 60 wide and a back 400 wide give 100 + 30 + 10 + 200 + 7 = 347 for
        // the right side.
        panel.x =
            side == SideRight ? x + aw / 2.0f + 10.0f + bw / 2.0f + 7.0f : x - (aw / 2.0f + 10.0f) - bw / 2.0f - 7.0f;
        // The point's height on the screen in percent, held to 20..80 so that the arrow stays off
        // the panel's corners. At y = 1000 of 1080 it is 92.6, held to 80; a back 200 high is then
        // centred at 1000 - 160 + 100 = 940.
        const float t = std::clamp(y * 100.0f / kLayoutHeight, 20.0f, 80.0f);
        panel.y = y - bh * t / 100.0f + bh / 2.0f;
    } else {
        panel.y =
            side == SideBelow ? y + ah / 2.0f + 10.0f + bh / 2.0f + 7.0f : y - (ah / 2.0f + 10.0f) - bh / 2.0f - 7.0f;
        // The same across the width: x = 192 of 1920 is 10 percent, raised to 20, so a back 400
        // wide is centred at 192 - 80 + 200 = 312.
        const float t = std::clamp(x * 100.0f / kLayoutWidth, 20.0f, 80.0f);
        panel.x = x - bw * t / 100.0f + bw / 2.0f;
    }
    return {std::trunc(panel.x), std::trunc(panel.y)};
}

CTutorialTip::CTutorialTip(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CTutorialTip::~CTutorialTip() = default;

void CTutorialTip::LoadFromXml(const std::shared_ptr<CTutorialTip>& self, XmlNode* xml) {
    SetGeometry(nullptr);
    XmlNode* states = xml ? xml->first_node("states") : nullptr;
    if (!states) return;  // no panel: the tip loads and shows nothing
    if (XmlHasAttr(states, "align")) m_Align = ParseTutorialTipAlign(XmlAttr(states, "align"));
    m_Panel = std::make_shared<CControl>("tip");
    m_Panel->SetGeometry(nullptr);
    XmlNode* atlasNode = xml->first_node("atlas");
    const std::string atlasPath = atlasNode ? XmlAttr(atlasNode, "name") : std::string();

    // Both images come from the one atlas when it is named, else from the texture list.
    auto readImage = [&](const char* attribute, TextureSlot*& texture, TexturePart*& part) {
        // True says only that the attribute exists. The image itself may still be missing, so the
        // callers check the texture or part before they attach a node.
        if (!XmlHasAttr(states, attribute)) return false;
        const std::string value = XmlAttr(states, attribute);
        if (atlasPath.empty()) {
            texture = GetSurface(value).texture;
        } else if (Atlas* atlas = get_atlas(atlasPath)) {
            part = atlas->get_part(value);
        }
        return true;
    };

    m_BackImage = CreateNode();
    if (readImage("back", m_BackTexture, m_BackPart) && BuildCentredImage(*m_BackImage, m_BackTexture, m_BackPart)) {
        // The back image takes the hits for the panel. The arrow, the cross and its highlight are
        // set to None, so a press on the cross counts as one on the back behind it.
        m_BackImage->GetGeometry()->set_htt(HTT::Geometry);
        m_Panel->attach_node(m_BackImage);
    }

    // Created even when no image is found: the panel and the arrow are either both set or both
    // null, which lets other methods use the arrow after testing m_Panel alone.
    m_Arrow = CreateNode();
    if (readImage("arrow", m_ArrowTexture, m_ArrowPart)) {
        bool built = false;
        if (m_ArrowTexture && m_ArrowTexture->texture) {
            built = BuildCentredImage(*m_Arrow, m_ArrowTexture, nullptr);
        } else if (m_ArrowPart) {
            BuildQuadFromTexturePart(m_Arrow->GetGeometry(), *m_ArrowPart);
            const int w = m_ArrowPart->rotated ? m_ArrowPart->h : m_ArrowPart->w;
            const int h = m_ArrowPart->rotated ? m_ArrowPart->w : m_ArrowPart->h;
            // With the pivot in the middle of the bottom edge, the arrow turns about the point it
            // is placed on. The halving is a whole-number division, so 45 gives 22.
            m_Arrow->SetPivot({static_cast<float>(w / 2), static_cast<float>(h)});
            built = true;
        }
        if (built) {
            m_Arrow->GetGeometry()->set_htt(HTT::None);
            // The arrow hangs on the tip and not on the panel, so that it can have its own
            // position, rotation and opacity.
            attach_node(m_Arrow);
        }
    }
    attach_node(m_Panel);

    LoadControlObjects(m_Panel, xml);
    m_Label = m_Panel->GetChildAs<CText>("TutorialLabel");

    m_Panel->SetOpacity(0.0f);
    m_Arrow->SetOpacity(0.0f);
    // Measured once, before the first rotation: a quarter turn would swap the width and height of
    // the bounds that TutorialPanelPosition relies on.
    m_ArrowSize = AbsoluteSize(m_Arrow->GetBounds());
    m_BackSize = AbsoluteSize(m_BackImage->GetBounds());
    // MouseMove hit-tests the panel whatever the state is, so a hidden one is parked away from the
    // pointer until PlaceAt moves it.
    m_Panel->SetPosition(kHiddenPanelPosition);

    // The close cross and the highlight behind it, which lights while the pointer is over the
    // panel.
    m_CrossBack = std::make_shared<CMinigameComponent>();
    m_CrossBack->SetAtlasImageWithPivot(kMainMenuAtlasPath, Parts::MainMenu::kCrossBack, {0.0f, 0.0f}, HTT::None);
    m_CrossBack->SetOpacity(0.0f);
    m_Panel->attach_node(m_CrossBack);
    m_CrossBack->SetPosition({147.0f, -91.0f});
    auto cross = std::make_shared<CMinigameComponent>();
    cross->SetName("cross");
    cross->SetAtlasImageWithPivot(kMainMenuAtlasPath, Parts::MainMenu::kCross, {0.0f, 0.0f}, HTT::None);
    cross->SetOpacity(1.0f);
    m_Panel->attach_node(cross);
    cross->SetPosition({150.0f, -90.0f});
    (void)self;
}

void CTutorialTip::SetTextFromXml(const std::string& id) {
    if (!m_Label) return;
    if (Geometry* geometry = m_Label->GetGeometry()) geometry->SetColor(MakeColor(255, 255, 255, 255));
    try {
        // If the id cannot be converted, the label keeps its former text, though its colour has
        // already been set to white.
        m_Label->SetText(GetTextById(Utf8ToWide(id)));
    } catch (const std::range_error&) {
        // An id that is not UTF-8 names no text.
    }
}

void CTutorialTip::Change4Y(float y) {
    // Changes just the stored position; a bubble already on screen stays put until the next Show
    // places it from there.
    if (m_Id == "Tutorial_4") m_Position.y = y;
}

void CTutorialTip::PlaceAt(const glm::vec2& where) {
    if (!m_Panel) return;
    // Fractions are cut so that the arrow and the panel start from a whole-unit point.
    const glm::vec2 point(std::trunc(where.x), std::trunc(where.y));
    m_Arrow->SetPosition(point);
    m_Panel->SetPosition(point);
    const TutorialTipSide side = SideForAlign(m_Align, point);
    if (m_ArrowShown) {
        m_Arrow->SetVisible(true);
        // Each step of the side's value is a quarter turn: value 0 gives 90, value 1 gives 180.
        m_Arrow->SetRotation(static_cast<float>((side + 1) * 90));
        glm::vec2 panel = TutorialPanelPosition(side, point, m_ArrowSize, m_BackSize);
        // This one tip sits 220 units further left than its side and sizes would put it.
        if (m_Id == "Tutorial_8") panel.x -= 220.0f;
        m_Panel->SetPosition(panel);
    } else {
        m_Arrow->SetVisible(false);
    }
    // For a tip that follows the board the point is in board coordinates. It is stored here, and
    // UpdateBoardPos then replaces the positions set above with ones on the screen.
    if (m_FollowsBoard) {
        m_BoardPoint = point;
        m_Arrow->SetPosition(m_BoardPoint);
    }
    UpdateBoardPos();
}

// Starts each time from the stored board point, so it can be repeated as the view changes without
// the position drifting.
void CTutorialTip::UpdateBoardPos() {
    if (!m_FollowsBoard || !m_Panel) return;
    const auto& view = g_Setting().BoardView;
    // The view holds the offset in [0] and [1] and the scale in [2] and [3]: with {100, 50, 2, 2}
    // the board point (300, 200) lands on (700, 450).
    glm::vec2 screen(m_BoardPoint.x * view[2] + view[0], m_BoardPoint.y * view[3] + view[1]);
    // On the 1920 x 1080 layout this holds the point within 40..1880 across and 40..1040 down, so
    // the arrow stays in sight when the board point has moved off the screen.
    screen.x = std::clamp(screen.x, kScreenMargin, kLayoutWidth - kScreenMargin);
    screen.y = std::clamp(screen.y, kScreenMargin, kLayoutHeight - kScreenMargin);
    if (!m_ArrowShown) {
        // Without its arrow the panel sits on the point itself.
        m_Panel->SetPosition({std::trunc(screen.x), std::trunc(screen.y)});
        return;
    }
    // The side is chosen from the screen point after clamping, so it can change as the board
    // moves. Tutorial_2 keeps to the left whatever its alignment says.
    const TutorialTipSide side = m_Id == "Tutorial_2" ? SideLeft : SideForAlign(m_Align, screen);
    m_Arrow->SetPosition(screen);
    m_Arrow->SetVisible(true);
    m_Arrow->SetRotation(static_cast<float>((side + 1) * 90));
    m_Panel->SetPosition(TutorialPanelPosition(side, screen, m_ArrowSize, m_BackSize));
}

void CTutorialTip::Show() {
    g_Setting().AddTutorialToCurrent(m_Id);
    PlaceAt(m_Position);
    // Drops fades still running. A Hide cut short here must not reach OnHidden, which would park
    // the panel and set the state to -1 under the new showing.
    ClearActions();
    m_State = 0;
    // The cleared actions may have stopped the highlight halfway through its fade, so it is reset
    // by hand.
    if (m_CrossBack) m_CrossBack->SetOpacity(0.0f);
    g_GameSound().PlaySound(Sounds::kTutorialAppear, false);
    // Without a panel the tip is still entered as current and its sound played, but there is
    // nothing to fade and the state stays 0.
    if (!m_Panel) return;
    // The fades start from the present opacity, so a tip shown again while it is disappearing does
    // not jump.
    AddParallelAction(DoOpacity(m_Arrow, m_FadeTime, DoLine(m_Arrow->GetOpacity(), 1.0f), false));
    ActionPtr panelFade = DoOpacity(m_Panel, m_FadeTime, DoLine(m_Panel->GetOpacity(), 1.0f), false);
    panelFade->AddNext(DoExecute([this] { m_State = 1; }));
    AddParallelAction(panelFade);
}

void CTutorialTip::Hide() {
    g_Setting().RemoveTutorialFromCurrent(m_Id);
    ClearActions();
    // Stops the pulse in Update, which would otherwise hold the arrow at 0.3 or more during the
    // fade. PlaceAt hides the arrow while this is false, so it must be set again before a Show
    // that needs it.
    m_ArrowShown = false;
    // Keeps later board moves from shifting the bubble while it fades.
    m_FollowsBoard = false;
    // With no fade to wait for, the closing steps run at once, so the hide message is still
    // posted.
    if (!m_Panel) {
        OnHidden();
        return;
    }
    AddParallelAction(DoOpacity(m_Arrow, m_FadeTime, DoLine(m_Arrow->GetOpacity(), 0.0f), false));
    ActionPtr panelFade = DoOpacity(m_Panel, m_FadeTime, DoLine(m_Panel->GetOpacity(), 0.0f), false);
    // The closing steps wait for the panel's fade; parking the panel earlier would cut the fade
    // off.
    panelFade->AddNext(DoExecute([this] { OnHidden(); }));
    AddParallelAction(panelFade);
}

void CTutorialTip::OnHidden() {
    if (m_Panel) m_Panel->SetPosition(kHiddenPanelPosition);
    post_message(Message("OnHideTutorial", m_Id));
    // From here on MouseDown refuses presses and the arrow no longer pulses.
    m_State = -1;
}

void CTutorialTip::FadeCrossBack(float to) {
    if (!m_CrossBack) return;
    AddParallelAction(DoOpacity(m_CrossBack, kCrossFadeTime, DoLine(m_CrossBack->GetOpacity(), to), false));
}

bool CTutorialTip::MouseMove(const glm::ivec2& position) {
    CControl::MouseMove(position);
    if (!m_Enabled || !m_Panel) return false;
    const bool wasHovered = m_Hovered;
    // Compared with the previous result, so the highlight's fade starts only on entering or
    // leaving, not on each move inside the panel.
    m_Hovered = m_Panel->HitTest(position.x, position.y);
    if (!wasHovered && m_Hovered)
        FadeCrossBack(0.8f);
    else if (wasHovered && !m_Hovered)
        FadeCrossBack(0.0f);
    // The move is consumed while the pointer is over the panel.
    return m_Hovered;
}

bool CTutorialTip::MouseDown(const glm::ivec2& position, int) {
    // Refused while disabled or hidden: the transparent panel must not swallow presses.
    if (!m_Enabled || !m_Panel || m_State < 0 || !IsVisibleInTree(*this)) return false;
    // The panel's own controls come first. Its help button "MoreInfoBtn" is handed a press
    // that hits it, and the press is the disc's whether or not the button takes it: a press
    // on the disc never closes the bubble. A disc the tip's script has hidden (a hint without
    // a help page) takes nothing.
    const auto moreInfo = m_Panel->GetChildAs<CHelpButton>("MoreInfoBtn");
    if (moreInfo && moreInfo->IsVisible() && moreInfo->HitTest(position.x, position.y)) {
        moreInfo->MouseDown(position, 0);
        return true;
    }
    // Then the panel's other controls, last first, each the press it is hit by.
    if (m_Panel->GetEnable()) {
        // The controls are gathered first, so a press handler that changes the panel's children
        // cannot upset the loop, and the shared pointers keep each control alive until it ends.
        // The help button is left out, so a hidden one is offered nothing.
        std::vector<std::shared_ptr<CControl>> others;
        for (const auto& child : m_Panel->GetChildren())
            if (auto control = std::dynamic_pointer_cast<CControl>(child); control && control != moreInfo)
                others.push_back(std::move(control));
        for (auto it = others.rbegin(); it != others.rend(); ++it)
            if ((*it)->MouseDown(position, 0)) return true;
    }
    // A press that no control took counts for the whole bubble if it lands on the panel, and
    // otherwise goes on to whatever lies beneath. The tip does not hide itself here; it only posts
    // the message.
    if (!m_Panel->HitTest(position.x, position.y)) return false;
    post_message(Message("TutorialDown", m_Id));
    return true;
}

void CTutorialTip::Update(float dt) {
    CControl::Update(dt);
    // The fades run before the pulse, which then continues from the opacity they leave.
    UpdateActions(dt);
    // The arrow pulses while it is used by a tip that is showing; before the first Show it
    // stays transparent at the tip's origin.
    if (!m_ArrowShown || !m_Arrow || m_State < 0) return;
    float opacity = m_Arrow->GetOpacity();
    // The opacity swings between 0.3 and 1.0. An overshoot is cut to the limit and the direction
    // turns: 0.95 plus a step of 0.1 is held at 1.0, and the next such step gives 0.9.
    if (m_ArrowRising) {
        opacity += kArrowPulse * dt;
        if (opacity >= 1.0f) {
            opacity = 1.0f;
            m_ArrowRising = false;
        }
    } else {
        opacity -= kArrowPulse * dt;
        if (opacity <= 0.3f) {
            opacity = 0.3f;
            m_ArrowRising = true;
        }
    }
    m_Arrow->SetOpacity(opacity);
}

void CTutorialTip::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "Disable") {
        // A repeated "Disable" changes nothing.
        if (!m_Enabled) return;
        m_Enabled = false;
        if (m_Panel) m_Panel->SetOpacity(0.0f);
    } else if (command == "Enable") {
        // Input is accepted again, but the panel's opacity is not brought back here; Show fades it
        // in.
        m_Enabled = true;
    } else if (command == "Hide") {
        // Runs the same fade and closing message as a direct call.
        Hide();
    }
}

}  // namespace Core
