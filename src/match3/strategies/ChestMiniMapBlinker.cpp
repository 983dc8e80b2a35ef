/*
 * Update builds the sprite once and starts the first pause; from then on Blink queues its own
 * successor on the worker, so the cycle runs as long as Update is called.
 */
#include "match3/strategies/ChestMiniMapBlinker.h"

#include "app/AtlasParts.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "match3/board/Match3Lookups.h"

namespace Match {
namespace {

constexpr int kAdditiveBlend = 1;

}  // namespace

// Queued steps hold a bare pointer to this object, so they are dropped before it goes.
CChestMiniMapBlinker::~CChestMiniMapBlinker() { m_Worker.ClearActions(); }

float CChestMiniMapBlinker::DrawPause() { return float(3 + Core::Rand() % 5); }

void CChestMiniMapBlinker::Update(float dt) {
    if (!m_Sprite) {
        m_Sprite = CreateMatch3UiSprite(Parts::Match3Ui::kBlinkChest);
        if (Core::Geometry* geometry = m_Sprite->GetGeometry()) geometry->SetBlendMode(kAdditiveBlend);
        m_Sprite->SetOpacity(0.0f);
        m_Sprite->SetScale({kSpriteScale, kSpriteScale});
        attach_node(m_Sprite);
        m_Worker.AddParallelAction(DoWait(DrawPause()))->AddNext(DoExecute([this] { Blink(); }));
    }
    m_Worker.UpdateActions(dt);
}

// The wait matches the fade-in, so fading out starts at 2 s and ends at 3 s, together with the
// turn.
void CChestMiniMapBlinker::Blink() {
    m_Worker.AddParallelAction(DoOpacity(m_Sprite, kFadeIn, DoLine(0.0f, 1.0f), false));
    m_Worker.AddParallelAction(DoRotate(m_Sprite, kTurn, DoLine(0.0f, 180.0f), false));
    m_Worker.AddParallelAction(DoWait(kFadeIn))
        ->AddNext(DoOpacity(m_Sprite, kFadeOut, DoLine(1.0f, 0.0f), false))
        ->AddNext(DoWait(DrawPause()))
        ->AddNext(DoExecute([this] { Blink(); }));
}

}  // namespace Match
