#include "match3/strategies/BoardUIStrategy.h"

#include "core/Interpolation.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/MatchBoard.h"
#include "ui/Control.h"

namespace Match {
namespace {

constexpr float kCaptionIn = 0.5f;
constexpr float kDealAfter = 2.0f;
constexpr float kCaptionOut = 0.4f;
constexpr float kCaptionDrop = -400.0f;

}  // namespace

void CBoardUIStrategy::Update(CMatchBoard&, const float& dt) { UpdateActions(dt); }

void CBoardUIStrategy::OnBoardValue(CMatchBoard& board, int type, int, float, const glm::ivec2&) {
    if (type != BVT_NoMoreMoves) return;
    std::shared_ptr<Core::CNode> caption = CreateXmlAnim("NoMoreMove");
    if (caption) {
        board.GetEffectsNode()->attach_node(caption);
        AddParallelAction(DoOpacity(caption, kCaptionIn, DoLine(0.0f, 1.0f), false));
        AddParallelAction(DoMove(caption, kCaptionIn, DoLineVec(glm::vec2(0.0f, kCaptionDrop), glm::vec2(0.0f, 0.0f)), true));
    }
    // Each report deals once and removes its own caption.
    CMatchBoard* target = &board;
    ActionPtr step = AddParallelAction(DoWait(kDealAfter));
    step = step->AddNext(DoExecute([target] { target->RegenerateChips(); }));
    if (!caption) return;
    step = step->AddNext(DoOpacity(caption, kCaptionOut, DoLine(1.0f, 0.0f), false));
    step->AddNext(DoExecute([target, caption] { target->GetEffectsNode()->RemoveChild(caption); }));
}

std::shared_ptr<CBoardUIStrategy> MakeBoardUIStrategy() { return std::make_shared<CBoardUIStrategy>(); }

}  // namespace Match
