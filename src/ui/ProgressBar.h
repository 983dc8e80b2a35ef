#pragma once
// Core::CProgressBar: shows a value between a minimum and a maximum by scaling its child
// "filler" from one side (layer XML type "ProgressBar"). Values outside the range are
// ignored, not clamped. Its children are not updated.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/Control.h"

namespace Core {

class CProgressBar : public CControl {
public:
    enum Align : int32_t { FromLeft = 0, FromRight = 1, FromTop = 2, FromBottom = 3 };

    CProgressBar(const std::string& name, XmlNode* xml);
    ~CProgressBar() override;

    // The "Objects" children, then child "options" (align; the filler's size and place are
    // measured here), range 0..100 and the value 50.
    void LoadFromXml(const std::shared_ptr<CProgressBar>& self, XmlNode* xml);

    void Update(float dt) override {}
    // "Disable" and "Enable" dim and restore the bar. Under any other command the text
    // "SetValue:<v>" or "SetRange:<min>:<max>" (exactly two or three pieces) sets the value
    // or the range. The base commands are not handled.
    void ReceiveMessage(const Message& message) override;

    // Only when max > min; the value is not tested again and the filler keeps its size.
    void SetRange(float minimum, float maximum);
    // Only a new value within minimum..maximum (inclusive); the filler follows it.
    void SetValue(float value);

    float GetValue() const { return m_Value; }
    float GetMin() const { return m_Min; }
    float GetMax() const { return m_Max; }
    Align GetAlign() const { return m_Align; }

private:
    void ApplyValue();

    float m_Value = 0.0f;
    float m_Min = 0.0f;
    float m_Max = 100.0f;
    float m_Range = 100.0f;
    float m_InverseRange = 0.01f;
    float m_FillerWidth = 0.0f;
    float m_FillerHeight = 0.0f;
    float m_FillerX = 0.0f;
    float m_FillerY = 0.0f;
    Align m_Align = FromLeft;
};

}  // namespace Core
