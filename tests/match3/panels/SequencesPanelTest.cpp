// The sequence row: its slots and LEDs, steps, breaks and completions with their board values,
// the reward's timeline (pack, "+N", gain, ribbon) and the level's last row, with and without
// the sixth row of village upgrade 6.

#include <gtest/gtest.h>

#include <algorithm>

#include "match3/board/BoardValueType.h"
#include "match3/board/Match3Lookups.h"
#include "match3/panels/ResourcesTestSupport.h"
#include "match3/strategies/RibbonMesh.h"

namespace {

class SequencesPanelTest : public resourcestest::ResourcesFixture {
protected:
    void SetUp() override {
        ResourcesFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Going on would use a panel
        // or a row that was never made.
        if (HasFatalFailure()) return;
        AddMatchObject();
        // Borrowed from the match object, which owns the board and lives until TearDown.
        b = object->GetBoard().get();
    }
    // A new level's row, settled in place as the level start does.
    void StartLevel(bool sixRows = false) {
        // Only buys the upgrade and never takes it back, so a test that switches between five and
        // six rows must clear it itself.
        if (sixRows) g_Setting().SetUpgradeBought(6, true);
        Core::SeedRand(11);
        sequences->CreateSequences(true);
        // A chain's next link starts in the step after the one before it ended, however long that
        // step was. So one update ends the waits and the second ends the slides.
        sequences->Update(10.0f);
        sequences->Update(10.0f);
    }
    // Valid only while the row is unfinished. After the fifth step the progress is 5, which is
    // past the last gem.
    int Next() const { return sequences->GetSequence()[static_cast<std::size_t>(sequences->GetProgress())]; }
    // A gem type other than the row's next one.
    int Other() const { return Next() % 5 + 1; }
    // The -1 says that there is no second gem type in the match.
    void Step() { sequences->OnChipsMatched(*b, Next(), -1); }
    // Completes the row and waits for the next one.
    void CompleteRow() {
        for (int i = 0; i < 5; ++i) Step();
        // The next row comes 2.9 s after the completion, so 3.0 s is just enough for Next() to be
        // valid again.
        Run(3.0f);
    }
    std::vector<bool> LitLeds() {
        std::vector<bool> lit;
        for (const auto& led : sequences->GetControl("Leds")->GetChildren())
            lit.push_back(led->GetChild("On")->IsVisible());
        return lit;
    }
    float Glow(int slot) {
        return sequences->GetSlots()[static_cast<std::size_t>(slot)]->GetChild("BackGlow")->GetOpacity();
    }
    std::size_t Count(int type) const { return Heard(type).size(); }

    Match::CMatchBoard* b = nullptr;
};

TEST_F(SequencesPanelTest, FiveSlotsWaitAboveAndSlideInOneAfterAnother) {
    // A panel as the layer file builds it, before any level.
    uitest::Xml xml(
        R"(<Sequences name="Sequences"><Objects><EmptyNode name="Slots"/><EmptyNode name="Leds"/></Objects></Sequences>)");
    // Replaces the fixture's row by one that belongs to no panel. Run would step the panel's own
    // row instead, so this test updates the new one directly.
    sequences = std::dynamic_pointer_cast<CSequencesPanel>(Core::CreateControl("Sequences", xml.root()));
    ASSERT_NE(sequences, nullptr);
    const auto& slots = sequences->GetSlots();
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(sequences->GetControl("Slots")->GetChildren().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slots[static_cast<std::size_t>(i)]->GetName(), std::to_string(i));
        // The slots lie 76 apart, so slot 3 is at x = 228, and they wait 100 above their place.
        EXPECT_EQ(slots[static_cast<std::size_t>(i)]->GetPosition(), glm::vec2(76.0f * float(i), -100.0f)) << i;
    }
    EXPECT_TRUE(sequences->GetSequence().empty());
    Core::SeedRand(2);
    sequences->CreateSequences(true);
    ASSERT_EQ(sequences->GetSequence().size(), 5u);
    for (int gem : sequences->GetSequence()) EXPECT_TRUE(gem >= 1 && gem <= 5);
    auto step = [&](float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.01f) sequences->Update(0.01f);
    };
    step(0.25f);  // the first has arrived, the third is on its way
    EXPECT_EQ(slots[0]->GetPosition().y, 0.0f);
    EXPECT_LT(slots[2]->GetPosition().y, 0.0f);
    EXPECT_GT(slots[2]->GetPosition().y, -100.0f);
    EXPECT_EQ(slots[4]->GetPosition().y, -100.0f);
    // Now 0.65 s in all, by which time the fifth slot has arrived as well.
    step(0.4f);
    for (const auto& slot : slots) EXPECT_EQ(slot->GetPosition().y, 0.0f);
    for (const auto& slot : slots) EXPECT_EQ(slot->GetChild("Icon")->GetScale(), glm::vec2(0.8f));
}

TEST_F(SequencesPanelTest, LedsAreFiveSpacedByMoreThanTheirWidthOrSixSpacedByTheirWidth) {
    struct Case {
        bool upgrade;
        std::size_t count;
        float spacing;
    };
    // The LED picture is 20 wide. Five LEDs stand 25.4 apart with the last at 101.6, and six stand
    // 20 apart with the last at 100, so both rows take about the same room.
    for (const Case& c : {Case{false, 5, 25.4f}, Case{true, 6, 20.0f}}) {
        g_Setting().SetUpgradeBought(6, c.upgrade);
        // Reads the upgrade anew and replaces the LEDs. The exact count in the second case shows
        // that the first five did not stay behind.
        sequences->CreateSequences(true);
        const auto& leds = sequences->GetControl("Leds")->GetChildren();
        ASSERT_EQ(leds.size(), c.count);
        for (std::size_t i = 0; i < leds.size(); ++i) {
            EXPECT_EQ(leds[i]->GetName(), "Sequence Led-" + std::to_string(i));
            EXPECT_NEAR(leds[i]->GetPosition().x, c.spacing * float(i), 1e-3f) << c.upgrade;
            EXPECT_FALSE(leds[i]->GetChild("On")->IsVisible());
        }
    }
}

TEST_F(SequencesPanelTest, TheIconShowsTheGemInThePlayersLookAndAMissingLookIsTheFirst) {
    // The list is indexed by gem, so a single entry covers gem 1 alone, and the other four fall
    // back to look 1.
    g_Setting().User().Lists[IdList::UpgradeValues] = {2};  // gem 1 in look 2, the others missing
    StartLevel();
    for (int i = 0; i < 5; ++i) {
        const int gem = sequences->GetSequence()[static_cast<std::size_t>(i)];
        auto icon = sequences->GetSlots()[static_cast<std::size_t>(i)]->GetChild("Icon");
        icon->GetBounds();  // transforms the new quad
        const auto& batch = icon->GetGeometry()->GetBatchVertices();
        ASSERT_FALSE(batch.empty());
        // The chips atlas places gem g, look s at (80 g, 80 s) of a 1024 texture.
        const float u = std::min_element(batch.begin(), batch.end(), [](auto& l, auto& r) { return l.u < r.u; })->u;
        const float v = std::min_element(batch.begin(), batch.end(), [](auto& l, auto& r) { return l.v < r.v; })->v;
        // The smallest u and v are the top left corner of the picture. Gem 3 gives u x 1024 = 240;
        // v x 1024 is 160 for gem 1 in look 2 and 80 for the rest.
        EXPECT_NEAR(u * 1024.0f, 80.0f * float(gem), 0.5f) << i;
        EXPECT_NEAR(v * 1024.0f, 80.0f * float(gem == 1 ? 2 : 1), 0.5f) << i;
    }
}

TEST_F(SequencesPanelTest, AStepMatchesEitherTypeAndMinusOneNever) {
    StartLevel();
    struct Case {
        int first, second;  // 0: the next gem, 9: another gem
        bool step;
    };
    for (const Case& c : {Case{0, -1, true}, Case{9, 0, true}, Case{0, 9, true}, Case{9, -1, false}}) {
        // A fresh row for each case, so the progress starts at 0 and can only be 0 or 1
        // afterwards.
        StartLevel();
        // Other() is the next type modulo 5 plus 1: 2 gives 3 and 5 gives 1. It always stays
        // within 1 to 5 and differs from the next gem.
        const int first = c.first == 0 ? Next() : Other();
        const int second = c.second == 0 ? Next() : c.second == 9 ? Other() : -1;
        sequences->OnChipsMatched(*b, first, second);
        EXPECT_EQ(sequences->GetProgress(), c.step ? 1 : 0) << c.first << " " << c.second;
    }
    // One of the cases misses, but with no step made before it, and such a miss is not reported as
    // a break.
    EXPECT_EQ(Count(Match::BVT_SequenceBroken), 0u);
}

TEST_F(SequencesPanelTest, AStepLightsItsSlotsGlow) {
    StartLevel();
    Step();
    // The glow fades in: it is half lit after 0.15 s and full by 0.35 s, while the slot after it
    // stays dark.
    sequences->Update(0.15f);
    EXPECT_NEAR(Glow(0), 0.5f, 0.01f);
    sequences->Update(0.2f);
    EXPECT_EQ(Glow(0), 1.0f);
    EXPECT_EQ(Glow(1), 0.0f);
}

TEST_F(SequencesPanelTest, ABreakAfterStepsReportsPutsOutTheGlowsAndKeepsTheRow) {
    struct Case {
        int steps;
        std::size_t broken;
    };
    // A break is reported once, however many steps it undoes, and not at all when there was none.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{4, 1}}) {
        StartLevel();
        values->values.clear();
        const std::vector<int> row = sequences->GetSequence();
        for (int i = 0; i < c.steps; ++i) Step();
        // Lets the glows reach full strength, so that the zeros below come from the break and not
        // from a fade that had hardly begun.
        sequences->Update(0.5f);
        sequences->OnChipsMatched(*b, Other(), -1);
        EXPECT_EQ(Count(Match::BVT_SequenceBroken), c.broken) << c.steps;
        EXPECT_EQ(sequences->GetProgress(), 0) << c.steps;
        EXPECT_EQ(sequences->GetSequence(), row) << c.steps;
        // Read without another update, so the glows must go out at once and not fade.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Glow(i), 0.0f) << c.steps << " slot " << i;
        EXPECT_EQ(sequences->GetCompletedCount(), 0);
    }
}

TEST_F(SequencesPanelTest, ACompletionReportsSlidesOutAndANewRowComesAfterTwoPointNineSeconds) {
    StartLevel();
    const auto& slots = sequences->GetSlots();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(Count(Match::BVT_SequenceComplete), 1u);
    EXPECT_EQ(sequences->GetCompletedCount(), 1);
    // The progress stays at 5 until the new row comes. This is the state in which matches are
    // ignored.
    EXPECT_EQ(sequences->GetProgress(), 5);
    // The slots leave in reverse order, 0.1 s apart: slot 4 at 0.3 s and slot 0 at 0.7 s. At 0.4 s
    // the last is on its way and the first has not moved.
    Run(0.4f);  // the last slot left at 0.3 s, the first waits until 0.7 s
    EXPECT_LT(slots[4]->GetPosition().y, 0.0f);
    EXPECT_EQ(slots[0]->GetPosition().y, 0.0f);
    Run(0.6f);
    for (const auto& slot : slots) EXPECT_EQ(slot->GetPosition().y, -100.0f);
    // Meanwhile matches do nothing: neither steps nor breaks.
    sequences->OnChipsMatched(*b, 1, 2);
    sequences->OnChipsMatched(*b, 3, 4);
    // The three calls offer all five gem types, so the result does not depend on which gems the
    // finished row had.
    sequences->OnChipsMatched(*b, 5, -1);
    EXPECT_EQ(sequences->GetProgress(), 5);
    EXPECT_EQ(Count(Match::BVT_SequenceBroken), 0u);
    // The LED of a finished row is lit only when the next row comes, so it is still dark here.
    EXPECT_EQ(LitLeds(), (std::vector<bool>{false, false, false, false, false}));
    Run(1.85f);  // 2.85 s
    EXPECT_EQ(sequences->GetProgress(), 5);
    Run(0.15f);  // 3.0 s: a new row, its LED lit
    EXPECT_EQ(sequences->GetProgress(), 0);
    EXPECT_EQ(LitLeds(), (std::vector<bool>{true, false, false, false, false}));
    Run(1.0f);
    for (const auto& slot : slots) EXPECT_EQ(slot->GetPosition().y, 0.0f);
}

TEST_F(SequencesPanelTest, TheLastRowLightsItsLedAtOnceAndTheRowIsUsedUp) {
    for (bool sixRows : {false, true}) {
        StartLevel(sixRows);
        const int rows = sixRows ? 6 : 5;
        // Leaves exactly one row to go: four are completed out of five, or five out of six.
        for (int row = 0; row < rows - 1; ++row) CompleteRow();
        values->values.clear();
        for (int i = 0; i < 5; ++i) Step();
        std::vector<bool> all(static_cast<std::size_t>(rows), true);
        // Checked with no time passed since the fifth step. No later row will come to light this
        // LED, so it must happen right at the completion.
        EXPECT_EQ(LitLeds(), all) << rows;
        EXPECT_EQ(sequences->GetCompletedCount(), rows);
        Run(4.0f);
        EXPECT_EQ(sequences->GetProgress(), 5) << "no further row";
        for (int type = 1; type <= 5; ++type) sequences->OnChipsMatched(*b, type, -1);
        // This is the completion from the five steps above; the recorder was cleared before them.
        // The matches after it add neither a completion nor a break.
        EXPECT_EQ(Count(Match::BVT_SequenceComplete), 1u);
        EXPECT_EQ(Count(Match::BVT_SequenceBroken), 0u);
        // StartLevel does not take the upgrade back, so the loop does it here.
        g_Setting().SetUpgradeBought(6, false);
    }
}

TEST_F(SequencesPanelTest, TheRewardPopsAPackWithItsLabelPaysAfterASecondAndFliesARibbon) {
    StartLevel();
    panel->UpdateCounters();
    for (int i = 0; i < 5; ++i) Step();
    Run(0.75f);
    EXPECT_TRUE(top->GetChildren().empty());
    Run(0.1f);  // 0.85 s: the reward
    ASSERT_EQ(top->GetChildren().size(), 1u);
    auto pack = top->GetChildren().front();
    // The kind of the reward is drawn at random, so the test learns it from the pack's name and
    // checks the icon, the ribbon and the gain against it.
    const ResourceInfo* kind = FindResourceInfoByName(pack->GetName() == "RP_gold"   ? "RT_Gold"
                                                      : pack->GetName() == "RP_wood" ? "RT_Wood"
                                                                                     : "RT_Rock");
    ASSERT_NE(kind, nullptr) << pack->GetName();
    // Beside the row: the panel's position plus its width and 0.7 of its height.
    const Core::BoundsRect bounds = sequences->GetBounds();
    EXPECT_NEAR(pack->GetPosition().x, 600.0f + bounds.Width(), 0.01f);
    EXPECT_NEAR(pack->GetPosition().y, 20.0f + 0.7f * bounds.Height(), 0.01f);
    auto label = pack->GetChild("ResourceVeinPopup");
    ASSERT_NE(label, nullptr);
    auto count = std::dynamic_pointer_cast<Core::CText>(label->GetChild("count"));
    ASSERT_NE(count, nullptr);
    const std::wstring text = count->GetText();
    ASSERT_EQ(text.substr(0, 1), L"+");
    // Skips the "+" and narrows the digits, which are plain ASCII, so that stoi can read them.
    const int amount = std::stoi(std::string(text.begin() + 1, text.end()));
    // The amount is 3 x level + 50, at most 300, plus 0 to 9 at random. Level 10 gives 80 to 89;
    // from level 84 on the limit applies, as 3 x 84 + 50 = 302.
    const int base = std::min(3 * g_Setting().User().GetCurrentLevel() + 50, 300);
    EXPECT_GE(amount, base);
    EXPECT_LE(amount, base + 9);
    const glm::vec2 iconSize[3] = {{64, 64}, {64, 60}, {64, 56}};
    const Core::BoundsRect icon = label->GetChild("icon")->GetBounds();
    // The three icons are 64, 60 and 56 high in the atlas and equally wide, so the height alone
    // tells which one is shown.
    EXPECT_NEAR(icon.Height(), iconSize[kind->Type].y, 0.01f) << "the resource's own icon";
    EXPECT_EQ(label->GetPosition().x, -20.0f);
    EXPECT_GT(label->GetPosition().y, -10.0f);  // it has only begun to rise

    Run(0.1f);  // 0.95 s: the label fading in
    EXPECT_GT(label->GetOpacity(), 0.0f);
    EXPECT_LT(label->GetOpacity(), 1.0f);
    EXPECT_TRUE(panel->GetRibbons().empty());
    Run(0.75f);  // 1.7 s: the ribbon from above the pack (0.8 s into the reward)
    ASSERT_EQ(panel->GetRibbons().size(), 1u);
    EXPECT_EQ(int(panel->GetRibbons().front()->color[0]), kind->Type == 0 ? 255 : kind->Type == 1 ? 146 : 145);
    // The ribbon starts 0.2 s before the gain is reported, so the board must not have heard
    // anything yet.
    EXPECT_TRUE(Heard(Match::BVT_AddResource).empty());
    Run(0.2f);  // 1.9 s: the gain (1.0 s into the reward), only reported
    EXPECT_EQ(Heard(Match::BVT_AddResource), (std::vector<std::pair<int, float>>{{kind->Type, float(amount)}}));
    // The reward passes through the report to the board only, so the profile still holds the
    // fixture's 10, 20 or 30.
    EXPECT_EQ(g_Setting().User().Resource(kind->Type), (std::vector<int>{10, 20, 30})[std::size_t(kind->Type)]);
    Run(0.2f);  // 2.1 s: the label has risen 100 in 1.2 s
    EXPECT_NEAR(label->GetPosition().y, -100.0f, 0.01f);
    EXPECT_EQ(label->GetOpacity(), 1.0f);
    Run(0.15f);  // 2.25 s
    EXPECT_EQ(pack->GetParent(), top);
    Run(0.15f);  // 2.4 s: the pack left with its label, 1.5 s after the reward began
    EXPECT_EQ(pack->GetParent(), nullptr);
    EXPECT_TRUE(top->GetChildren().empty());
}

TEST_F(SequencesPanelTest, ARewardWithoutTheLabelTemplateStillPays) {
    // These templates lack the reward's label. The slots were already built in SetUp from the full
    // set, but StartLevel makes the LEDs anew and therefore still needs the LED template.
    Core::LoadObjectTemplates(Write("rtm_anims_no_label.xml", R"(<Objects>
  <EmptyNode name="SequenceSlotLed"><Objects><Sprite name="On"/></Objects></EmptyNode>
</Objects>)"));
    StartLevel();
    for (int i = 0; i < 5; ++i) Step();
    // The time has to lie after the gain at about 1.9 s and before the ribbon, which starts at
    // about 1.7 s and lasts 1.0 s, is removed.
    Run(2.0f);
    EXPECT_EQ(Heard(Match::BVT_AddResource).size(), 1u);
    EXPECT_EQ(panel->GetRibbons().size(), 1u);
}

}  // namespace
