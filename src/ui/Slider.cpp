/*
 * Converts between a value in a range and a cursor's coordinate on a straight track. MouseDown
 * starts a drag, MouseMove turns the pointer into a track coordinate and then into a value, and
 * SetValue stores that value, posts it and places the cursor. LoadFromXml must run before any
 * input arrives, because it creates the cursor that MouseDown tests.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <rapidxml.hpp>

#include "core/Geometry.h"
#include "core/LayersController.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "ui/CheckBox.h"

namespace Core {

std::string FloatToString(float value, int precision) { return ToString(value, precision < 0 ? 6 : precision); }

CSlider::CSlider(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CSlider::~CSlider() = default;

void CSlider::LoadFromXml(const std::shared_ptr<CSlider>& self, XmlNode* xml) {
    SetGeometry(nullptr);
    XmlNode* states = xml ? xml->first_node("states") : nullptr;
    glm::vec2 beginPoint{0.0f, 0.0f};
    if (states) {
        m_HasTrack = true;
        const int beginX = std::atoi(XmlAttr(states, "beginX").c_str());
        const int beginY = std::atoi(XmlAttr(states, "beginY").c_str());
        const int endX = std::atoi(XmlAttr(states, "endX").c_str());
        const int endY = std::atoi(XmlAttr(states, "endY").c_str());
        // One axis carries the value: (10, 20) to (10, 220) is vertical with m_Begin 20 and m_End
        // 220. If both axes differ, the vertical one wins.
        m_Vertical = beginY != endY;
        m_Begin = static_cast<float>(m_Vertical ? beginY : beginX);
        m_End = static_cast<float>(m_Vertical ? endY : endX);
        beginPoint = {static_cast<float>(beginX), static_cast<float>(beginY)};
    }

    m_BackImage = CreateNode();
    m_Cursor = CreateNode();
    XmlNode* atlases = xml ? xml->first_node("atlas") : nullptr;
    // Builds a node's picture from the image named by an attribute of "states"; false means there
    // is none, and the geometry must then be left alone.
    auto build = [&](CNode& node, const char* image, bool centred) {
        TextureSlot* texture = nullptr;
        TexturePart* part = nullptr;
        ReadStateImage(states, atlases, image, texture, part);
        if (!BuildCentredImage(node, texture, part)) return false;
        // The track hangs from the slider's origin; only the cursor turns about its centre.
        if (!centred) node.SetPivot({0.0f, 0.0f});
        return true;
    };
    if (build(*m_BackImage, "back", false)) {
        m_BackImage->GetGeometry()->set_htt(HTT::None);
        attach_node(m_BackImage);
    }
    if (build(*m_Cursor, "cursor", true)) m_Cursor->GetGeometry()->set_htt(HTT::GeometryMask);
    // Sets both coordinates, because SetValue later replaces only the one along the track and
    // keeps the other.
    if (m_HasTrack) m_Cursor->SetPosition(beginPoint);
    attach_node(m_Cursor);

    m_Min = 0.0f;
    m_Max = 100.0f;
    m_Range = 100.0f;
    // Needs the track and the cursor in place, since it moves the cursor. On a first load m_Value
    // is -1, so 50 counts as a change.
    SetValue(50.0f);
    LoadControlObjects(self, xml);
}

void CSlider::SetRange(float minimum, float maximum) {
    // Refuses NaN as well, and keeps m_Range above zero for the division in SetValue.
    if (!(maximum > minimum)) return;
    m_Min = minimum;
    m_Max = maximum;
    m_Range = maximum - minimum;
}

void CSlider::SetValue(float value) {
    // Not a number is no value: clamping would keep it.
    if (value == m_Value || std::isnan(value)) return;
    m_Value = std::clamp(value, m_Min, m_Max);
    post_message(Message(GetName(), m_MessagePrefix + FloatToString(m_Value, -1)));
    if (!m_HasTrack) return;
    // Also right for a track that runs backwards: begin 300, end 100 and the value 25 in 0..100
    // give 300 - 200 * 0.25 = 250.
    m_CursorCoordinate = m_Begin + (m_End - m_Begin) * (m_Value - m_Min) / m_Range;
    const glm::vec2 position = m_Cursor->GetPosition();
    m_Cursor->SetPosition(m_Vertical ? glm::vec2(position.x, m_CursorCoordinate)
                                     : glm::vec2(m_CursorCoordinate, position.y));
}

void CSlider::Update(float) {
    if (m_Dragging && (!IsVisibleInTree(*this) || !AreAncestorControlsEnabled(*this))) m_Dragging = false;
}

bool CSlider::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled || !m_Cursor->HitTest(position.x, position.y)) return false;
    m_Dragging = true;
    return true;
}

bool CSlider::MouseMove(const glm::ivec2& position) {
    // A track of no length has no values to drag through.
    if (!m_Enabled || !m_Dragging || m_Begin == m_End) return false;
    // The track's ends are in the slider's own coordinates, so the pointer is converted before it
    // is compared with them.
    const glm::ivec2 local = WorldToLocal(position.x, position.y);
    const float coordinate = static_cast<float>(m_Vertical ? local.y : local.x);
    // Clamped between the two ends, whichever lies lower.
    const float clamped = std::clamp(coordinate, std::min(m_Begin, m_End), std::max(m_Begin, m_End));
    // The inverse of the formula in SetValue: begin 300, end 100 and coordinate 250 give -50 /
    // -200 = 0.25, hence 25 in 0..100.
    SetValue(m_Min + (clamped - m_Begin) / (m_End - m_Begin) * m_Range);
    return false;
}

void CSlider::MouseUp(const glm::ivec2&, int) {
    if (m_Enabled) m_Dragging = false;
}

void CSlider::SetEnable(bool enable) {
    if (m_Enabled == enable) return;
    m_Enabled = enable;
    // MouseUp does nothing while the slider is disabled, so a drag kept here would go on after it
    // is enabled again.
    if (!enable) m_Dragging = false;
    SetOpacity(enable ? 1.0f : 0.5f);
}

void CSlider::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "Disable") {
        SetEnable(false);
    } else if (command == "Enable") {
        SetEnable(true);
    } else if (command == "SetValue") {
        SetValue(static_cast<float>(std::atof(message.message.c_str())));
    } else if (command == "SetRange") {
        const std::vector<std::string> pieces = SplitString(message.message, ":", -1);
        // Further pieces are ignored: "0:10:5" sets the range 0..10.
        if (pieces.size() >= 2)
            SetRange(static_cast<float>(std::atof(pieces[0].c_str())),
                     static_cast<float>(std::atof(pieces[1].c_str())));
    } else if (command == "SetCustomMessage") {
        m_MessagePrefix = message.message;
    }
}

}  // namespace Core
