/*
 * Hangs a level's picture under the board's back node and shifts it as the board scrolls. Init
 * must run first: it works out from the texture how far the picture may travel. Update turns that
 * range and the board's offset into a position, and OnBoardValue decides whether Update moves
 * anything at all.
 */
#include "match3/strategies/BoardBackStrategy.h"

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/MatchBoard.h"
#include "match3/strategies/LevelPicture.h"

namespace Match {

bool CBoardBackStrategy::DrewScaledCopy() const { return m_Picture && m_Picture->DrewCopy(); }

CBoardBackStrategy::~CBoardBackStrategy() {
    m_Path.clear();
    m_Picture.reset();
    m_Background.reset();
}

void CBoardBackStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    // A variant below 0 leaves m_Background null, which Update takes as nothing to move.
    if (m_Variant == -1) m_Variant = g_Setting().GetLevelBackground();
    if (m_Variant < 0) return;
    m_Background = std::make_shared<Core::CNode>("background");
    auto picture = std::make_shared<CLevelPicture>();
    m_Picture = picture;
    m_Path = FormatString("art/backgrounds/back_{0}.jpg", m_Variant);
    Core::TextureSlot* slot = Core::GetTextureByPath(m_Path, true);
    // Without a texture m_Range keeps its zeros, so Update places the empty node at (0, 0).
    if (slot && slot->texture) {
        picture->SetGeometry(new Core::Geometry());
        Core::BuildQuadFromTexture(picture->GetGeometry(), slot);
        picture->SetScale({kPictureScale, kPictureScale});
        m_Background->attach_node(picture);
        m_PictureSize = {static_cast<float>(slot->texture->width) * kPictureScale,
                         static_cast<float>(slot->texture->height) * kPictureScale};
        m_Scale = 1.0f;
        m_Background->SetScale({1.0f, 1.0f});
        const glm::vec2 layout(GetLayoutSize());
        m_Range = m_Scale * m_PictureSize - layout;
    }
    board.GetBackNode()->attach_node(m_Background);
    board.SetLevelPicture(m_Picture);
}

void CBoardBackStrategy::Update(CMatchBoard& board, const float&) {
    if (board.GetState() == GBS_LevelIntro || m_Frozen || !m_Background) return;
    const glm::vec2 mapSize = board.GetMapPixelSize();
    // A map of no size (one that failed to load) has nothing to follow.
    if (mapSize.x <= 0.0f || mapSize.y <= 0.0f) return;
    const glm::vec2 half(GetLayoutSize() / 2);
    // With a range of 960, an offset of -960 and a map 3840 wide, x is 960 x (-960 - 960) / 3840 =
    // -480.
    m_Background->SetPosition(m_Range * (board.GetOffset() - half) / mapSize);
}

void CBoardBackStrategy::OnBoardValue(CMatchBoard&, int type, int id, float, const glm::ivec2&) {
    if (type == BVT_BackgroundParallax) m_Frozen = id == kFreezeId;
}

std::shared_ptr<CBoardBackStrategy> MakeBoardBackStrategy() { return std::make_shared<CBoardBackStrategy>(); }

}  // namespace Match
