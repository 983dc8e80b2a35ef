/*
 * Turns a type number into a power-up object and gives the derived classes a shared count-down and
 * a list of living objects. Create fills in type, target and board, asks the object whether it may
 * be used, and hands it back unstarted. From then on Start reports the use to the board, and
 * Update lowers RemainingTime once a derived class has called StartTimer. When the time runs out
 * Update raises the finished flag, and Finish removes the icon. Small helpers for targets,
 * distances and the timer text serve the power-ups too.
 */
#include "match3/board/powerups/PowerUpsBase.h"

#include <algorithm>
#include <cmath>

#include "app/Constants.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/powerups/Bomb.h"
#include "match3/board/powerups/Jump.h"
#include "match3/board/powerups/Lightning.h"
#include "match3/board/powerups/MorningStar.h"
#include "match3/board/powerups/Tornado.h"
#include "match3/board/powerups/Wind.h"
#include "match3/board/powerups/Zoom.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Text.h"

namespace Match {
namespace {

constexpr int kFirstType = 1;
constexpr int kLastType = 7;

// The power-up of a type in 1..7.
std::shared_ptr<CPowerUpsBase> MakeOfType(int type) {
    switch (type) {
        case 1:
            return std::make_shared<CBomb>();
        case 2:
            return std::make_shared<CJump>();
        case 3:
            return std::make_shared<CLightning>();
        case 4:
            return std::make_shared<CWind>();
        case 5:
            return std::make_shared<CZoom>();
        case 6:
            return std::make_shared<CTornado>();
        case 7:
            return std::make_shared<CMorningStar>();
        default:
            return nullptr;
    }
}

}  // namespace

// A function-local static is built on first use, so no caller depends on initialisation order. The
// list holds raw pointers and owns nothing; the destructor below keeps them from dangling.
std::vector<CPowerUpsBase*>& CPowerUpsBase::LivingPowerUps() {
    static std::vector<CPowerUpsBase*> living;
    return living;
}

CPowerUpsBase::~CPowerUpsBase() {
    auto& living = LivingPowerUps();
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
}

std::shared_ptr<CPowerUpsBase> CPowerUpsBase::Create(int type, int x, int y, CMatchBoard* board) {
    std::shared_ptr<CPowerUpsBase> powerUp;
    if (type >= kFirstType && type <= kLastType) {
        powerUp = MakeOfType(type);
        if (!powerUp) return nullptr;
        powerUp->m_Type = type;
        powerUp->m_X = x;
        powerUp->m_Y = y;
        powerUp->m_Board = board;
        // Type, cell and board are set above because the virtual CanUse may read them. On refusal
        // the object dies with this return and was never entered in the list.
        if (!board || !powerUp->CanUse() || board->GetPause() != BPT_None) return nullptr;
        if (powerUp->IsListed()) LivingPowerUps().push_back(powerUp.get());
    }
    if (auto layer = Core::GetLayer(kTutorialsLayerName))
        layer->PostMessage(Message("PowerUpUsed", std::to_string(type)));
    return powerUp;
}

void CPowerUpsBase::Start() {
    if (m_Board) m_Board->SetBoardValue(BVT_PowerUpUsed, m_Type, 0.0f, {0, 0});
}

// Dropping the pointer makes a second call do nothing.
void CPowerUpsBase::Finish() {
    if (!TimerIcon) return;
    if (auto notifier = GetPowerUpNotifier()) notifier->RemoveIcon(TimerIcon);
    TimerIcon.reset();
}

void CPowerUpsBase::Update(const float& dt) {
    // The count-down does not wait for an icon: without one the power-up would never end.
    if (RemainingTime <= 0.0f) return;
    // StartTimer(20) stores 21, so a first step of 0.02 leaves 20.98 and the text reads 0:20. An
    // untimed power-up keeps 0 and has returned above, which leaves its finish to its own code.
    RemainingTime -= dt;
    if (RemainingTime <= 0.0f) {
        RemainingTime = 0.0f;
        SetFinished();
    }
    if (!TimerIcon) return;
    if (auto text = std::dynamic_pointer_cast<Core::CText>(TimerIcon->GetChild("Timer")))
        text->SetText(PowerUpTimeText(RemainingTime));
}

void CPowerUpsBase::StartTimer(float seconds) {
    RemainingTime = seconds + 1.0f;
    if (auto notifier = GetPowerUpNotifier()) TimerIcon = notifier->AddIcon(m_Type);
}

bool IsPointInWindow(const glm::vec2& point, const CellWindow& window) {
    return static_cast<float>(window.x0) <= point.x && point.x <= static_cast<float>(window.x1) &&
           static_cast<float>(window.y0) <= point.y && point.y <= static_cast<float>(window.y1);
}

bool IsPowerUpTarget(const CMatchBoard& board, const Cell* cell) {
    return cell && cell->enabled && cell->HasChip() && !cell->locked && !cell->chipAttributes.contains(CA_DontMove) &&
           IsPointInWindow(glm::vec2(cell->boardPos), board.GetViewWindow());
}

// Both casts cut off the fraction: 65.9 gives 1 minute and 5 seconds, shown as 1:5.
std::wstring PowerUpTimeText(float seconds) {
    const int minutes = static_cast<int>(seconds / 60.0f);
    const int rest = static_cast<int>(seconds - 60.0f * static_cast<float>(minutes));
    return FormatWString(L"{0}:{1}", minutes, rest);
}

}  // namespace Match

float GetDistance(const glm::vec2& a, const glm::vec2& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
