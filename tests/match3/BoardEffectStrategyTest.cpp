// The board-effect strategy with the game's effect files and a recording resources panel:
// a glowing piece's burst (sound, effect, place, one wave, the glow let go) and the flight of
// taken chips to their counters, refused at a full jump meter and when nothing can charge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "match3/CellActionTestSupport.h"
#include "match3/PowerUpTestSupport.h"
#include "match3/board/CellActions.h"
#include "match3/strategies/BoardEffectStrategy.h"
#include "media/Emitter.h"
#include "platform/particles/ParticleEmitter.h"

namespace {

// The tests send board values to a board that carries the effect strategy and observe what comes
// out: effects in the board's list, running wave actions, sounds, and flights recorded by this
// panel. The fixture attaches the panel and a power-up panel double to the match3_ui layer, where
// the strategy's flights reach them. A glowing-piece value yields a burst at the piece, and a
// chip-get value yields a flight from the chip's screen position if its counter can take it. The
// global profile and power-up records are swapped for each test and put back afterwards.
class FlightPanel : public Core::CControl, public IResourcesPanel {
public:
    FlightPanel() : CControl("Resources") {}
    void FlyChipToCounter(const glm::vec2& screenPosition, int chipKind) override {
        flights.push_back({screenPosition, chipKind});
    }
    struct Flight {
        glm::vec2 from;
        int kind;
    };
    std::vector<Flight> flights;
};

class BoardEffectStrategyTest : public boardtest::CellActionFixture {
protected:
    void SetUp() override {
        CellActionFixture::SetUp();
        oldUser_ = g_Setting().User();
        oldPowerUps_ = g_GameDatabase().PowerUps;
        g_GameDatabase().PowerUps = poweruptest::PowerUpRecords();
        // Bought upgrades change the jump meter's limit, so each test starts with none and sets
        // upgrade 5 itself where it needs it.
        g_Setting().User().Lists[IdList::BoughtUpgrades].clear();
        panel = std::make_shared<FlightPanel>();
        powerUps = std::make_shared<poweruptest::PanelDouble>(log);
        Core::GetLayer("match3_ui")->AttachNode(panel);
        Core::GetLayer("match3_ui")->AttachNode(powerUps);
        board->AddStrategy(Match::MakeBoardEffectStrategy());
    }
    void TearDown() override {
        g_GameDatabase().PowerUps = oldPowerUps_;
        g_Setting().User() = oldUser_;
        CellActionFixture::TearDown();
    }
    // Counts only the running actions whose dynamic type is a board wave; other actions on the
    // board do not disturb the result.
    int Waves() const {
        const auto& running = board->GetRunningActions();
        return static_cast<int>(std::count_if(running.begin(), running.end(), [](const ActionPtr& a) {
            return std::dynamic_pointer_cast<Match::CBoardWaveAction>(a) != nullptr;
        }));
    }

    std::shared_ptr<FlightPanel> panel;
    std::shared_ptr<poweruptest::PanelDouble> powerUps;

private:
    UserSetting oldUser_;
    std::vector<PowerUpInfo> oldPowerUps_;
};

TEST_F(BoardEffectStrategyTest, AGlowingPieceBurstsWithItsSoundEffectAndOneWave) {
    UseSounds({"bomb"});
    const struct {
        int id;
        const char* effect;
    } cases[] = {{3, "GlowBoom3"}, {4, "GlowBoom4"}, {5, "GlowBoom5"}, {6, "GlowBoom6"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        Match::Cell* piece = Chip(4 + n, 3, 2);
        // A shifted chip shows that the burst follows the piece as drawn and not just its cell:
        // for n = 0 it lies at 4 x 76 + 5 = 309 and 3 x 76 - 3 = 225.
        piece->chipOffset = {5.0f, -3.0f};
        Match::createGlowingPiece(piece, 5 + n);
        ASSERT_NE(piece->chipEffect, nullptr);
        // Effects and actions left by the setup or the previous case are dropped here, so the
        // counts of one below belong to this explosion alone.
        board->GetBoardEffects().clear();
        board->ClearActions();

        board->SetBoardValue(Match::BVT_GlowingPieceExplode, c.id, 0.0f, {4 + n, 3});
        ASSERT_EQ(board->GetBoardEffects().size(), 1u);
        const auto& effect = board->GetBoardEffects().front();
        ASSERT_NE(effect->GetEmitter(), nullptr) << "the effect file is missing";
        EXPECT_EQ(effect->GetEmitter()->Desc().name, c.effect);
        EXPECT_FALSE(effect->IsLooped());
        EXPECT_EQ(effect->GetPosition(), glm::vec2((4 + n) * 76 + 5.0f, 3 * 76 - 3.0f));
        EXPECT_EQ(Waves(), 1);
        // The explosion releases the glow that createGlowingPiece attached; without this the piece
        // would go on glowing after its burst.
        EXPECT_EQ(piece->chipEffect, nullptr);
        ++n;
    }
    EXPECT_EQ(Playing("bomb"), 4);

    // A position without a cell: nothing at all.
    board->GetBoardEffects().clear();
    board->ClearActions();
    // Id 3 is valid, so it is the position alone that stops the burst; the sound count staying at
    // 4 shows that the check comes before the sound too.
    board->SetBoardValue(Match::BVT_GlowingPieceExplode, 3, 0.0f, {-1, 500});
    EXPECT_TRUE(board->GetBoardEffects().empty());
    EXPECT_EQ(Waves(), 0);
    EXPECT_EQ(Playing("bomb"), 4);
}

TEST_F(BoardEffectStrategyTest, TakenChipsFlyToTheirCountersUnlessNothingCanTakeThem) {
    const struct {
        const char* what;
        int chip;
        // The meter matters for chip 5 alone: it flies while the meter is below 100, or below 200
        // with upgrade 5. Gold and rock fly at 100 as well, and chip 4 depends on a chargeable
        // button instead.
        float jumpMeter;
        bool biggerMeter;  // upgrade 5
        bool chargeable;   // the bomb's button can still charge
        bool flies;
    } cases[] = {
        {"gold", 1, 100.0f, false, false, true},
        {"rock", 3, 100.0f, false, false, true},
        {"jump gem below 100", 5, 99.5f, false, false, true},
        {"jump gem at 100", 5, 100.0f, false, false, false},
        {"jump gem at 100, bigger meter", 5, 100.0f, true, false, true},
        {"jump gem at 199, bigger meter", 5, 199.0f, true, false, true},
        {"jump gem at 200, bigger meter", 5, 200.0f, true, false, false},
        {"power-up gem, nothing to charge", 4, 0.0f, false, false, false},
        {"power-up gem, one to charge", 4, 0.0f, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->flights.clear();
        // GetJumpMeter returns a reference, so the assignment writes the value into the profile
        // that the strategy consults.
        g_Setting().User().GetJumpMeter() = c.jumpMeter;
        g_Setting().SetUpgradeBought(5, c.biggerMeter);
        powerUps->buttons[0]->chargeable = c.chargeable;
        Chip(7, 2, c.chip);
        board->SetBoardValue(Match::BVT_ChipGet, c.chip, 0.0f, {7, 2});
        ASSERT_EQ(panel->flights.size(), c.flies ? 1u : 0u);
        // A refused chip leaves the list empty, so the element checks below must be skipped.
        if (!c.flies) continue;
        EXPECT_EQ(panel->flights[0].kind, c.chip);
        // At scale 1 and without an offset, screen and board pixels agree: cell (7, 2) lies at
        // (532, 152).
        EXPECT_EQ(panel->flights[0].from, glm::vec2(7 * 76, 2 * 76));
    }
}

TEST_F(BoardEffectStrategyTest, AFlightStartsWhereTheChipIsOnScreenUnderZoomAndPan) {
    board->SetOffset(-300.0f, 40.0f);
    board->SetScale(1.5f, 1.5f);
    Chip(10, 6, 2);
    board->SetBoardValue(Match::BVT_ChipGet, 2, 0.0f, {10, 6});
    // Board pixels x scale + the zoomed offset (offset x scale - 0.5 x half the layout).
    ASSERT_EQ(panel->flights.size(), 1u);
    // Cell (10, 6) lies at board pixel (760, 456). Zoom about the layout's centre subtracts (1.5 -
    // 1) x 960 = 480 and 0.5 x 540 = 270, so the flight starts at x = 1140 - 930 = 210 and y = 684
    // - 210 = 474.
    EXPECT_EQ(panel->flights[0].from, glm::vec2(760.0f * 1.5f + (-450.0f - 480.0f), 456.0f * 1.5f + (60.0f - 270.0f)));

    // No cell there, or no panel: nothing flies and nothing breaks.
    board->SetBoardValue(Match::BVT_ChipGet, 2, 0.0f, {-3, 1000});
    // The fixture still holds the panel after it leaves the layer, so its flights can be read
    // below; the count stays at the one recorded before.
    Core::GetLayer("match3_ui")->RemoveChild(panel);
    board->SetBoardValue(Match::BVT_ChipGet, 2, 0.0f, {10, 6});
    EXPECT_EQ(panel->flights.size(), 1u);
}

}  // namespace
