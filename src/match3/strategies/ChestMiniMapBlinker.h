#pragma once
// Match::CChestMiniMapBlinker: the mini-map marker of a treasure chest while village upgrade
// 10 shows every chest from the level's start (Match::CBoardTreasureChestStrategy places it
// under the chest centre's key). It makes its "BlinkChest" sprite (additive blend, scale 0.7,
// transparent) on its first update, then blinks for ever: a dark pause of 3 to 7 whole
// seconds (Core::Rand), then 2 s fading in and 1 s fading out while the sprite turns half a
// turn, then the next pause. The mini-map's update drives it; the chest strategy replaces it
// by the ordinary or the open-chest marker, and its pending steps go with it.

#include <memory>

#include "core/Action.h"
#include "ui/Control.h"

namespace Match {

class CChestMiniMapBlinker : public Core::CControl {
public:
    static constexpr float kFadeIn = 2.0f;
    static constexpr float kFadeOut = 1.0f;
    static constexpr float kTurn = 3.0f;
    static constexpr float kSpriteScale = 0.7f;

    CChestMiniMapBlinker() = default;
    ~CChestMiniMapBlinker() override;

    // The first call makes the sprite and starts the first pause; every call advances the
    // blinker's own actions. Child controls are not updated (the sprite is none).
    void Update(float dt) override;
    // One blink, then the next pause and the next blink.
    void Blink();

    const std::shared_ptr<Core::CNode>& GetSprite() const { return m_Sprite; }

private:
    // 3, 4, 5, 6 or 7 seconds.
    static float DrawPause();

    CActionWorker m_Worker;
    std::shared_ptr<Core::CNode> m_Sprite;
};

}  // namespace Match
