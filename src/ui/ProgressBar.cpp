/*
 * Shows a number as the scale of the child "filler" along one axis. Loading records the filler's
 * size and place, and from then on SetValue goes through ApplyValue, which turns the value into a
 * fraction of the range and resizes the filler. Text messages end in the same SetRange and
 * SetValue calls as direct use.
 */
#include "ui/ProgressBar.h"

#include <cstdlib>

#include <rapidxml.hpp>

#include "core/Geometry.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"

namespace Core {

CProgressBar::CProgressBar(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CProgressBar::~CProgressBar() = default;

void CProgressBar::LoadFromXml(const std::shared_ptr<CProgressBar>& self, XmlNode* xml) {
    LoadControlObjects(self, xml);
    if (XmlNode* options = xml ? xml->first_node("options") : nullptr) {
        const std::string align = XmlAttr(options, "align");
        if (align == "fromLeft")
            m_Align = FromLeft;
        else if (align == "fromRight")
            m_Align = FromRight;
        else if (align == "fromTop")
            m_Align = FromTop;
        else if (align == "fromBottom")
            m_Align = FromBottom;
        // Measured before SetValue below scales the filler; taken afterwards, the size would be
        // that of a bar already shortened.
        if (std::shared_ptr<CNode> filler = GetChild("filler")) {
            const BoundsRect bounds = filler->GetBounds();
            m_FillerWidth = bounds.maxX - bounds.minX;
            m_FillerHeight = bounds.maxY - bounds.minY;
            m_FillerX = filler->GetPosition().x;
            m_FillerY = filler->GetPosition().y;
        }
    }
    if (Geometry* geometry = GetGeometry()) geometry->set_htt(HTT::GeometryMask);
    m_Min = 0.0f;
    m_Max = 100.0f;
    m_Range = 100.0f;
    m_InverseRange = 0.01f;
    // A value outside 0..100, so that the call with 50 is not dropped as a repeat.
    m_Value = -1.0f;
    SetValue(50.0f);
}

void CProgressBar::SetRange(float minimum, float maximum) {
    // Written as a negation so that NaN is refused too; an equal pair would divide by zero below.
    if (!(maximum > minimum)) return;
    m_Min = minimum;
    m_Max = maximum;
    m_Range = maximum - minimum;
    m_InverseRange = 1.0f / m_Range;
}

void CProgressBar::SetValue(float value) {
    if (value == m_Value || !(value >= m_Min && value <= m_Max)) return;  // NaN fails both
    m_Value = value;
    ApplyValue();
}

void CProgressBar::ApplyValue() {
    std::shared_ptr<CNode> filler = GetChild("filler");
    if (!filler) return;
    // In a range of 0..200 the value 50 gives 50 * 0.005 = 0.25.
    const float f = (m_Value - m_Min) * m_InverseRange;
    const glm::vec2 scale = filler->GetScale();
    const glm::vec2 position = filler->GetPosition();
    switch (m_Align) {
        case FromLeft:
            filler->SetScale({f, scale.y});
            break;
        case FromRight:
            filler->SetScale({f, scale.y});
            // The filler moves by the part left empty, which keeps its right edge in place. If its
            // position is its left edge, width 200, x 10 and f 0.25 give 0.75 * 200 + 10 = 160,
            // and the remaining 50 units end at 210 like the full bar.
            filler->SetPosition({(1.0f - f) * m_FillerWidth + m_FillerX, position.y});
            break;
        case FromTop:
            filler->SetScale({scale.x, f});
            break;
        case FromBottom:
            filler->SetScale({scale.x, f});
            filler->SetPosition({position.x, (1.0f - f) * m_FillerHeight + m_FillerY});
            break;
    }
}

void CProgressBar::ReceiveMessage(const Message& message) {
    if (message.command == "Disable") {
        if (!m_Enabled) return;
        m_Enabled = false;
        SetOpacity(0.5f);
        return;
    }
    if (message.command == "Enable") {
        if (m_Enabled) return;
        m_Enabled = true;
        SetOpacity(1.0f);
        return;
    }
    const std::vector<std::string> pieces = SplitString(message.message, ":", -1);
    // atof yields 0 for text that is no number, so "SetValue:abc" asks for the value 0.
    auto number = [&](size_t i) { return static_cast<float>(std::atof(pieces[i].c_str())); };
    if (pieces.size() == 2 && pieces[0] == "SetValue")
        SetValue(number(1));
    else if (pieces.size() == 3 && pieces[0] == "SetRange")
        SetRange(number(1), number(2));
}

}  // namespace Core
