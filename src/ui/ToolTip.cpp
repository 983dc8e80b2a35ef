/*
 * Builds a hover popup from layout XML, shows it once the pointer has rested on its target, and
 * draws it directly or through a shared renderer. Loading makes an invisible target area and a
 * separate panel, to which input, updates and drawing are passed on by hand. Pointer moves set the
 * hover flag and start the fade timer; the update advances that timer, places the panel at the
 * last pointer position and sets its opacity. New text must be laid out before the frame is fitted
 * to it. A renderer shares ownership of its tooltips, while they hold a plain pointer back.
 */
#include "ui/ToolTip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <rapidxml.hpp>

#include "app/Constants.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/LayersController.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "ui/CheckBox.h"
#include "ui/Text.h"

namespace Core {

namespace {

// Whole units only: atoi cuts a fraction, so "12.7" reads as 12, and text that is no number reads
// as 0.
float ToolTipReadInt(XmlNode* xml, const char* attribute) {
    return static_cast<float>(std::atoi(XmlAttr(xml, attribute).c_str()));
}

// The part's size as it stands on screen (width and height swapped for a rotated part).
glm::vec2 ToolTipPartSize(const TexturePart& part) {
    return part.rotated ? glm::vec2(static_cast<float>(part.h), static_cast<float>(part.w))
                        : glm::vec2(static_cast<float>(part.w), static_cast<float>(part.h));
}

// A node showing the atlas part with its pivot at a fraction of the part's size, hit-test
// type None. False (nothing built) when the part is missing.
bool BuildFramePiece(CNode& node, const TexturePart* part, glm::vec2 pivotFraction) {
    // On false the caller leaves the node unattached, so a missing part costs only its own piece
    // of the frame.
    if (!part || !node.GetGeometry()) return false;
    BuildQuadFromTexturePart(node.GetGeometry(), *part);
    node.GetGeometry()->set_htt(HTT::None);
    // The pivot uses the size on screen: {1.0, 0.5} on a part standing 20 x 100 gives (20, 50),
    // the middle of its right edge.
    node.SetPivot(ToolTipPartSize(*part) * pivotFraction);
    return true;
}

}  // namespace

ToolTipPlacement ParseToolTipPlacement(const std::string& name) {
    // The index of a match is cast straight to the enum, so the names must stand in the order of
    // the enum's values, and the loop's 8 must follow the table's length.
    static const char* const kNames[] = {"TTP_Auto",
                                         "TTP_AutoFoolowMouse",
                                         "TTP_RightUpCorner",
                                         "TTP_RightUpCornerFollowMouse",
                                         "TTP_RightBottomCorner",
                                         "TTP_RightBottomCornerFollowMouse",
                                         "TTP_AutoXAboveY",
                                         "TTP_Static"};
    for (int i = 0; i < 8; ++i) {
        if (name == kNames[i]) return static_cast<ToolTipPlacement>(i);
    }
    return TTP_AutoFoolowMouse;
}

CToolTip::CToolTip(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CToolTip::~CToolTip() = default;

void CToolTip::LoadFromXml(const std::shared_ptr<CToolTip>& self, XmlNode* xml) {
    SetGeometry(nullptr);
    if (!xml) return;
    // The message and the static position are read before the check for "states", so they are kept
    // even when no panel is built.
    if (XmlNode* message = xml->first_node("message")) m_ShowText = XmlAttr(message, "command");
    if (XmlNode* place = xml->first_node("static_position"))
        m_StaticPosition = glm::vec2(ToolTipReadInt(place, "x"), ToolTipReadInt(place, "y"));

    XmlNode* states = xml->first_node("states");
    if (!states) return;  // no panel: the tooltip loads and shows nothing
    m_Anchor = glm::vec2(ToolTipReadInt(states, "anchorX"), ToolTipReadInt(states, "anchorY"));
    if (XmlHasAttr(states, "align")) m_Placement = ParseToolTipPlacement(XmlAttr(states, "align"));
    // An edge that is not given keeps its default of -3333; with all four left out the target is a
    // zero-size rectangle far off the screen.
    if (XmlHasAttr(states, "rectLeft")) m_RectLeft = ToolTipReadInt(states, "rectLeft");
    if (XmlHasAttr(states, "rectTop")) m_RectTop = ToolTipReadInt(states, "rectTop");
    if (XmlHasAttr(states, "rectRight")) m_RectRight = ToolTipReadInt(states, "rectRight");
    if (XmlHasAttr(states, "rectBottom")) m_RectBottom = ToolTipReadInt(states, "rectBottom");

    // The target area: the 64-pixel "white_hole" image stretched over the rectangle.
    m_TargetArea = CreateNode();
    m_TargetArea->SetName("targetArea");
    BuildQuadFromTexture(m_TargetArea->GetGeometry(), GetSurface("white_hole").texture);
    m_TargetArea->SetPosition({m_RectLeft, m_RectTop});
    // Edges at 100 and 228 are 128 apart, so the 64-pixel image is scaled by 2.
    m_TargetArea->SetScale({(m_RectRight - m_RectLeft) / 64.0f, (m_RectBottom - m_RectTop) / 64.0f});
    m_TargetArea->SetOpacity(0.3f);
    attach_node(m_TargetArea);
    // The area is not meant to be seen: IsOverTarget reads its bounds and nothing else.
    m_TargetArea->SetVisible(false);

    // The panel is not attached to this node, so a renderer can draw it later than the tooltip's
    // own subtree.
    m_Panel = std::make_shared<CControl>("tip");
    m_Panel->SetGeometry(nullptr);

    XmlNode* atlases = xml->first_node("atlas");
    const std::string frameAtlas = atlases ? XmlAttr(atlases, "name") : std::string();

    // All five attributes must be present for a frame, otherwise "back" is read as a single image.
    // Presence alone counts here: an attribute that names a missing part still selects the frame.
    m_Framed = XmlHasAttr(states, "leftBorder") && XmlHasAttr(states, "rightBorder") &&
               XmlHasAttr(states, "topBorder") && XmlHasAttr(states, "bottomBorder") && XmlHasAttr(states, "back");
    if (m_Framed) {
        Atlas* atlas = frameAtlas.empty() ? nullptr : get_atlas(frameAtlas);
        auto part = [&](const char* attribute) -> TexturePart* {
            return atlas ? atlas->get_part(XmlAttr(states, attribute)) : nullptr;
        };
        // A missing piece is left out; the others still frame the text.
        TexturePart* centre = part("back");
        TexturePart* left = part("leftBorder");
        m_BackImage = CreateNode();
        // These are the unscaled sizes that LayoutFrame divides by. They stay zero for a missing
        // part, and LayoutFrame then skips the scaling that needs them.
        if (centre) m_BackSize = ToolTipPartSize(*centre);
        if (left) m_LeftBorderSize = ToolTipPartSize(*left);
        // The borders are created even if their parts are missing, because LayoutFrame sets their
        // positions without a null check.
        m_LeftBorder = std::make_shared<CControl>("leftBorder");
        m_RightBorder = std::make_shared<CControl>("rightBorder");
        m_TopBorder = std::make_shared<CControl>("topBorder");
        m_BottomBorder = std::make_shared<CControl>("bottomBorder");
        // The pivots fit LayoutFrame's positions: the side borders lie inside the back's left and
        // right edges, while the top border stands on the content's upper edge and the bottom one
        // hangs from its lower edge.
        if (BuildFramePiece(*m_BackImage, centre, {0.5f, 0.5f})) m_Panel->attach_node(m_BackImage);
        if (BuildFramePiece(*m_LeftBorder, left, {0.0f, 0.5f})) m_Panel->attach_node(m_LeftBorder);
        if (BuildFramePiece(*m_RightBorder, part("rightBorder"), {1.0f, 0.5f})) m_Panel->attach_node(m_RightBorder);
        if (BuildFramePiece(*m_TopBorder, part("topBorder"), {0.5f, 1.0f})) m_Panel->attach_node(m_TopBorder);
        if (BuildFramePiece(*m_BottomBorder, part("bottomBorder"), {0.5f, 0.0f})) m_Panel->attach_node(m_BottomBorder);
        // A height of zero or less makes LayoutFrame measure the label instead.
        m_ContentHeight = ToolTipReadInt(states, "H");
    } else {
        ReadStateImage(states, atlases, "back", m_BackTexture, m_BackPart);
        m_BackImage = CreateNode();
        if (BuildCentredImage(*m_BackImage, m_BackTexture, m_BackPart)) {
            m_BackImage->GetGeometry()->set_htt(HTT::None);
            m_BackImage->SetPosition(m_Anchor);
            m_Panel->attach_node(m_BackImage);
        }
    }

    // The arrow: an atlas part stands on the middle of its bottom edge, so its tip side
    // touches the placement point; a texture-list image is centred.
    ReadStateImage(states, atlases, "arrow", m_ArrowTexture, m_ArrowPart);
    m_ArrowImage = CreateNode();
    bool arrow = false;
    // A texture-list image wins over an atlas part; with neither, the arrow node exists but is not
    // attached.
    if (m_ArrowTexture && m_ArrowTexture->texture) {
        arrow = BuildCentredImage(*m_ArrowImage, m_ArrowTexture, nullptr);
    } else if (m_ArrowPart) {
        BuildQuadFromTexturePart(m_ArrowImage->GetGeometry(), *m_ArrowPart);
        const glm::vec2 size = ToolTipPartSize(*m_ArrowPart);
        // Rounded down to a whole pixel: a part 45 wide gets its pivot at 22.
        m_ArrowImage->SetPivot({std::floor(size.x / 2.0f), size.y});
        arrow = true;
    }
    if (arrow) {
        m_ArrowImage->GetGeometry()->set_htt(HTT::None);
        m_Panel->attach_node(m_ArrowImage);
    }

    // The label comes out of these children, so they must be loaded before it is looked up, and
    // LayoutFrame must follow because it measures the label.
    LoadControlObjects(m_Panel, xml);
    m_Label = m_Panel->GetChildAs<CText>("Label");
    LayoutFrame();
    m_Panel->SetOpacity(0.0f);
    (void)self;
}

// Fits the frame around the text. It works from the unscaled part sizes and sets scales and
// positions outright, so it can run again after each text change without adding up. Without a
// label the height is 200.
void CToolTip::LayoutFrame() {
    if (!m_Framed || !m_Panel) return;
    float h = 200.0f;
    if (m_Label) {
        if (m_ContentHeight > 0.0f) {
            h = m_ContentHeight;
        } else {
            const glm::vec2 kept = m_Label->GetPosition();
            m_Label->SetPosition({0.0f, 0.0f});
            const BoundsRect bounds = m_Label->GetBounds();
            m_Label->SetPosition(kept);
            // Inverted bounds mean an empty label and count as height 0, which leaves the 13 units
            // of padding.
            const float measured = bounds.maxY >= bounds.minY ? std::trunc(std::fabs(bounds.maxY - bounds.minY)) : 0.0f;
            h = measured + 13.0f;
        }
    }
    // An even height keeps the half used for the top and bottom borders whole: a label 50.6 high
    // gives 50 + 13 = 63, raised to 64, with halves of 32.
    if (static_cast<int>(h) % 2 != 0) h += 1.0f;
    m_FrameHeight = h;

    const float ax = m_Anchor.x;
    const float ay = m_Anchor.y;
    const float lh = m_LeftBorderSize.y;
    const float cw = m_BackSize.x;
    const float ch = m_BackSize.y;
    // The anchor's y is scaled with the frame: anchor -60 and a left border 120 high give -30 for
    // a frame 60 high.
    const float y0 = lh > 0.0f ? ay * h / lh : ay;
    if (lh > 0.0f) {
        // The 4 extra units carry the side borders 2 units past the content at each end. Both are
        // scaled by the left border's height, so the two parts need equal heights.
        for (const auto& border : {m_LeftBorder, m_RightBorder})
            border->SetScale({border->GetScale().x, (h + 4.0f) / lh});
    }
    m_LeftBorder->SetPosition({ax - cw / 2.0f, y0});
    m_RightBorder->SetPosition({ax + cw / 2.0f, y0});
    // Dividing by the height less 2 makes the back overlap the borders slightly: an image 66 high
    // at h = 64 keeps scale 1 and reaches one unit past each edge. An image of 2 units or less
    // keeps its scale.
    if (ch - 2.0f > 0.0f) m_BackImage->SetScale({m_BackImage->GetScale().x, h / (ch - 2.0f)});
    m_BackImage->SetPosition({ax, y0});
    m_TopBorder->SetPosition({ax, y0 - h / 2.0f});
    m_BottomBorder->SetPosition({ax, y0 + h / 2.0f});
}

bool CToolTip::IsOverTarget(const glm::vec2& position) {
    // In this mode the target rectangle is ignored, and a tooltip without a parent is never
    // hovered.
    if (!m_TargetByRect) {
        auto parent = GetParent();
        return parent && parent->HitTest(static_cast<int>(position.x), static_cast<int>(position.y));
    }
    if (!m_TargetArea) return false;
    const BoundsRect bounds = m_TargetArea->GetBounds();
    // The edges belong to the target, so a pointer exactly on maxX still counts as over it.
    return position.x >= bounds.minX && position.x <= bounds.maxX && position.y >= bounds.minY &&
           position.y <= bounds.maxY;
}

void CToolTip::PostShow() { post_message(Message(GetName(), m_ShowText)); }

void CToolTip::PostHide() { post_message(Message(GetName() + "_hide", m_ShowText)); }

bool CToolTip::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    CControl::MouseMove(position);
    if (m_Panel) m_Panel->MouseMove(position);
    // Kept for Update, which places the panel here when the delay ends, perhaps several moves
    // after the pointer entered.
    m_PointerPosition = glm::vec2(position);
    const bool wasHovered = m_Hovered;
    m_Hovered = IsOverTarget(m_PointerPosition);
    // Only the change of state matters, so moves inside the target do not restart the delay.
    if (!wasHovered && m_Hovered) {
        m_HoverFade.Enter(kShowDelay);
    } else if (wasHovered && !m_Hovered) {
        m_HoverFade.Leave(m_Panel ? m_Panel->GetOpacity() : 0.0f);
        PostHide();
    }
    // Modes outside this list are placed once, when the delay ends. The move here is silent so
    // that the show message is not posted again on each pointer move.
    if (m_Hovered && (m_Placement == TTP_AutoFoolowMouse || m_Placement == TTP_RightUpCornerFollowMouse ||
                      m_Placement == TTP_RightBottomCornerFollowMouse))
        SetToolTipPos(m_PointerPosition, true);
    return false;
}

void CToolTip::EndHover() {
    // The flag is cleared first, so a second call posts no second hide message.
    if (m_Hovered) {
        m_Hovered = false;
        m_HoverFade.Leave(m_Panel ? m_Panel->GetOpacity() : 0.0f);
        PostHide();
    }
    CControl::EndHover();
}

bool CToolTip::MouseDown(const glm::ivec2& position, int button) {
    if (!m_Enabled) return false;
    CControl::MouseDown(position, button);
    return m_Panel && m_Panel->MouseDown(position, button);
}

void CToolTip::MouseUp(const glm::ivec2& position, int button) {
    // Unlike a press, a release is passed on while disabled too, so a control pressed earlier
    // still learns that the press is over.
    CControl::MouseUp(position, button);
    if (m_Panel) m_Panel->MouseUp(position, button);
}

void CToolTip::Update(float dt) {
    CControl::Update(dt);
    if (m_Panel) m_Panel->Update(dt);
    // While inactive the timer is not advanced, so a delay or fade stands still until "Enable".
    if (!m_Active) return;
    bool delayEnded = false;
    // An empty result means that the opacity is left as it is in this update.
    const std::optional<float> opacity = m_HoverFade.Advance(dt, m_Hovered, delayEnded);
    if (delayEnded) SetToolTipPos(m_PointerPosition, false);
    if (opacity && m_Panel) m_Panel->SetOpacity(*opacity);
}

void CToolTip::SetToolTipPos(const glm::vec2& position, bool silent) {
    if (m_Panel) {
        // The layout chooses a static place; a place taken from the pointer may lie too close
        // to an edge.
        if (m_Placement == TTP_Static) {
            m_Panel->SetPosition(m_StaticPosition);
        } else {
            // The raw position goes in first because KeepPanelOnScreen measures the bounds the
            // panel has there.
            m_Panel->SetPosition(position);
            KeepPanelOnScreen();
        }
    }
    if (!silent) PostShow();
}

void CToolTip::KeepPanelOnScreen() {
    const BoundsRect bounds = m_Panel->GetBounds();
    // A panel with empty bounds has nothing to keep on the screen.
    if (bounds.maxX < bounds.minX || bounds.maxY < bounds.minY) return;
    // Along each axis: in from the far edge first, then the near edge wins for a panel larger
    // than the screen.
    auto shift = [](float low, float high, float size) {
        // With a width of 1920, a panel from 1800 to 2010.5 moves by -91. One from 100 to 2100
        // would first move by -180, which puts its left edge at -80, so the shift becomes -100 and
        // the left edge lands on 0.
        float by = 0.0f;
        if (high > size) by = std::floor(size - high);
        if (low + by < 0.0f) by = std::ceil(-low);
        return by;
    };
    const glm::vec2 by{shift(bounds.minX, bounds.maxX, kLayoutWidth), shift(bounds.minY, bounds.maxY, kLayoutHeight)};
    // The panel has no parent, so a shift measured on the screen can be added directly to its
    // position.
    if (by != glm::vec2(0.0f, 0.0f)) m_Panel->SetPosition(m_Panel->GetPosition() + by);
}

void CToolTip::Render() {
    if (!IsVisible()) return;
    CControl::Render();
    // With a renderer set the panel is left to it, or it would be drawn twice.
    if (!m_Renderer && m_Panel) m_Panel->Render();
}

void CToolTip::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "Disable") {
        if (!m_Active) return;
        m_Active = false;
        // The panel vanishes at once here, without the fade-out that leaving the target gives.
        if (m_Panel) m_Panel->SetOpacity(0.0f);
    } else if (command == "Enable") {
        m_Active = true;
    } else if (command == "SetCustomMessage") {
        m_ShowText = message.message;
    }
}

void CToolTip::SetText(const std::wstring& text) {
    if (!m_Label) return;
    m_Label->SetText(text);
    // The label must lay out the new text now: LayoutFrame reads its bounds next and would
    // otherwise fit the frame to the old text.
    m_Label->Update(0.1f);
    LayoutFrame();
}

void CToolTip::SetTextFromXml(const std::string& id) {
    try {
        // If the conversion throws, SetText is not reached and the label keeps its former text.
        SetText(GetTextById(Utf8ToWide(id)));
    } catch (const std::range_error&) {
        // An id that is not UTF-8 names no text.
    }
}

CToolTipRenderer::CToolTipRenderer(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

// Tooltips can outlive the renderer and hold a plain pointer to it, so the pointer is cleared
// here. One that has since been given another renderer is left alone.
CToolTipRenderer::~CToolTipRenderer() {
    for (const auto& tooltip : m_ToolTips) {
        if (tooltip->GetRenderer() == this) tooltip->SetRenderer(nullptr);
    }
}

void CToolTipRenderer::Render() {
    if (!IsVisible()) return;
    CControl::Render();
    for (const auto& tooltip : m_ToolTips) {
        // A tooltip loaded without "states" has no panel and is passed over.
        if (const auto& panel = tooltip->GetPanel()) panel->Render();
    }
}

void CToolTipRenderer::AddToolTip(const std::shared_ptr<CToolTip>& tooltip) {
    if (!tooltip) return;
    // Add a tooltip once only: a second call lists it again and its panel is drawn twice.
    m_ToolTips.push_back(tooltip);
    tooltip->SetRenderer(this);
}

void CToolTipRenderer::RemoveToolTip(const std::shared_ptr<CToolTip>& tooltip) {
    // Until the caller also clears the tooltip's renderer pointer, its panel is drawn by neither
    // side.
    m_ToolTips.erase(std::remove(m_ToolTips.begin(), m_ToolTips.end(), tooltip), m_ToolTips.end());
}

}  // namespace Core
