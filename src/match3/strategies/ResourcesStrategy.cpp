/*
 * Turns matches, taken chips and board values into resources, power-up charge and jump points.
 * OnMatch and OnBoardValue work out the amounts; delayed payments wait on the strategy's own
 * worker, which advances in Update, and end in AddResource, which pays and then reports to the
 * board. Charge and jump points are given without the delay. The calls from the board store its
 * pointer, so that a payment coming due later knows where to report.
 */
#include "match3/strategies/ResourcesStrategy.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Node.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"

namespace Match {
namespace {

// Toward zero; a value beyond an int (or not a number, which a script may send) gives the
// nearest int or 0 instead of undefined behaviour.
int TruncToInt(float value) {
    // Tested first because a NaN fails both range comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    // This is the largest float below 2^31; floats are 128 apart there, and the greatest int has
    // no exact float of its own to compare with.
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The same into 16 bits, where the charges are kept.
std::int16_t TruncToShort(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 32767.0f) return std::numeric_limits<std::int16_t>::max();
    if (value <= -32768.0f) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(value);
}

// A gem's entry in the profile's list 5: its level, 1 in a new profile.
int UpgradeValue(int index) { return g_Setting().User().ListEntry(IdList::UpgradeValues, index, 1); }

void ShowTimer(ITimerPanel& timer) {
    // Visibility belongs to the node, hence the cast; a timer panel that is not a node is left as
    // it is. In relaxed mode the timer has been started all the same and is only hidden.
    if (auto* node = dynamic_cast<Core::CNode*>(&timer)) node->SetVisible(!g_Setting().User().GetRelaxedMode());
}

void ResourcesStrategyStartTimer() {
    auto timer = GetTimerPanel();
    if (!timer) return;
    timer->Start(0.0f);
    ShowTimer(*timer);
}

}  // namespace

void CResourcesStrategy::OnMatch(CMatchBoard& board, int, glm::ivec2, const CellList& cells) {
    m_Board = &board;
    // Indexed by the chip type itself, so slot 0 stays unused.
    std::array<int, 6> counts{};
    for (const Cell* cell : cells)
        if (cell && cell->HasChip() && cell->chipType >= 1 && cell->chipType <= 5) ++counts[cell->chipType];
    for (int type = 1; type <= 3; ++type) {
        const int m = counts[type];
        if (m < 3) continue;
        const int e = m - 2;
        // Five of one gem with a list entry of 2 give e = 3 and pay 2 + 3 - 1 = 4, with 4.25
        // charge points and a jump factor of 1. The type less one serves both as resource kind and
        // as list index.
        AddResourceDelayed(board, type - 1, UpgradeValue(type - 1) + e - 1);
        ChargePowerUps(static_cast<float>(e) * kMatchCharge);
        AddJumpPoints(static_cast<float>(e) * kMatchJump);
    }
}

void CResourcesStrategy::Update(CMatchBoard& board, const float& dt) {
    m_Board = &board;
    UpdateActions(dt);
}

void CResourcesStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    m_Board = &board;
    ResourcesStrategyStartTimer();
    for (int kind = KX::RT_Gold; kind <= KX::RT_Rock; ++kind) AddResource(kind, 0.0f);
}

void CResourcesStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2&) {
    m_Board = &board;
    switch (type) {
        case BVT_ChipGet:
            if (id == 4) {
                ChargePowerUps(kChip4Charge);
                AddJumpPoints(kChip4Jump);
            } else if (id == 5) {
                AddJumpPoints(kChip5Jump);
                ChargePowerUps(kChip5Charge);
            }
            break;
        case BVT_AddResource:
            AddResourceDelayed(board, id, TruncToInt(value));
            break;
        case BVT_Resurrect:
            AddResource(KX::RT_Gold, -static_cast<float>(kResurrectPrice));
            if (auto timer = GetTimerPanel()) timer->RestoreLastMinute();
            break;
        case BVT_InitTimer:
            ResourcesStrategyStartTimer();
            break;
        default:
            break;
    }
}

void CResourcesStrategy::AddResource(int kind, float amount) {
    const int whole = TruncToInt(amount);
    if (auto panel = GetResourcesPanel(kMatch3UiLayerName)) {
        panel->AddResource(static_cast<KX::ResourceType>(kind), whole);
    } else {
        // Without the panel only the display is missing: the gain still counts.
        g_Setting().AddResource(kind, whole);
    }
    // Holds the looked-up board alive until the report below is done; needed only when no call
    // from the board has set m_Board yet.
    std::shared_ptr<CMatchBoard> found;
    CMatchBoard* board = m_Board;
    if (!board) {
        found = GetMatchBoard();
        board = found.get();
    }
    // Sent after the payment, so that a listener reads the new total. The value is the amount
    // before truncation. OnBoardValue here ignores this type, so the report sets off no further
    // payment.
    if (board) board->SetBoardValue(BVT_ResourcesChanged, kind, amount, {0, 0});
}

void CResourcesStrategy::AddResourceDelayed(CMatchBoard&, int kind, int amount) {
    // Each payment has its own wait beside the others, so several can be pending at once. The step
    // captures this, which relies on the worker being part of the same object.
    AddParallelAction(DoWait(kPaymentDelay))->AddNext(DoExecute([this, kind, amount] {
        AddResource(kind, static_cast<float>(amount));
    }));
}

void CResourcesStrategy::ChargePowerUps(float points) {
    const int n = static_cast<int>(g_GameDatabase().PowerUps.size());
    if (n <= 1) return;
    // With two records only type 1 is charged, and it gains the whole amount.
    const float step = n > 2 ? 0.75f / static_cast<float>(n - 2) : 0.0f;
    // The fraction is dropped, not carried over: a match of three brings 1.42 points and charges
    // 1, a match of four brings 2.83 and charges 2.
    const std::int16_t whole = TruncToShort(points);
    UserSetting& user = g_Setting().User();
    for (int type = 1; type < n; ++type) {
        // The default of -1 makes a missing entry look locked, so one test covers both.
        const std::int16_t charge = user.ListEntry(IdList::PowerUpCharges, type, -1);
        if (charge < 0) continue;
        // Higher types gain less, the last about a quarter. With five records the step is 0.25,
        // and 8.5 points give types 1 to 4 gains of 8, 8 - 2 = 6, 8 - 4 = 4 and 8 - 6 = 2.
        const std::int16_t less = TruncToShort(static_cast<float>(type - 1) * step * points);
        std::int16_t next = static_cast<std::int16_t>(charge + whole - less);
        if (next > kChargeFull) next = kChargeFull;
        user.SetListEntry(IdList::PowerUpCharges, type, next);
    }
}

void CResourcesStrategy::AddJumpPoints(float factor) {
    // Without a meter panel the points are lost, unlike resources, which AddResource then books in
    // the profile.
    if (auto meter = GetJumpMeterPanel()) meter->AddJumpPoints(static_cast<float>(UpgradeValue(4)) * factor);
}

std::shared_ptr<CResourcesStrategy> MakeResourcesStrategy(bool firstStart) {
    return std::make_shared<CResourcesStrategy>(firstStart);
}

}  // namespace Match
