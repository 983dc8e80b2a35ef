#pragma once
// Core::CCheckBox: the two-state option box (layer XML type "CheckBox"), and the member box of
// a radio group. It shows a back image, a check image while checked and an over image while
// the pointer is over it. A press on the box released without the pointer having left it
// flips the state and posts {box name, prefix + "checked" / "unchecked"} to every layer;
// commands and script calls set the state silently.
//
// Built as constructor (name, element) followed by LoadFromXml on the same element, by the
// factory and by the radio group alike. A "ToolTip" child element gives the box a tooltip that
// answers to the pointer being over the box (its hit test).

#include <cstdint>
#include <memory>
#include <string>

#include "ui/Control.h"

struct TexturePart;

namespace Core {

struct TextureSlot;
class CToolTip;

class CCheckBox : public CControl {
public:
    // Pointer states.
    enum PointerState : int32_t { PointerOver = 0, PointerPressed = 1, PointerOutside = 3 };

    CCheckBox(const std::string& name, XmlNode* xml);
    ~CCheckBox() override;

    // Child "states" (back, check, over: texture-list ids, or part names of the atlases that
    // child "atlas" names per state), then the "Objects" children, then the tooltip of a
    // "ToolTip" child (its last child). The box draws nothing itself; only its back image takes
    // hits.
    void LoadFromXml(const std::shared_ptr<CCheckBox>& self, XmlNode* xml);

    // The child controls; a press that can no longer end on the box (hidden, or a control above
    // it disabled) is forgotten.
    void Update(float dt) override;
    // A hit starts a press (pointer state pressed) and consumes it.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Hands the move to the tooltip first, then tracks entering and leaving; never consumes
    // the move.
    bool MouseMove(const glm::ivec2& position) override;
    // The over image goes (not while pressed), and the tooltip's hover ends (see
    // CControl::EndHover).
    void EndHover() override;
    // No hit test: the pointer state decides. Still pressed: the box toggles, except a checked
    // box that keeps its check (radio group member).
    void MouseUp(const glm::ivec2& position, int button) override;
    // Disabling dims the box and forgets a press under way.
    void SetEnable(bool enable) override;
    // "Disable", "Enable", "Check", "Uncheck", "SetCustomMessage" (exact case); the base
    // commands are not handled.
    void ReceiveMessage(const Message& message) override;

    virtual void OnMouseEnter();
    virtual void OnMouseLeave();

    void Check() { SetChecked(true); }
    void Uncheck() { SetChecked(false); }
    // Changes the state silently (no message).
    void SetChecked(bool checked);
    void Enable() { SetEnable(true); }
    void Disable() { SetEnable(false); }

    bool IsChecked() const { return m_Checked; }
    bool IsEnable() const { return m_Enabled; }
    void SetKeepChecked(bool keep) { m_KeepChecked = keep; }
    bool IsPressed() const { return m_Pressed; }
    PointerState GetPointerState() const { return m_PointerState; }
    const std::string& GetMessagePrefix() const { return m_MessagePrefix; }
    const std::shared_ptr<CNode>& GetBackImage() const { return m_BackImage; }
    const std::shared_ptr<CNode>& GetCheckImage() const { return m_CheckImage; }
    const std::shared_ptr<CNode>& GetOverImage() const { return m_OverImage; }
    const std::shared_ptr<CToolTip>& GetToolTip() const { return m_ToolTip; }

private:
    void UpdateLook();
    void Toggle();
    void ForgetPress();

    TextureSlot* m_BackTexture = nullptr;
    TextureSlot* m_CheckTexture = nullptr;
    TextureSlot* m_OverTexture = nullptr;
    TexturePart* m_BackPart = nullptr;
    TexturePart* m_CheckPart = nullptr;
    TexturePart* m_OverPart = nullptr;
    std::shared_ptr<CNode> m_BackImage;
    std::shared_ptr<CNode> m_CheckImage;
    std::shared_ptr<CNode> m_OverImage;
    PointerState m_PointerState = PointerOutside;
    bool m_Hover = false;
    bool m_Pressed = false;
    std::string m_MessagePrefix;
    bool m_Checked = false;
    bool m_KeepChecked = false;
    std::shared_ptr<CToolTip> m_ToolTip;
};

// The image of one state named by the attribute `state` of a "states" element: a part of the
// atlas that the same attribute of the "atlas" element names, or, without such an atlas, a
// texture-list entry. Nothing is set when the attribute is absent or the lookup misses.
void ReadStateImage(XmlNode* states, XmlNode* atlases, const char* state, TextureSlot*& texture, TexturePart*& part);

// A quad of the texture-list texture or of the atlas part with its pivot at the image's
// centre (whole-number halves of the part's size in the atlas, swapped for a rotated part).
// False when neither gives an image.
bool BuildCentredImage(CNode& node, TextureSlot* texture, const TexturePart* part);

}  // namespace Core
