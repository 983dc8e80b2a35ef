#pragma once
// Match::CBonusUpgradesStrategy: what two village upgrades do on the board. Last (sixteenth)
// in the strategy list, made anew with every level (Match::MakeBonusUpgradesStrategy).
//
// Upgrade 9, the glowing piece's splash: the clearing action of a glowing piece may report
// BVT_SplashChance for its cell (a 20 % chance, only with the upgrade). The strategy keeps
// that cell and the piece's size (the first of CA_GlowingPiece5, 6, 7, X the cell still
// carries; the size stays as it was when it carries none); a later report replaces an earlier
// one. At the next BVT_BoardSettled the effect "CellSplash" plays once at the cell's chip and
// the cell becomes a glowing piece of that size again (createGlowingPiece, with its sound);
// one splash per settle.
//
// Upgrade 11, the power-up refill: on BVT_PowerUpUsed, with the upgrade bought (the chance is
// not drawn without it), a 10 % chance (RandomChance) that 0.5 s later, on this strategy's
// own worker, the power-up's charge in the profile's list 6 becomes full (1000). A type
// without an entry in the list is left alone. The button's drain of the fired charge, which
// runs over the same half second, is stopped first, so that its last step does not write
// the charge back to 0.

#include <memory>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Match {

class CBonusUpgradesStrategy : public IBoardStrategy {
public:
    static constexpr int kSplashUpgrade = 9;
    static constexpr int kRefillUpgrade = 11;
    static constexpr int kRefillPercent = 10;
    static constexpr float kRefillDelay = 0.5f;
    static constexpr int kFullCharge = 1000;

    void Update(CMatchBoard& board, const float& dt) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // The power-up's charge becomes full, where the profile's list 6 has its entry; the
    // match screen's button stops draining first.
    static void RefillPowerUp(int type);

    // ---- inspection ----
    const Cell* GetSplashCell() const { return m_SplashCell; }
    int GetSplashSize() const { return m_SplashSize; }

private:
    void Splash(CMatchBoard& board);

    CActionWorker m_Actions;
    Cell* m_SplashCell = nullptr;
    int m_SplashSize = 8;
};

std::shared_ptr<CBonusUpgradesStrategy> MakeBonusUpgradesStrategy();

}  // namespace Match
