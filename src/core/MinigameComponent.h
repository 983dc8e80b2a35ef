#pragma once
// The sprite node of every minigame piece (and of dialog portraits, splash pictures and the
// menu clouds): a scene node that shows at most one picture, from an image file, a named
// surface of the texture list or an atlas frame, and optionally a text label child. It keeps
// rotation in degrees like every node, offers radian setters beside them, and virtual setters
// that the component tweens (MakeMoveAction, MakeScaleAction, MakeOpacityAction,
// MakeRotateAction) drive.
//
// Owners draw components explicitly, in a fixed order, through DrawIfVisible.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/AtlasParts.h"
#include "core/Geometry.h"
#include "core/Node.h"

namespace Core {
class CText;
}

class CMinigameComponent : public Core::CNode {
public:
    // Without a picture: the node's geometry is dropped, so it draws only its children and
    // is hit only through them until an image setter gives it one.
    CMinigameComponent();
    ~CMinigameComponent() override;

    // ---- picture ----
    // From an image file (loaded on first use), pivot (0, 0), hit-test type Texture.
    virtual void SetImage(const std::string& path);
    virtual void SetImageWithPivot(const std::string& path, const glm::vec2& pivot);
    // From a named surface of the texture list, hit-test type Texture. A missing id leaves
    // the lookup's message and no picture.
    virtual void SetSurface(const std::string& id, const glm::vec2& pivot);
    // From a frame of an already loaded atlas: a quad of the frame's untrimmed size, pivot at
    // the centre of the packed frame (halves of a rotated frame exchanged). A missing atlas
    // or frame leaves the component as it was.
    virtual void SetAtlasImage(const std::string& atlasPath, const std::string& frame, Core::HTT hitTest);
    virtual void SetAtlasImageWithPivot(const std::string& atlasPath, const std::string& frame, const glm::vec2& pivot,
                                        Core::HTT hitTest);
    // The same with the shared minigame atlas "art/minigames/minigames_atlas.xml".
    virtual void SetMinigameAtlasImageWithPivot(const std::string& frame, const glm::vec2& pivot, Core::HTT hitTest);

    // A text label centred on the component's origin (the label's default alignment), with
    // the font of that id, laid out at once and attached as a child. A second call adds a
    // second label; only the latest is updated by Update.
    virtual void SetText(const std::wstring& text, const std::string& fontId);

    // ---- hit test, visibility, transform ----
    // The node's hit test at the point truncated toward zero.
    virtual bool HitTestPoint(const glm::vec2& point);
    virtual void SetVisible(bool visible);
    void SetPosition(const glm::vec2& position) override;
    virtual void SetX(float x);
    virtual void SetY(float y);
    virtual float GetRotationRadians() const;
    virtual float GetRotationDegrees() const;
    // Radians, stored as degrees on the node (the rotate tween's unit). The node's virtual
    // SetRotation keeps its degrees on a component too, so code that turns any node through a
    // Core::CNode pointer turns a component the same.
    virtual void SetRotationRadians(float radians);
    virtual void SetRotationDegrees(float degrees);
    void SetOpacity(float opacity) override;
    virtual float GetOpacity() const;
    void SetScale(const glm::vec2& scale) override;
    virtual glm::vec2 GetScale() const;

    // Renders the node (and its children) when its visible flag is set.
    virtual void DrawIfVisible();
    // Forwards dt to the text label; nothing else.
    virtual void Update(float dt);

    const std::shared_ptr<Core::CText>& GetText() const { return m_text; }

    // The first and the second node that a subclass holds besides the component part (a
    // glyph cell's fill picture, the speech scroll's dots and its label); empty here.
    virtual std::shared_ptr<Core::CNode> GetComponentContent() const { return {}; }
    virtual std::shared_ptr<Core::CNode> GetComponentSecondContent() const { return {}; }

protected:
    // Step 1 of every image setter: the node's geometry, created on first use.
    Core::Geometry* EnsureGeometry();
    // Steps 3 to 5: pivot, transform with the world matrix and own opacity, hit-test type.
    void FinishPicture(const glm::vec2& pivot, Core::HTT hitTest);
    // The quad of an atlas frame in the node's geometry; null (nothing changed) when the atlas
    // or the frame is missing.
    const TexturePart* BuildAtlasQuad(const std::string& atlasPath, const std::string& frame);

    std::shared_ptr<Core::CText> m_text;
};

// The shared minigame atlas.
inline constexpr const char* kMinigamesAtlasPath = Parts::Minigames::kAtlas;
