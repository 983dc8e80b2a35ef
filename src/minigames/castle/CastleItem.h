#pragma once
// CCastleItem: one character or object of the castle puzzle, drawn as a frame (the base
// frame, or the glowing highlight frame while a hovered clue names the item), its picture
// and, for a character, a name flag below it. The item node has no picture of its own; its
// pieces are children, and it runs their fades and scalings on its own action runner, which
// its owner ticks through Update. The castle core places items in its slots; the clue cards
// show half-size copies without flags.

#include <memory>

#include <glm/vec2.hpp>

#include "app/AtlasParts.h"
#include "core/Action.h"
#include "core/MinigameComponent.h"

namespace Core {
class CText;
}

// The castle's atlas: item pictures, frames, the flag, the relation icons and the tick.
inline constexpr const char* kCastleAtlasPath = Parts::Castle::kAtlas;
// Item numbers below this are characters, the others objects.
inline constexpr int kCastleFirstObject = 8;

class CCastleItem : public CMinigameComponent, public CActionWorker {
public:
    CCastleItem();
    // The pieces go before the runner (which finishes whatever still runs on them).
    ~CCastleItem() override;

    // Builds the pieces for item number n from the castle atlas: base frame, highlight frame
    // (opacity 0), picture (hit-test Texture) and, for a character, the flag (hit-test
    // Texture, at (0, 50)) with the character's name ("Minigames.CA_item_<n>") on it. Type
    // 1 for a character, 0 for an object.
    void Init(int n);

    // The scale of the frames and the picture; the flag keeps its own.
    void SetScale(const glm::vec2& scale) override;
    // The item's own runner, then the name label.
    void Update(float dt) override;

    // Frames, picture and flag at once.
    void SetPieceScale(const glm::vec2& scale);
    // Frames, picture and flag from their current scale to (s, s) in 0.2 s, side by side.
    void ScaleTo(float s);
    // Picture and flag (with its name) at once.
    void SetAlpha(float alpha);
    // Picture and flag from their current opacity to `alpha` in 0.2 s.
    void FadeTo(float alpha);
    // In 0.25 s: on, the base frame out and the highlight frame in; off, the reverse.
    void SetHighlight(bool on);

    int column = 0;
    int row = 0;
    int type = 0;
    int number = 0;

    const std::shared_ptr<CMinigameComponent>& GetBaseFrame() const { return m_baseFrame; }
    const std::shared_ptr<CMinigameComponent>& GetHighlightFrame() const { return m_highlightFrame; }
    const std::shared_ptr<CMinigameComponent>& GetPicture() const { return m_picture; }
    const std::shared_ptr<CMinigameComponent>& GetFlag() const { return m_flag; }
    const std::shared_ptr<Core::CText>& GetNameLabel() const { return m_nameLabel; }

private:
    std::shared_ptr<CMinigameComponent> m_baseFrame;
    std::shared_ptr<CMinigameComponent> m_highlightFrame;
    std::shared_ptr<CMinigameComponent> m_picture;
    std::shared_ptr<CMinigameComponent> m_flag;
    std::shared_ptr<Core::CText> m_nameLabel;
};

using CastleItemPtr = std::shared_ptr<CCastleItem>;
