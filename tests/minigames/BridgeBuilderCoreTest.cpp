// The bridge builder on its real art with seeded deals and fixed frame steps: the gaps read
// from level files, the net over a drag, a cancelled row, an accepted block with its sounds
// and timings up to the win, a rejected block, consumed planks, two accepts in quick
// succession, the stuck test over many deals and Lose called directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PuzzleTestSupport.h"
#include "core/Random.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"

namespace {

using Strings = std::vector<std::string>;
using Gaps = std::vector<std::pair<int, int>>;
constexpr float kPi = 3.14159265f;

class ListeningBridge : public CBridgeBuilderCore {
public:
    using CBridgeBuilderCore::CBridgeBuilderCore;
    Strings sounds;

protected:
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

class Bridge : public puzzletest::PuzzleFolder {
protected:
    static std::shared_ptr<ListeningBridge> Open(int level, uint32_t seed = 7) {
        Core::SeedRand(seed);
        auto core = std::make_shared<ListeningBridge>(level);
        core->SetGameMode();
        testing::internal::CaptureStdout();
        core->Init();
        testing::internal::GetCapturedStdout();
        return core;
    }
    static glm::vec2 At(int column, int row) { return {50.0f + 80.0f * float(column), 150.0f + 80.0f * float(row)}; }
    static void Drag(CBridgeBuilderCore& core, glm::ivec2 from, glm::ivec2 to) {
        core.MouseDown(At(from.x, from.y));
        core.MouseMove(At(to.x, to.y));
        core.MouseUp(At(to.x, to.y));
    }
    // Gives the slots of the block the plank kind (new planks: live, not consumed).
    static void Paint(CBridgeBuilderCore& core, int c0, int r0, int c1, int r1, int type) {
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) core.FindSlotByCell(c, r)->SetPlankType(type);
    }
    static Gaps ColumnGaps(std::vector<int> columns) {
        Gaps gaps;
        for (int c : columns)
            for (int r = 0; r < 5; ++r) gaps.emplace_back(c, r);
        return gaps;
    }
};

}  // namespace

TEST_F(Bridge, GapsComeFromTheLevelFile) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::vector<int> columns;
        bool wonAtOnce;
        const char* log;
    };
    const Case cases[] = {
        {"no file: column 7", nullptr, {7}, false, ""},
        {"a level without columns would be won as it opens: column 7",
         "<Level/>",
         {7},
         false,
         "names no gap in the deck, so it would open solved"},
        {"a column listed twice counts twice; whitespace makes no entry",
         "<Level>\n  <3/>\n  <3/>\n</Level>",
         {3, 3},
         false,
         ""},
        {"entries that are no whole number and columns off the deck are skipped",
         "<Level><5x/><5/><17/><-1/><16/></Level>",
         {5, 16},
         false,
         "column 17 is outside 0 to 16"},
        {"a file that does not parse: column 7", "<Level><3/>", {7}, false, ""},
    };
    int level = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++level;
        if (c.file) WriteFile("BridgeBuilder_" + std::to_string(level), c.file);
        testing::internal::CaptureStdout();
        const CBridgeBuilderData data(level);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data.columns, c.columns);
        if (*c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            EXPECT_NE(log.find("Data//MinigameLevels//BridgeBuilder_" + std::to_string(level)), std::string::npos)
                << log;
        }
        auto core = Open(level);
        EXPECT_EQ(core->GetGaps(), ColumnGaps(c.columns));
        for (int column = 0; column < 17; ++column) {
            const bool missing = std::find(c.columns.begin(), c.columns.end(), column) != c.columns.end();
            EXPECT_FLOAT_EQ(core->GetDeckTile(column, 2)->GetOpacity(), missing ? 0.0f : 1.0f) << "column " << column;
        }
        EXPECT_EQ(core->GetOutcomeState(), c.wonAtOnce ? CMiniGameCore::Won : CMiniGameCore::Running);
        EXPECT_FALSE(core->IsFinished());
        EXPECT_EQ(core->GetSlots().size(), 85u);
    }
}

TEST_F(Bridge, TheNetOutlinesTheDraggedBlock) {
    auto core = Open(1);
    EXPECT_FALSE(core->GetCornerNet()->IsVisible());
    EXPECT_FALSE(core->MouseDown(At(2, 1)));
    EXPECT_EQ(core->GetGrabbedSlot(), core->FindSlotByCell(2, 1));
    EXPECT_TRUE(core->GetCornerNet()->IsVisible()) << "a single plank is outlined too";
    EXPECT_EQ(core->GetNetRopes()->GetChildren().size(), 4u);

    EXPECT_FALSE(core->MouseMove(At(4, 3) + glm::vec2(20, -20)));
    EXPECT_EQ(core->GetEndCell(), glm::vec2(4, 3));
    EXPECT_EQ(core->GetNetCorner(), glm::vec2(210 - 39, 230 - 39));
    EXPECT_EQ(core->GetCornerNet()->GetPosition(), glm::vec2(171, 191));
    EXPECT_NEAR(core->GetCornerNet()->GetScale().x, 238.0f / 528.0f, 1e-6f);
    EXPECT_NEAR(core->GetCornerNet()->GetScale().y, 238.0f / 528.0f, 1e-6f);
    // Four corners, two edges of 2 w pieces and two of 2 h pieces, about the block's centre.
    const auto& pieces = core->GetNetRopes()->GetChildren();
    ASSERT_EQ(pieces.size(), 4u + 2u * 4u + 2u * 4u);
    EXPECT_EQ(core->GetNetRopes()->GetPosition(), glm::vec2(171 + 100 + 20, 191 + 100 + 20));
    EXPECT_EQ(pieces[0]->GetPosition(), glm::vec2(-100, -100));
    EXPECT_NEAR(pieces[0]->GetRotation(), 90.0f, 1e-3f);
    EXPECT_EQ(pieces[3]->GetPosition(), glm::vec2(100, 100));
    EXPECT_EQ(pieces[4]->GetPosition(), glm::vec2(-60, -100));

    // Back past the anchor: the corner follows the smaller of the two.
    core->MouseMove(At(1, 1));
    EXPECT_EQ(core->GetNetCorner(), glm::vec2(130 - 39, 230 - 39));
    EXPECT_NEAR(core->GetCornerNet()->GetScale().x, 158.0f / 528.0f, 1e-6f);
    EXPECT_NEAR(core->GetCornerNet()->GetScale().y, 78.0f / 528.0f, 1e-6f);
    EXPECT_EQ(core->GetNetRopes()->GetChildren().size(), 4u + 2u * 2u);

    // Off the grid the end stays on the last plank; released there, a row is cancelled.
    core->MouseMove({1200, 700});
    EXPECT_EQ(core->GetEndCell(), glm::vec2(1, 1));
    core->MouseUp({1200, 700});
    EXPECT_TRUE(core->sounds.empty());
    EXPECT_FALSE(core->GetCornerNet()->IsVisible());
    EXPECT_TRUE(core->GetNetRopes()->GetChildren().empty());
    EXPECT_EQ(core->GetGrabbedSlot(), nullptr);
    EXPECT_TRUE(core->GetDelayedFunctions().empty());

    // A press beside every plank starts nothing.
    core->MouseDown({700, 40});
    EXPECT_EQ(core->GetGrabbedSlot(), nullptr);
    core->MouseUp({700, 40});
    EXPECT_TRUE(core->sounds.empty());
}

TEST_F(Bridge, AnAcceptedBlockRestoresTheDeckAndWinsAfterItsCountdowns) {
    WriteFile("BridgeBuilder_1", "<Level><3/></Level>");
    auto core = Open(1);
    Paint(*core, 3, 0, 3, 0, 1);
    Paint(*core, 4, 4, 4, 4, 1);
    Paint(*core, 3, 4, 3, 4, 1);
    Paint(*core, 4, 0, 4, 0, 1);
    Paint(*core, 3, 1, 4, 3, 2);  // inner planks of another kind: only the corners count
    const auto oldPlank = core->FindSlotByCell(3, 2)->GetPlank();
    Drag(*core, {3, 0}, {4, 4});
    EXPECT_EQ(core->sounds, (Strings{"bridge_builder_match_made", "bridge_builder_create_wood"}));
    EXPECT_EQ(core->GetMatchedSlots().size(), 10u);
    EXPECT_FALSE(core->FindSlotByCell(3, 2)->GetGlow()->IsVisible());
    EXPECT_FALSE(core->IsFinished()) << "input stays open";

    puzzletest::Run(*core, 0.25f);
    EXPECT_NEAR(core->GetDeckTile(3, 2)->GetOpacity(), 0.5f, 0.08f);
    EXPECT_NEAR(oldPlank->GetOpacity(), 0.5f, 0.08f);
    puzzletest::Run(*core, 0.28f);
    EXPECT_FLOAT_EQ(core->GetDeckTile(3, 2)->GetOpacity(), 1.0f);
    EXPECT_EQ(core->FindSlotByCell(3, 2)->GetPlank(), oldPlank) << "new planks come at 0.55 s";
    puzzletest::Run(*core, 0.04f);
    const auto newPlank = core->FindSlotByCell(3, 2)->GetPlank();
    EXPECT_NE(newPlank, oldPlank);
    EXPECT_TRUE(core->FindSlotByCell(3, 2)->GetGlow()->IsVisible());
    EXPECT_LT(newPlank->GetScale().x, 0.1f) << "the new plank grows from nothing";
    EXPECT_EQ(core->GetGrabbedSlot(), nullptr);
    EXPECT_FALSE(core->GetCornerNet()->IsVisible());

    puzzletest::Run(*core, 0.8f);
    EXPECT_FLOAT_EQ(newPlank->GetScale().x, 1.0f);
    EXPECT_NEAR(newPlank->GetRotationRadians(), 0.0f, 1e-5f) << "the wobble ends upright";
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "the status waits 1 s after the new planks";
    puzzletest::Run(*core, 0.2f);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_TRUE(core->IsFinished());

    // Over a whole deck the accept replaces planks without the wood sound.
    core->sounds.clear();
    Paint(*core, 8, 0, 9, 1, 0);
    Drag(*core, {9, 1}, {8, 0});
    EXPECT_EQ(core->sounds, Strings{"bridge_builder_match_made"});
}

// The solvers deal and mend the bridge by CBridgeRule alone: with the same seed the puzzle
// must lay the rule's planks and gaps, and an accepted block must bring back the rule's tiles
// and draw the rule's new planks in its order.
TEST_F(Bridge, TheSeededPuzzleShowsTheRulesDealAndRedraws) {
    WriteFile("BridgeBuilder_1", "<Level><3/><11/></Level>");
    constexpr uint32_t kSeed = 11;
    auto core = Open(1, kSeed);
    // The game's generator on a state of the rule's own, seeded as the puzzle's was.
    uint32_t state = kSeed;
    const auto rand = [&state] { return Core::RandFrom(state); };
    CBridgeRule rule = CBridgeRule::FromLevel(*core->GetLevelData());
    rule.Deal(rand);
    auto expectSame = [&](const char* when) {
        const CBridgeRule shown = core->BoardRule();
        for (int c = 0; c < CBridgeRule::kColumns; ++c)
            for (int r = 0; r < CBridgeRule::kRows; ++r) {
                EXPECT_EQ(shown.PlankAt({c, r}), rule.PlankAt({c, r})) << when << " (" << c << ", " << r << ")";
                EXPECT_EQ(shown.IsMissing({c, r}), rule.IsMissing({c, r})) << when << " (" << c << ", " << r << ")";
            }
    };
    expectSame("dealt");
    EXPECT_EQ(rule.MissingCount(), 10);

    // A block over column 3 whose corners share a kind.
    Paint(*core, 2, 1, 4, 3, 1);
    for (int c = 2; c <= 4; ++c)
        for (int r = 1; r <= 3; ++r) rule.SetPlank({c, r}, 1);
    const CBridgeRule::Move move{{4, 3}, {2, 1}};
    ASSERT_TRUE(rule.Accepts(move));
    Drag(*core, move.anchor, move.end);
    puzzletest::Run(*core, 0.6f);
    rule.Apply(move, rand);
    expectSame("a block accepted");
    EXPECT_EQ(rule.MissingCount(), 7);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
}

TEST_F(Bridge, ARejectedBlockShakesAndBlinksUntilItsCountdown) {
    auto core = Open(1);
    Paint(*core, 0, 0, 2, 2, 0);
    Paint(*core, 2, 2, 2, 2, 1);
    const auto plank = core->FindSlotByCell(1, 1)->GetPlank();
    Drag(*core, {0, 0}, {2, 2});
    EXPECT_EQ(core->sounds, Strings{"MG_BB_Wrong"});
    EXPECT_TRUE(core->IsFinished());
    puzzletest::Run(*core, 0.05f);
    EXPECT_NEAR(plank->GetRotationRadians(), kPi / 8.0f, 0.02f);
    puzzletest::Run(*core, 0.05f);
    EXPECT_NEAR(core->GetNetRopes()->GetOpacity(), 0.6f, 0.05f);
    puzzletest::Run(*core, 0.4f);
    EXPECT_TRUE(core->IsFinished());
    EXPECT_NEAR(plank->GetRotationRadians(), 0.0f, 1e-5f) << "the shake ends where it began";
    puzzletest::Run(*core, 0.04f);
    EXPECT_FALSE(core->IsFinished());
    EXPECT_FALSE(core->GetCornerNet()->IsVisible());
    EXPECT_FLOAT_EQ(core->GetCornerNet()->GetOpacity(), 1.0f);
    EXPECT_TRUE(core->GetNetRopes()->GetChildren().empty());
    EXPECT_EQ(core->FindSlotByCell(1, 1)->GetPlank(), plank) << "the planks stay";
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
}

TEST_F(Bridge, ConsumedPlanksAreNotHighlightedButStillCountAsCorners) {
    auto core = Open(1);
    Paint(*core, 3, 0, 4, 4, 1);
    Drag(*core, {3, 0}, {4, 4});
    puzzletest::Run(*core, 0.1f);
    const auto consumed = core->FindSlotByCell(3, 1);
    const float fading = consumed->GetPlank()->GetOpacity();
    core->MouseMove(At(3, 1));
    EXPECT_FLOAT_EQ(consumed->GetGlow()->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(consumed->GetPlank()->GetOpacity(), fading) << "not highlighted";
    core->MouseMove(At(6, 3));
    EXPECT_FLOAT_EQ(core->FindSlotByCell(6, 3)->GetGlow()->GetOpacity(), 1.0f) << "a live plank is";
    EXPECT_FLOAT_EQ(core->FindSlotByCell(6, 3)->GetPlank()->GetOpacity(), 0.0f);

    // (3, 0) and (3, 1) were consumed as kind 1 and still are kind 1.
    core->sounds.clear();
    Paint(*core, 5, 0, 5, 1, 1);
    Drag(*core, {3, 0}, {5, 1});
    EXPECT_EQ(core->sounds, Strings{"bridge_builder_match_made"});
    EXPECT_EQ(core->GetPendingMatchCount(), 2u);
    EXPECT_FALSE(core->IsStuck());
}

TEST_F(Bridge, TwoQuickAcceptsEachGetTheirNewPlanks) {
    auto core = Open(1);
    Paint(*core, 3, 0, 4, 4, 1);
    Paint(*core, 8, 0, 9, 1, 2);
    Drag(*core, {3, 0}, {4, 4});
    puzzletest::Run(*core, 0.2f);
    Drag(*core, {8, 0}, {9, 1});
    EXPECT_EQ(core->GetPendingMatchCount(), 2u);
    puzzletest::Run(*core, 2.0f);
    EXPECT_EQ(core->GetPendingMatchCount(), 0u);
    // Every place of both blocks has a live plank again: no invisible holes.
    for (const auto& [c0, r0, c1, r1] : {std::tuple{3, 0, 4, 4}, std::tuple{8, 0, 9, 1}}) {
        for (int c = c0; c <= c1; ++c) {
            for (int r = r0; r <= r1; ++r) {
                const auto slot = core->FindSlotByCell(c, r);
                EXPECT_TRUE(slot->GetGlow()->IsVisible()) << c << "," << r;
                EXPECT_FLOAT_EQ(slot->GetPlank()->GetOpacity(), 1.0f) << c << "," << r;
                EXPECT_FLOAT_EQ(slot->GetPlank()->GetScale().x, 1.0f) << c << "," << r;
            }
        }
    }
}

TEST_F(Bridge, NoDealIsStuckAndLoseOnlySetsTheState) {
    // Three kinds on five rows put at least two equal pairs in every column: 17 columns give
    // more pairs than the 30 (row pair, kind) combinations, so two columns share one.
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        auto core = Open(1, seed);
        ASSERT_FALSE(core->IsStuck()) << "seed " << seed;
    }
    auto core = Open(1);
    core->Lose();
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Lost);
    EXPECT_FALSE(core->IsFinished()) << "Lose leaves the finished flag";
}
