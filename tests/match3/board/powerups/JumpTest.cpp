// The jump power-up in fixed steps, through doubles of the power-up panel and the jump meter:
// its refusal at a full meter with and without the doubled meter, the boots' flight from
// the button to the meter's boots icon, the top-up at 1.2 s and the finish after 3.001 s,
// and the boots leaving even when the board goes mid-flight.
#include <gtest/gtest.h>

#include <memory>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "match3/board/powerups/Jump.h"
#include "match3/board/powerups/PowerUpBoardFixture.h"
#include "media/Emitter.h"

namespace {

using powerup2test::JumpMeterDouble;
using powerup2test::NodePanel;

class JumpTest : public powerup2test::PowerUpBoardFixture {
protected:
    void SetUp() override {
        PowerUpBoardFixture::SetUp();
        auto ui = Core::GetLayer("match3_ui");
        top = Core::CreateNode();
        top->SetName("TopEffectsNode");
        ui->AttachNode(top);
        panel = std::make_shared<NodePanel>();
        ui->AttachNode(panel);
        meter = std::make_shared<JumpMeterDouble>();
        ui->AttachNode(meter);
        g_Setting().User().GetJumpMeter() = 40.0f;
        g_Setting().SetUpgradeBought(5, false);
    }
    void TearDown() override {
        g_Setting().User().GetJumpMeter() = 0.0f;
        g_Setting().SetUpgradeBought(5, false);
        PowerUpBoardFixture::TearDown();
    }
    Match::CJump* Jump(const std::shared_ptr<Match::CPowerUpsBase>& p) { return dynamic_cast<Match::CJump*>(p.get()); }

    std::shared_ptr<Core::CNode> top;
    std::shared_ptr<NodePanel> panel;
    std::shared_ptr<JumpMeterDouble> meter;
};

TEST_F(JumpTest, IsRefusedOnlyWhileTheMeterIsFullUpToItsCap) {
    struct Case {
        float meter;
        bool doubled;
        bool usable;
    };
    const Case cases[] = {
        {100.0f, false, false}, {99.9f, false, true}, {0.0f, false, true},   {100.0f, true, true},
        {150.0f, true, true},   {199.9f, true, true}, {200.0f, true, false},
    };
    for (const Case& c : cases) {
        g_Setting().User().GetJumpMeter() = c.meter;
        g_Setting().SetUpgradeBought(5, c.doubled);
        auto jump = Match::CPowerUpsBase::Create(2, 0, 0, board.get());
        EXPECT_EQ(jump != nullptr, c.usable) << c.meter << (c.doubled ? " doubled" : "");
    }
    // A refused jump leaves nothing on the screen.
    EXPECT_TRUE(top->GetChildren().empty());
}

TEST_F(JumpTest, TheBootsFlyFromTheButtonToTheMeterWhichIsToppedUpAtOnePointTwoSeconds) {
    UseSounds({"jump_refill"});
    auto p = Fire(2, 0, 0);
    ASSERT_NE(p, nullptr);
    Match::CJump* jump = Jump(p);
    EXPECT_EQ(Playing("jump_refill"), 1);
    ASSERT_EQ(Values(Match::BVT_PowerUpUsed).size(), 1u);
    EXPECT_EQ(Values(Match::BVT_PowerUpUsed)[0].id, 2);
    // Above the panels, at the jump's button (panel + button).
    const auto boots = jump->GetBoots();
    ASSERT_NE(boots, nullptr);
    EXPECT_EQ(boots->GetParent(), top);
    const glm::vec2 start(200.0f + 200.0f, 900.0f + 20.0f), end(1500.0f + 40.0f, 60.0f + 30.0f);
    EXPECT_EQ(boots->GetPosition(), start);
    // It carries a trail that stays where it was left.
    ASSERT_EQ(boots->GetChildren().size(), 1u);
    auto trail = std::dynamic_pointer_cast<CEmitter>(boots->GetChildren().front());
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->GetPositionMode());
    EXPECT_FALSE(trail->IsLooped());

    Step(0.75f);
    const glm::vec2 midway = boots->GetPosition();
    EXPECT_GT(midway.x, start.x + 100.0f);
    EXPECT_LT(midway.x, end.x - 100.0f);
    Step(0.44f);
    EXPECT_EQ(meter->topUps, 0);
    // The top-up follows the wait a frame after it ends.
    Step(0.04f);
    EXPECT_EQ(meter->topUps, 1);
    Step(0.28f);
    EXPECT_NEAR(boots->GetPosition().x, end.x, 0.01f);
    EXPECT_NEAR(boots->GetPosition().y, end.y, 0.01f);
    // Finished on the first update past 3.001 s, the boots gone; one top-up only.
    Step(1.49f);
    EXPECT_FALSE(jump->IsFinished());
    EXPECT_EQ(boots->GetParent(), top);
    Step(0.03f);
    EXPECT_FALSE(board->GetPanelWorker().HasActions());
    EXPECT_EQ(boots->GetParent(), nullptr);
    EXPECT_EQ(meter->topUps, 1);
}

TEST_F(JumpTest, ABoardTornDownMidFlightTakesTheBootsAndTopsNothingUp) {
    auto p = Fire(2, 0, 0);
    const auto boots = Jump(p)->GetBoots();
    Step(0.7f);
    ASSERT_EQ(boots->GetParent(), top);
    board->TearDown();
    EXPECT_EQ(boots->GetParent(), nullptr);
    EXPECT_TRUE(top->GetChildren().empty());
    EXPECT_EQ(meter->topUps, 0);
}

TEST_F(JumpTest, WithoutTheButtonOrTheBootsIconNothingFliesButTheMeterIsStillToppedUp) {
    auto ui = Core::GetLayer("match3_ui");
    ui->RemoveChild(panel);
    auto p = Fire(2, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Jump(p)->GetBoots(), nullptr);
    EXPECT_TRUE(top->GetChildren().empty());
    Step(1.3f);
    EXPECT_EQ(meter->topUps, 1);
    // Without the meter there is nothing to top up; the jump still ends on time.
    ui->RemoveChild(meter);
    ASSERT_NE(Fire(2, 0, 0), nullptr);
    Step(3.1f);
    EXPECT_FALSE(board->GetPanelWorker().HasActions());
    EXPECT_EQ(meter->topUps, 1);
}

}  // namespace
