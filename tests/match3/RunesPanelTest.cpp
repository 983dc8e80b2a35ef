// The rune row: blockers for the level's rune stones, runes flying into consecutive slots,
// clearing mid-flight, and its click and hover rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "PanelTestSupport.h"

namespace {

// Drives the rune row through CollectRune, ClearRunes and the mouse calls, stepping time with Run,
// and reads the outcome mostly from the node tree. A rune's parent tells its state: the top
// effects node while it flies, a slot once it has settled, null once it is dropped. The stone
// count lives in the global game field and takes effect through ClearRunes, so a test that needs
// certain slots open sets the field first and then clears.
class RunesPanelTest : public paneltest::PanelFixture {
protected:
    std::shared_ptr<Core::CNode> Rune(glm::vec2 at = {300.0f, 300.0f}) {
        auto rune = std::make_shared<Core::CNode>("CR-1");
        rune->SetPivot({38.0f, 38.0f});
        rune->SetScale({0.5f, 0.5f});
        rune->SetPosition(at);
        TopEffects()->attach_node(rune);
        return rune;
    }
    std::vector<bool> Blocked() {
        std::vector<bool> out;
        for (const auto& slot : runes->GetSlots()) out.push_back(slot->GetChild("Blocker") != nullptr);
        return out;
    }
    // Counts whole-message matches. The two iterators come from separate calls, so
    // TutorialMessages must hand out the same container each time.
    int Count(const std::string& message) {
        return static_cast<int>(std::count(TutorialMessages().begin(), TutorialMessages().end(), message));
    }
};

TEST_F(RunesPanelTest, BlockersCoverTheSlotsBeyondTheLevelsRuneStones) {
    struct Case {
        int stones;
        std::vector<bool> blocked;
    };
    // Slot i is blocked when i >= stones, so 3 covers slots 3 and 4. Counts outside 0 to 5 act
    // like the nearest end: 7 opens every slot, -2 covers every slot.
    const Case cases[] = {
        {3, {false, false, false, true, true}},   {0, {true, true, true, true, true}},
        {5, {false, false, false, false, false}}, {7, {false, false, false, false, false}},
        {-2, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        Match::GetGameField().runeStonesInLevel = c.stones;
        runes->ClearRunes();
        EXPECT_EQ(Blocked(), c.blocked) << c.stones;
        // Repeated clears must replace a blocker, not stack another on it.
        for (const auto& slot : runes->GetSlots()) EXPECT_LE(slot->GetChildren().size(), 1u);
    }
    EXPECT_EQ(runes->GetSlots()[4]->GetName(), "Slot_4");
    EXPECT_EQ(runes->GetSlots()[4]->GetPosition(), glm::vec2(400.0f, 0.0f));
}

TEST_F(RunesPanelTest, RunesOfOneFrameSettleInConsecutiveSlots) {
    Match::GetGameField().runeStonesInLevel = 3;
    runes->ClearRunes();
    auto a = Rune();
    auto b = Rune();
    runes->CollectRune(a);
    // Collected before the first rune has landed, so a slot has to be reserved at collection, not
    // at landing.
    runes->CollectRune(b);
    EXPECT_EQ(runes->GetCollectedCount(), 2);
    EXPECT_EQ(paths, (std::vector<std::string>{"RuneCollect", "RuneCollect"}));
    Run(1.3f);
    EXPECT_EQ(a->GetParent(), TopEffects());
    Run(0.2f);
    EXPECT_EQ(a->GetParent(), runes->GetSlots()[0]);
    EXPECT_EQ(b->GetParent(), runes->GetSlots()[1]);
    EXPECT_EQ(a->GetPosition(), runes->GetSlots()[0]->GetPivot());
    // 70 % of an 88-unit slot for a 76-unit rune.
    EXPECT_NEAR(a->GetScale().x, 0.7f * 88.0f / 76.0f, 1e-4f);
    EXPECT_TRUE(runes->GetFlyingRunes().empty());
    EXPECT_EQ(Count("CollectChronicalRune:"), 2);
}

TEST_F(RunesPanelTest, AClearMidFlightDropsTheRuneWithoutSplashOrMessage) {
    auto rune = Rune();
    runes->CollectRune(rune);
    Run(0.6f);
    runes->ClearRunes();
    EXPECT_EQ(rune->GetParent(), nullptr);
    EXPECT_EQ(runes->GetCollectedCount(), 0);
    // Outlasts a whole flight, so a landing left pending by the clear would show up here.
    Run(2.0f);
    EXPECT_EQ(rune->GetParent(), nullptr);
    EXPECT_EQ(Count("CollectChronicalRune:"), 0);
    for (const auto& slot : runes->GetSlots()) EXPECT_EQ(slot->GetChildren().size(), 1u);  // the blocker
}

TEST_F(RunesPanelTest, ASixthRuneHasNowhereToGo) {
    for (int i = 0; i < 5; ++i) runes->CollectRune(Rune());
    auto sixth = Rune();
    runes->CollectRune(sixth);
    EXPECT_EQ(sixth->GetParent(), nullptr);
    EXPECT_EQ(runes->GetCollectedCount(), 5);
    EXPECT_EQ(runes->GetFlyingRunes().size(), 5u);
}

TEST_F(RunesPanelTest, ARuneSettlesWithoutATutorialsLayer) {
    auto rune = Rune();
    runes->CollectRune(rune);
    // Cleared after the launch, so the missing layer is met when the rune lands.
    Core::ClearLayerRegistry();
    Run(1.5f);
    EXPECT_EQ(rune->GetParent(), runes->GetSlots()[0]);
}

TEST_F(RunesPanelTest, SlotPressesAreTakenEvenDisabledHoversOnlyEnabled) {
    runes->Update(0.0f);
    const glm::ivec2 slot(1450 + 200, 1020);
    // Halfway between the first two slots, which stand 100 apart: an 88-unit slot reaches 44 to
    // each side, so 50 hits neither.
    const glm::ivec2 between(1450 + 50, 1020);
    EXPECT_TRUE(runes->MouseDown(slot, 1));
    EXPECT_TRUE(runes->MouseMove(slot));
    EXPECT_FALSE(runes->MouseDown(between, 1));
    EXPECT_FALSE(runes->MouseMove(between));
    runes->SetEnable(false);
    EXPECT_TRUE(runes->MouseDown(slot, 1));
    EXPECT_FALSE(runes->MouseMove(slot));
}

}  // namespace
