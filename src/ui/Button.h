#pragma once
// Core::CButton: the push button (layer XML type "Button"). It shows one of four images
// (normal, over, down, disabled), follows the pointer, plays its click sound when it goes
// down and, when released, posts {button name, custom message} to every layer.

#include <cstdint>
#include <string>

#include "media/SoundNames.h"
#include "ui/Control.h"

struct TexturePart;

namespace Core {

struct TextureSlot;

class CButton : public CControl {
public:
    enum State : int32_t { Normal = 0, Over = 1, Down = 2, Disabled = 3 };

    // After the common attributes: child "atlas" (name), child "states" (normal, down, over,
    // disabled: atlas part names, or texture-list ids without an atlas), child "message"
    // (command), child "sound" (id). Starts Disabled unless a normal image is named; the
    // geometry's hit-test type is Texture.
    CButton(const std::string& name, XmlNode* xml);
    ~CButton() override;

    // Every layer on the stack is drawn, enabled or not: a press under a disabled control or
    // layer, whose release can no longer reach the button, ends here without a click. (The
    // button's own flag does not keep the release away: MouseUp handles that case.)
    void Render() override;
    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    // Over and not pressed: back to Normal (see CControl::EndHover).
    void EndHover() override;
    void MouseUp(const glm::ivec2& position, int button) override;
    // The base commands, then "Disable", "Enable", "Hide", "Show" (at most one acts) and
    // "SetCustomMessage".
    void ReceiveMessage(const Message& message) override;

    State GetState() const { return m_State; }
    void SetNormal();
    void SetOver();
    void SetDown();
    // Shows the current state's image (geometry re-transformed at once).
    void ApplyState();
    // post_message({name, custom message}).
    void SendClick();

    bool IsHover() const { return m_Hover; }
    bool IsPressed() const { return m_Pressed; }
    const std::string& GetCustomMessage() const { return m_CustomMessage; }
    const std::string& GetSoundId() const { return m_SoundId; }
    const std::string& GetAtlasName() const { return m_AtlasName; }
    // Whether the state has an image (texture or atlas part).
    bool HasImage(State state) const;

protected:
    // Ends a press without a click: pressed cleared, Down back to Normal.
    void CancelPress();
    // Every control above the button is enabled (a release can reach it).
    bool AreAncestorsEnabled() const;

    TextureSlot* m_NormalTexture = nullptr;
    TextureSlot* m_DownTexture = nullptr;
    TextureSlot* m_OverTexture = nullptr;
    TextureSlot* m_DisabledTexture = nullptr;
    TexturePart* m_NormalPart = nullptr;
    TexturePart* m_DownPart = nullptr;
    TexturePart* m_OverPart = nullptr;
    TexturePart* m_DisabledPart = nullptr;
    State m_State = Disabled;
    bool m_Hover = false;
    bool m_Pressed = false;
    std::string m_AtlasName;
    std::string m_SoundId = Sounds::kButtonClick;
    std::string m_CustomMessage = "press";
};

}  // namespace Core
