#pragma once
// Match::CResourcesStrategy: turns play into the player's economy. Fifth in the strategy list,
// made anew with every level (Match::MakeResourcesStrategy).
//
//   - A match pays: its cells are counted together by gem (two lines of three gold in one
//     OnMatch are six gold). Gold, wood or rock counted three or more times pays the gem's
//     entry of the profile's list 5 plus one for every further gem, 0.7 s later, and charges
//     the power-ups and the jump meter by the gems above two. Gems 4 and 5 pay nothing; they
//     charge when taken (BVT_ChipGet).
//   - Payments from elsewhere (BVT_AddResource: veins, runes, obstacles, the resources panel)
//     arrive 0.7 s later too, truncated to whole units, in the order they were asked for.
//     Every delayed payment runs on the strategy's own worker, so the board's strategy pause
//     holds it and the end of the level drops it unpaid.
//   - Every payment goes through the resources panel ("Resources" of "match3_ui"), which adds
//     it to the profile and shows the total; without the panel it still reaches the profile.
//     Each one then reports BVT_ResourcesChanged (id the kind, value the signed amount).
//   - BVT_Resurrect costs 200 gold at once and puts the timer back to its last minute;
//     BVT_InitTimer (and Init) start the level timer, shown unless the profile is relaxed.
//
// The snapshot of the player's resources at a level's first start is the match layer
// object's; the strategy only keeps whether this level began with "init_map".

#include <memory>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Match {

class CResourcesStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr float kPaymentDelay = 0.7f;
    static constexpr int kResurrectPrice = 200;
    // Charge points of one gem above two in a match, of a taken gem 4 and of a taken gem 5.
    static constexpr float kMatchCharge = 5.6666665f * 0.25f;
    static constexpr float kChip4Charge = 8.5f;
    static constexpr float kChip5Charge = 1.4166666f;
    // Jump-point factors of one gem above two, a taken gem 4 and a taken gem 5.
    static constexpr float kMatchJump = 0.33333334f;
    static constexpr float kChip4Jump = 0.33333334f;
    static constexpr float kChip5Jump = 1.0f;
    static constexpr int kChargeFull = 1000;

    explicit CResourcesStrategy(bool firstStart) : m_FirstStart(firstStart) {}

    void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) override;
    void Update(CMatchBoard& board, const float& dt) override;
    // Starts the level timer and shows the three counts (three zero payments, each reported).
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // Pays (negative: takes) the amount, truncated toward zero, at once.
    void AddResource(int kind, float amount);
    // The same after 0.7 s on the strategy's worker.
    void AddResourceDelayed(CMatchBoard& board, int kind, int amount);
    // Every unlocked power-up of types 1 .. n - 1 (n the game database's power-up records,
    // type 0 counted) gains trunc(points) - trunc((type - 1) x step x points), with step
    // 0.75 / (n - 2) (0 for two records), in 16-bit arithmetic, capped at 1000. Locked
    // charges (negative) and types the profile has no entry for stay as they are.
    void ChargePowerUps(float points);
    // The jump meter gains the profile's list 5 entry 4 times the factor.
    void AddJumpPoints(float factor);

    bool IsFirstStart() const { return m_FirstStart; }

private:
    bool m_FirstStart;
    // The board that drives this strategy (it owns it); set by every call from the board.
    CMatchBoard* m_Board = nullptr;
};

std::shared_ptr<CResourcesStrategy> MakeResourcesStrategy(bool firstStart);

}  // namespace Match
