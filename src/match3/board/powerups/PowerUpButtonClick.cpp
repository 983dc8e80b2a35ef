/*
 * Takes a click on a power-up button through its checks and then arms the power-up, starts it at
 * once, or does both, as the flags of its record say. Refused clicks return before anything is
 * changed or sent. Arming comes before creation, because a power-up that does both, such as the
 * morning star, looks for its cursor picture when it starts.
 */
#include "match3/board/powerups/PowerUpButtonClick.h"

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Node.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/powerups/PowerUpsBase.h"
#include "match3/board/powerups/Wind.h"
#include "match3/board/powerups/Zoom.h"
#include "match3/panels/MatchPanels.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace {

constexpr int kPowerUpButtonClickMorningStar = 7;
constexpr float kCursorZOrder = -1.0f;

// Works one way only: with 7 armed, type 3 is refused, but with 3 armed, type 7 goes through.
bool BlockedByMorningStar(int armed, int type) {
    return armed == kPowerUpButtonClickMorningStar && (type == 1 || type == 3 || type == 6);
}

// A second wind or zoom while one of its kind runs.
bool AlreadyRunning(int type) { return (type == 4 && Match::CWind::Active) || (type == 5 && Match::CZoom::Active); }

}  // namespace

bool PowerUpButtonClick(int powerUpType, bool buttonReady) {
    auto layer = Core::GetLayer(kMatch3LayerName);
    auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>(kMatch3ObjectName) : nullptr;
    std::shared_ptr<Match::CMatchBoard> board = object ? object->GetBoard() : nullptr;
    const PowerUpInfo* info = FindPowerUpInfo(powerUpType);
    if (!board || !info || BlockedByMorningStar(board->GetActivePowerUp(), powerUpType) || AlreadyRunning(powerUpType))
        return false;
    // Sent before the new picture is attached: disarming removes the cursor child by the name
    // "powerup", which the new picture bears too.
    object->ReceiveMessage(Message("ui_clicked", info->TextKey));
    // A button that is not ready still counts as clicked, so an earlier power-up is disarmed
    // though nothing new begins.
    if (!buttonReady) return true;
    board->SetBoardValue(Match::BVT_PowerUpClicked, powerUpType, 0.0f, {0, 0});
    g_GameSound().PlaySound(Sounds::kButtonClick, false);
    if (info->Flag1) {
        auto cursor = Core::CreateNode();
        cursor->SetName("powerup");
        SetAtlasFrame(kMatch3UiAtlasPath,
                      powerUpType == kPowerUpButtonClickMorningStar ? Parts::PowerUpCursor(info->IconName)
                                                                    : Parts::Named(info->IconName),
                      *cursor);
        cursor->SetZOrder(kCursorZOrder);
        GetCursorRoot()->attach_node(cursor);
        board->SetActivePowerUp(powerUpType);
        object->ReceiveMessage(Message("mouse_powerup_activated", info->TextKey));
    }
    if (info->Flag2) {
        auto powerUp = Match::CPowerUpsBase::Create(powerUpType, 0, 0, board.get());
        // The button is discharged only when the power-up was really started; one that cannot be
        // used leaves the charge as it was.
        if (powerUp && powerUp->CanUse()) {
            board->GetPanelWorker().AddParallelAction(powerUp);
            if (auto panel = GetPowerUpPanel())
                if (auto button = panel->GetButton(powerUpType)) button->Discharge();
        }
    }
    return true;
}

bool IsPowerUpRunning(int powerUpType) {
    // A finished power-up can still be in the list while something holds it, so being listed is
    // not enough.
    for (const Match::CPowerUpsBase* powerUp : Match::CPowerUpsBase::LivingPowerUps())
        if (powerUp && powerUp->GetType() == powerUpType && !powerUp->IsFinished()) return true;
    return false;
}
