#pragma once
// Match::CBoardBackStrategy: the level's picture behind the board. Fourth in the strategy
// list, made anew with every level.
//
// Init reads the profile's background number for the level once (a strategy keeps its first
// variant) and hangs a node "background" under the board's back node holding the picture
// "art/backgrounds/back_{n}.jpg" at 1.5 times its size; without the picture the node stays
// empty and nothing moves. The background is frozen at first; a script's
// BVT_BackgroundParallax with an id other than 1 lets it follow the board (id 1 freezes it
// where it is). While it follows, every frame outside the level intro (state 6, when the
// interface strategy animates it itself) places it at
//   range x (board offset - half the layout) / map size in pixels,
// range being how far the scaled picture reaches beyond the 1920 by 1080 layout.
//
// The picture's node is a CLevelPicture: where the window's frame is kept, the picture at rest
// is drawn from a copy at the window's scale on whole pixels (see LevelPicture.h).

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "match3/board/BoardStrategy.h"

namespace Core {
class CNode;
}

namespace Match {

class CLevelPicture;

class CBoardBackStrategy : public IBoardStrategy {
public:
    static constexpr float kPictureScale = 1.5f;
    static constexpr int kFreezeId = 1;

    ~CBoardBackStrategy() override;

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // ---- inspection ----
    bool IsFrozen() const { return m_Frozen; }
    float GetScale() const { return m_Scale; }
    glm::vec2 GetRange() const { return m_Range; }
    glm::vec2 GetPictureSize() const { return m_PictureSize; }
    const std::shared_ptr<Core::CNode>& GetBackground() const { return m_Background; }
    // Whether the last frame drew the picture from its copy.
    bool DrewScaledCopy() const;
    int GetVariant() const { return m_Variant; }
    const std::string& GetPath() const { return m_Path; }

private:
    bool m_Frozen = true;
    float m_Scale = 0.0f;
    glm::vec2 m_Range{0.0f, 0.0f};
    glm::vec2 m_PictureSize{0.0f, 0.0f};
    std::shared_ptr<Core::CNode> m_Background;
    std::shared_ptr<CLevelPicture> m_Picture;
    int m_Variant = -1;
    std::string m_Path;
};

std::shared_ptr<CBoardBackStrategy> MakeBoardBackStrategy();

}  // namespace Match
