#pragma once
// Core::CSlider: a cursor dragged along a straight track between a begin and an end point
// (layer XML type "Slider"). Every accepted change of its value, by dragging, by SetValue,
// by the "SetValue" command and once while loading, posts {slider name, prefix + value with
// six decimals} to every layer. Also the float formatter that message uses.

#include <memory>
#include <string>

#include "ui/Control.h"

namespace Core {

// The value in fixed notation with `precision` decimals; a negative precision gives six.
std::string FloatToString(float value, int precision);

class CSlider : public CControl {
public:
    CSlider(const std::string& name, XmlNode* xml);
    ~CSlider() override;

    // No own geometry; child "states" (back, cursor: texture-list ids or, with child "atlas",
    // part names; beginX, beginY, endX, endY: the cursor's places at the minimum and the
    // maximum, vertical when beginY and endY differ), range 0..100, the value 50 (posted),
    // then the "Objects" children. Without "states" there is no track and the cursor is never
    // placed.
    void LoadFromXml(const std::shared_ptr<CSlider>& self, XmlNode* xml);

    // A drag that can no longer end (the slider hidden, or a control above it disabled) is
    // forgotten.
    void Update(float dt) override;
    // A press on the cursor starts a drag and is consumed; a press on the track does nothing.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // While dragging: the value under the pointer, clamped to the track. Never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // Ends the drag wherever the pointer is.
    void MouseUp(const glm::ivec2& position, int button) override;
    // Opacity 1 or 0.5; disabling forgets a drag under way.
    void SetEnable(bool enable) override;
    // "Disable", "Enable", "SetValue", "SetRange" ("min:max"), "SetCustomMessage"; the base
    // commands are not handled.
    void ReceiveMessage(const Message& message) override;

    // Only when max > min; value and cursor stay as they are.
    void SetRange(float minimum, float maximum);
    // Nothing when equal to the current value (tested before the clamp, so a value beyond the
    // range is applied and posted again each time); otherwise clamps, stores, posts and places
    // the cursor.
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    float GetRange() const { return m_Range; }
    float GetMin() const { return m_Min; }
    float GetMax() const { return m_Max; }
    bool IsVertical() const { return m_Vertical; }
    bool IsDragging() const { return m_Dragging; }
    const std::shared_ptr<CNode>& GetCursor() const { return m_Cursor; }
    const std::shared_ptr<CNode>& GetBackImage() const { return m_BackImage; }

private:
    std::shared_ptr<CNode> m_BackImage;
    std::shared_ptr<CNode> m_Cursor;
    std::string m_MessagePrefix;
    bool m_Dragging = false;
    bool m_HasTrack = false;
    float m_Begin = 0.0f;
    float m_End = 0.0f;
    float m_CursorCoordinate = 0.0f;
    float m_Value = -1.0f;
    float m_Min = 0.0f;
    float m_Max = 100.0f;
    float m_Range = 100.0f;
    bool m_Vertical = false;
};

}  // namespace Core
