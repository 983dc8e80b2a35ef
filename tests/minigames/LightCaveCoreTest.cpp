// The light-cave puzzle on its real art with fixed frame steps: the built-in level (won
// through its three mirrors), the
// level file, a mirror's quarter turns, a click (logical turn at once, picture over 0.2 s,
// beam traced again), the highlight, the win's effects and timing, turns drawn again when
// they would solve the level as it opens, and clicks after the win.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PuzzleTestSupport.h"
#include "core/Random.h"
#include "media/Emitter.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameType.h"
#include "minigames/bridgebuilder/BridgeBuilderCore.h"
#include "minigames/lightcave/LightCaveCore.h"

namespace {

using Strings = std::vector<std::string>;
constexpr float kQuarter = CLightPuzzleMirror::kQuarterTurn;

// A light-cave core that keeps the sounds it plays.
class ListeningCave : public CLightCaveCore {
public:
    using CLightCaveCore::CLightCaveCore;
    // Sounds in the order played, never cleared here. Tests therefore compare the whole list, look
    // at back(), or note the size before a click. Anything Init plays is in it too, which is how
    // the redraw test can tell a silent opening from a noisy one.
    Strings sounds;

protected:
    // Records the name and does not call the base, so nothing is played through this path.
    void PlayEffect(const std::string& name) override { sounds.push_back(name); }
};

class LightCave : public puzzletest::PuzzleFolder {
protected:
    // Leaves the random seed alone: a test whose checks depend on the dealt turns calls
    // Core::SeedRand first, because the turns are drawn inside Init. What Init prints is captured
    // and dropped, so a test that wants the log has to open the core itself, as the level-file
    // test does.
    static std::shared_ptr<ListeningCave> Open(int level) {
        auto core = std::make_shared<ListeningCave>(level);
        core->SetGameMode();
        testing::internal::CaptureStdout();
        core->Init();
        testing::internal::GetCapturedStdout();
        return core;
    }
    // One mirror at (400, 200) in a beam from the left; the crystal below it. Only the turn
    // that sends the beam down (two quarters) lights it.
    static void WriteOneMirrorLevel(int level) {
        // The beam runs from (40, 200) to the mirror at (400, 200), and the crystal lies 400
        // straight below it. Turns 0 and 2 give the mirror the same slant, so the tests that
        // expect only turn 2 to win also rely on which way its normal faces.
        WriteFile("LightCave_" + std::to_string(level),
                  "<Level startPointX=\"40\" startPointY=\"200\" startDirectionX=\"1\" startDirectionY=\"0\" "
                  "endPointX=\"400\" endPointY=\"600\" endDirection=\"90\"><Item posX=\"400\" posY=\"200\"/></Level>");
    }
    // The angle is a float that keeps growing, so it is rounded to whole quarters and then
    // wrapped: six quarters read as 2. Without the modulo a mirror clicked past a full round would
    // never compare equal to 2.
    static int Quarters(const CLightPuzzleMirror& mirror) { return int(std::lround(mirror.GetAngle() / kQuarter)) % 4; }
};

}  // namespace

// The winning path goes right from (150, 150) to (450, 150), down to (450, 550), left to (300,
// 550) and up to the crystal at (300, 400), which makes one blink at each of the three mirrors.
TEST_F(LightCave, TheBuiltInLevelIsWonThroughItsThreeMirrors) {
    // The deal differs by seed, but the walk below visits every combination from wherever it
    // starts, so each seed must give the same count.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Core::SeedRand(seed);
        auto core = Open(5);  // no file
        ASSERT_EQ(core->GetMirrors().size(), 3u);
        EXPECT_EQ(core->GetMirrors()[0]->GetPosition(), glm::vec2(450, 150));
        EXPECT_EQ(core->GetMirrors()[1]->GetPosition(), glm::vec2(450, 550));
        EXPECT_EQ(core->GetMirrors()[2]->GetPosition(), glm::vec2(300, 550));
        EXPECT_EQ(core->GetStartSymbol()->GetPosition(), glm::vec2(150, 150));
        EXPECT_FALSE(core->GetStartSymbol()->IsVisible());
        EXPECT_EQ(core->GetCrystal()->GetPosition(), glm::vec2(300, 400));
        EXPECT_FALSE(core->GetTrace().litCrystal) << "opened solved";
        // Every turn of every mirror, counted like an odometer: one combination of the 64
        // (down, left, up) lights the crystal.
        const auto& mirrors = core->GetMirrors();
        int lit = 0;
        for (int step = 1; step <= 64; ++step) {
            // Mirror 2 turns on every step, mirror 1 on every fourth and mirror 0 on every
            // sixteenth. At step 4 mirror 2 is back at its dealt turn just as mirror 1 moves on.
            // Over 64 steps they make 16, 4 and 1 full rounds, so each combination is met once and
            // the deal itself comes last.
            core->MouseDown(mirrors[2]->GetPosition());
            if (step % 4 == 0) core->MouseDown(mirrors[1]->GetPosition());
            if (step % 16 == 0) core->MouseDown(mirrors[0]->GetPosition());
            // Looked at only after all the clicks of a step. The states passed through between two
            // clicks of one step belong to other steps and would be counted twice.
            if (core->GetTrace().litCrystal) {
                ++lit;
                EXPECT_EQ(core->GetTrace().blinks.size(), 3u) << "seed " << seed << " step " << step;
            }
        }
        EXPECT_EQ(lit, 1) << "seed " << seed;
        // By now the mirrors are back at the deal, which was dark, so this also shows that a win
        // stays after the crystal goes out.
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    }
}

TEST_F(LightCave, AMirrorTurnsByQuartersAndComesBackAfterFour) {
    auto core = Open(5);
    CLightPuzzleMirror mirror;
    mirror.Setup(300, 200, 0.0f);
    EXPECT_EQ(mirror.GetName(), "mirror");
    // The ends are the centre minus and plus a half extent of (20, 20): 300 - 20 = 280 and 200 -
    // 20 = 180 here, 320 and 220 for the second end.
    EXPECT_EQ(mirror.GetFirstEnd(), glm::vec2(280, 180));
    EXPECT_EQ(mirror.GetSecondEnd(), glm::vec2(320, 220));
    const glm::vec2 normal = mirror.GetNormal();
    mirror.RotateQuarter();
    EXPECT_EQ(mirror.GetFirstEnd(), glm::vec2(320, 180)) << "a quarter turn flips the x of the half extent";
    // A quarter turn takes a vector (x, y) to (-y, x), so the new x is the old y negated.
    EXPECT_NEAR(mirror.GetNormal().x, normal.y * -1.0f, 1e-5f);
    mirror.RotateQuarter();
    mirror.RotateQuarter();
    const float angle = mirror.RotateQuarter();
    // The angle is not wrapped at a full round, so code that compares orientations has to reduce
    // it first, as Quarters does.
    EXPECT_NEAR(angle, 4.0f * kQuarter, 1e-5f) << "the angle only grows";
    EXPECT_EQ(mirror.GetFirstEnd(), glm::vec2(280, 180));
    EXPECT_NEAR(mirror.GetNormal().x, normal.x, 1e-5f);
    EXPECT_NEAR(mirror.GetNormal().y, normal.y, 1e-5f);
    EXPECT_FLOAT_EQ(mirror.GetRotationRadians(), 0.0f) << "the picture is the owner's to turn";
    // A mirror set up with an odd number of quarters starts as "/", its half extent snapped
    // from (-20, 20) to (-19, 20); a turn flips the x it has.
    CLightPuzzleMirror odd;
    odd.Setup(300, 200, 3.0f * kQuarter);
    // The first end is the centre minus the half extent (-19, 20), which gives 300 + 19 = 319 and
    // 200 - 20 = 180. A mirror turned into this slant from 0 has its end at 320 instead, so the
    // two ways of reaching it differ by one unit.
    EXPECT_EQ(odd.GetFirstEnd(), glm::vec2(319, 180));
    odd.RotateQuarter();
    EXPECT_EQ(odd.GetFirstEnd(), glm::vec2(281, 180));
}

TEST_F(LightCave, AClickTurnsTheMirrorAtOnceAndItsPictureOverAFifthOfASecond) {
    WriteOneMirrorLevel(1);
    Core::SeedRand(3);
    auto core = Open(1);
    ASSERT_EQ(core->GetMirrors().size(), 1u);
    const auto mirror = core->GetMirrors()[0];
    // The click below has to start from an unsolved deal.
    ASSERT_NE(Quarters(*mirror), 2) << "opened solved";
    const float before = mirror->GetRotationRadians();
    EXPECT_FLOAT_EQ(before, mirror->GetAngle());

    // The result is false for a miss and for a hit alike, so the sound and the angle are what tell
    // them apart.
    EXPECT_FALSE(core->MouseDown({700, 500}));  // beside every mirror
    EXPECT_TRUE(core->sounds.empty());
    EXPECT_FALSE(core->MouseDown(mirror->GetPosition()));
    EXPECT_EQ(core->sounds, Strings{"light_cave_mirror_rotate"});
    EXPECT_NEAR(mirror->GetAngle(), before + kQuarter, 1e-5f);
    // The click only starts the turn of the picture; no frame has run yet, so it still shows the
    // old angle.
    EXPECT_FLOAT_EQ(mirror->GetRotationRadians(), before) << "the picture starts turning";
    // The beam already follows the new orientation.
    LightBeamTrace expected;
    // Traced separately from the numbers in the level file and the mirror's shape after the click.
    // Equal end points show that the core did not wait for the picture before tracing.
    TraceLightBeam({40, 200}, {1, 0}, {mirror->GetShape()}, {400, 600}, kPuzzleBeamRule, expected);
    ASSERT_EQ(core->GetRaySegments().size(), expected.to.size());
    EXPECT_EQ(core->GetTrace().to, expected.to);
    EXPECT_EQ(core->GetBlinks().size(), expected.blinks.size());
    puzzletest::Run(*core, 0.1f);
    // Half of the 0.2 s has passed, so the picture is about half a quarter further; the tolerance
    // leaves room for the frame step.
    EXPECT_NEAR(mirror->GetRotationRadians(), before + kQuarter / 2.0f, 0.05f);
    puzzletest::Run(*core, 0.12f);
    // 0.1 + 0.12 s is just past the 0.2 s of the turn, so the picture has caught up with the
    // logical angle and no action is left.
    EXPECT_NEAR(mirror->GetRotationRadians(), before + kQuarter, 1e-4f);
    EXPECT_FALSE(core->HasActions());
    // Each beam piece is the 3-unit picture stretched to its length and turned along it.
    const auto& first = core->GetRaySegments()[0];
    EXPECT_EQ(first->GetName(), "raySegment");
    EXPECT_EQ(first->GetPosition(), glm::vec2(40, 200));
    // The piece from x 40 to the mirror at x 400 is 360 long, so the 3-unit picture is scaled by
    // 120.
    EXPECT_NEAR(first->GetScale().x, 360.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(first->GetRotationDegrees(), 0.0f, 1e-3f);
}

TEST_F(LightCave, TheHighlightFollowsThePointer) {
    Core::SeedRand(4);
    auto core = Open(5);
    const auto& mirrors = core->GetMirrors();
    // MouseMove gives true only when the pointer stays on the mirror already highlighted. Entering
    // one, changing to another and leaving all give false, although the highlight changes.
    EXPECT_FALSE(core->MouseMove(mirrors[1]->GetPosition()));
    EXPECT_EQ(core->GetHoveredMirror(), mirrors[1]);
    EXPECT_FLOAT_EQ(mirrors[1]->GetHover()->GetOpacity(), 1.0f);
    EXPECT_TRUE(core->MouseMove(mirrors[1]->GetPosition() + glm::vec2(5, 5))) << "staying on the highlighted mirror";
    EXPECT_FALSE(core->MouseMove(mirrors[2]->GetPosition()));
    EXPECT_FLOAT_EQ(mirrors[1]->GetHover()->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(mirrors[2]->GetHover()->GetOpacity(), 1.0f);
    EXPECT_FALSE(core->MouseMove({900, 600}));
    EXPECT_EQ(core->GetHoveredMirror(), nullptr);
    EXPECT_FLOAT_EQ(mirrors[2]->GetHover()->GetOpacity(), 0.0f);
}

TEST_F(LightCave, LightingTheCrystalWinsAfterItsFades) {
    WriteOneMirrorLevel(1);
    Core::SeedRand(3);
    auto core = Open(1);
    const auto mirror = core->GetMirrors()[0];
    EXPECT_FLOAT_EQ(core->GetShade()->GetOpacity(), 0.6f);
    // Each click turns the mirror a quarter: at most four reach any turn.
    for (int click = 0; click < 4 && Quarters(*mirror) != 2; ++click) {
        core->MouseDown(mirror->GetPosition());
        // Every turn short of the solving one must leave the game running. The deal itself cannot
        // be turn 2, so at least one click is made.
        if (Quarters(*mirror) != 2) {
            EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running);
        }
    }
    // Stops the test here if the clicks missed the mirror, since the loop would then simply end
    // after its four tries.
    ASSERT_EQ(Quarters(*mirror), 2) << "clicks on the mirror turn it";
    // The winning click plays two sounds, the turn first and then the crystal, so the crystal's is
    // last.
    EXPECT_EQ(core->sounds.back(), "light_cave_crystal_light_up");
    // The win is set within the click, before a frame runs; the fades only follow it.
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    EXPECT_TRUE(core->IsFinished());
    // The last piece ends at the crystal.
    EXPECT_NEAR(core->GetRaySegments().back()->GetScale().x, 400.0f / 3.0f, 1e-3f);
    ASSERT_NE(core->GetLensFlare(), nullptr);
    EXPECT_EQ(core->GetLensFlare()->GetParent(), core->GetSunLight()) << "the flare turns with the sunlight";
    EXPECT_FLOAT_EQ(core->GetLensFlare()->GetOpacity(), 0.45f);
    EXPECT_EQ(core->GetLensFlare()->GetPosition(), glm::vec2(55, 40));
    EXPECT_FALSE(core->GetLensFlare()->IsLooped());
    // This is the endDirection of 90 from the level file.
    EXPECT_FLOAT_EQ(core->GetSunLight()->GetRotationDegrees(), 90.0f);

    puzzletest::Run(*core, 0.5f);
    // Both fades take a second. At 0.5 s the sunlight is halfway from 0 to 1, and the shade
    // halfway from 0.6 to 0.1, which is 0.35.
    EXPECT_NEAR(core->GetSunLight()->GetOpacity(), 0.5f, 0.05f);
    EXPECT_NEAR(core->GetShade()->GetOpacity(), 0.35f, 0.05f);
    EXPECT_TRUE(core->HasActions()) << "the host waits for the fades";
    puzzletest::Run(*core, 0.52f);
    EXPECT_FLOAT_EQ(core->GetSunLight()->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(core->GetShade()->GetOpacity(), 0.1f);
    core->Update(1.0f / 60.0f);
    EXPECT_FALSE(core->HasActions());
}

TEST_F(LightCave, AClickAfterTheWinTurnsAndTracesAgain) {
    WriteOneMirrorLevel(1);
    Core::SeedRand(3);
    auto core = Open(1);
    const auto mirror = core->GetMirrors()[0];
    while (Quarters(*mirror) != 2) core->MouseDown(mirror->GetPosition());
    ASSERT_EQ(core->GetOutcomeState(), CMiniGameCore::Won);
    // Stops part way through the one-second fades, so that the next click meets a sunlight that is
    // already partly visible.
    puzzletest::Run(*core, 0.3f);
    const size_t sounds = core->sounds.size();
    core->MouseDown(mirror->GetPosition());
    // The click takes the mirror from turn 2 to turn 3, which leaves the crystal dark, so the
    // turn's sound is the only one added.
    EXPECT_EQ(core->sounds.size(), sounds + 1) << "the turn sounds";
    EXPECT_FLOAT_EQ(core->GetSunLight()->GetOpacity(), 0.0f) << "the trace hides the sunlight";
    EXPECT_FALSE(core->GetTrace().litCrystal);
    EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Won) << "nothing takes the win back";
    // Three more turns light it again: the effects repeat.
    for (int i = 0; i < 3; ++i) core->MouseDown(mirror->GetPosition());
    EXPECT_EQ(core->sounds.back(), "light_cave_crystal_light_up");
    EXPECT_EQ(std::count(core->sounds.begin(), core->sounds.end(), "light_cave_crystal_light_up"), 2);
    // The second win must replace the first win's flare rather than add another child to the
    // sunlight.
    EXPECT_EQ(core->GetSunLight()->GetChildren().size(), 1u) << "one flare at a time";
}

// Two mirrors are needed for this: a single mirror is at most three clicks from any turn, so no
// deal of it could keep the distance.
TEST_F(LightCave, TurnsAreDealtMoreThanThreeClicksFromTheLitCrystal) {
    // Two mirrors: the beam from the left turns down at the first and right at the second
    // into the crystal. Every way of three clicks or fewer from the deal leaves it dark.
    WriteFile("LightCave_3",
              "<Level startPointX=\"40\" startPointY=\"200\" startDirectionX=\"1\" startDirectionY=\"0\" "
              "endPointX=\"1150\" endPointY=\"560\" endDirection=\"0\"><Item posX=\"400\" posY=\"200\"/>"
              "<Item posX=\"400\" posY=\"560\"/></Level>");
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Core::SeedRand(seed);
        auto core = Open(3);
        ASSERT_EQ(core->GetMirrors().size(), 2u);
        const auto click = [&](size_t m, int times) {
            for (int i = 0; i < times; ++i) core->MouseDown(core->GetMirrors()[m]->GetPosition());
        };
        for (int first = 0; first <= 3; ++first)
            for (int second = 0; first + second <= 3; ++second) {
                // Clicks only add quarters, so the pairs with first + second up to 3 cover every
                // state within three clicks of the deal. A deal that needs 2 + 2 or 1 + 3 clicks
                // passes.
                click(0, first);
                click(1, second);
                EXPECT_FALSE(core->GetTrace().litCrystal) << "seed " << seed << ": lit by " << first << " + " << second;
                // Finishes the round of four for each mirror, so the next pair starts from the
                // deal again: after 3 clicks one more is made, after 0 none. These clicks may pass
                // through the lit state, which is not checked.
                click(0, (4 - first) % 4);
                click(1, (4 - second) % 4);
            }
    }
}

TEST_F(LightCave, TurnsThatWouldOpenSolvedAreDrawnAgain) {
    WriteOneMirrorLevel(1);
    // Counts the seeds that needed a redraw. Without it the loop would also pass if no solved deal
    // had ever been drawn.
    int redrawn = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Core::SeedRand(seed);
        auto core = Open(1);
        EXPECT_EQ(core->GetOutcomeState(), CMiniGameCore::Running) << "seed " << seed;
        EXPECT_NE(Quarters(*core->GetMirrors()[0]), 2);
        EXPECT_TRUE(core->sounds.empty()) << "the draws are traced silently";
        redrawn += core->GetRedrawCount() > 0;
    }
    EXPECT_GT(redrawn, 0) << "one turn in four solves it: some draws must have been redrawn";

    // Lit whatever the turns (the mirror stands off the beam): won as it opens.
    WriteFile("LightCave_2",
              "<Level startPointX=\"40\" startPointY=\"200\" startDirectionX=\"1\" startDirectionY=\"0\" "
              "endPointX=\"900\" endPointY=\"200\" endDirection=\"0\"><Item posX=\"400\" posY=\"500\"/></Level>");
    auto lit = Open(2);
    // The beam runs along y 200 straight into the crystal and the mirror stands at y 500, so every
    // draw is solved. The redraws must stop at their limit instead of looping for ever, and the
    // level then opens won.
    EXPECT_EQ(lit->GetRedrawCount(), 2 * CLightCaveCore::kRedraws);
    EXPECT_EQ(lit->GetOutcomeState(), CMiniGameCore::Won);
    // One sound in spite of all the draws: only the final trace plays it.
    EXPECT_EQ(lit->sounds, Strings{"light_cave_crystal_light_up"});
    EXPECT_FALSE(lit->IsFinished()) << "Init frees the pointer";
}

TEST_F(LightCave, TheLevelFileIsReadAsWritten) {
    WriteFile("LightCave_3",
              "<Level startPointX=\"12\" startPointY=\"34x\" startDirectionX=\"0\" startDirectionY=\"-1\" "
              "endPointX=\"56\" endPointY=\"78\" endDirection=\"270\">\n  <Item posX=\"1\" posY=\"2\"/>\n"
              "  <Mirror posX=\"3\" posY=\"4\"/>\n</Level>");
    testing::internal::CaptureStdout();
    const CLightCaveData data(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // "34x" is read as 34; the characters after the number are ignored, and nothing is reported
    // for them.
    EXPECT_EQ(data.startPoint, glm::vec2(12, 34));
    EXPECT_EQ(data.startDirection, glm::vec2(0, -1));
    EXPECT_EQ(data.endPoint, glm::vec2(56, 78));
    EXPECT_FLOAT_EQ(data.endDirection, 270.0f);
    ASSERT_EQ(data.items.size(), 2u) << "any element name is a mirror";
    EXPECT_EQ(data.items[1]->posX, 3);
    EXPECT_EQ(data.items[1]->posY, 4);

    // A mirror without posY: the built-in level, reported.
    WriteFile("LightCave_4",
              "<Level startPointX=\"1\" startPointY=\"1\" startDirectionX=\"0\" startDirectionY=\"0\" endPointX=\"1\" "
              "endPointY=\"1\" endDirection=\"0\"><Item posX=\"1\"/></Level>");
    testing::internal::CaptureStdout();
    const CLightCaveData broken(4);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("posY"), std::string::npos);
    // One bad mirror discards the whole file, not just that item: the three mirrors and the
    // direction (1, 0) are the built-in level's, while the file says (0, 0).
    EXPECT_EQ(broken.items.size(), 3u);
    EXPECT_EQ(broken.startDirection, glm::vec2(1, 0));

    // As many mirrors as the editor's grid has places read; one more is refused, reported with
    // the file, and the built-in level used.
    for (int mirrors : {CLightCaveData::kMaxMirrors, CLightCaveData::kMaxMirrors + 1}) {
        std::string items;
        for (int i = 0; i < mirrors; ++i) items += "<Item posX=\"" + std::to_string(i) + "\" posY=\"9\"/>";
        WriteFile(
            "LightCave_5",
            "<Level startPointX=\"1\" startPointY=\"1\" startDirectionX=\"0\" startDirectionY=\"1\" endPointX=\"1\" "
            "endPointY=\"1\" endDirection=\"0\">" +
                items + "</Level>");
        testing::internal::CaptureStdout();
        const CLightCaveData many(5);
        const std::string report = testing::internal::GetCapturedStdout();
        const bool refused = mirrors > CLightCaveData::kMaxMirrors;
        // At the limit every mirror is kept; one above it the count falls to the built-in three,
        // so the list is never cut short to fit.
        EXPECT_EQ(many.items.size(), refused ? 3u : size_t(mirrors));
        EXPECT_EQ(report.find("Data//MinigameLevels//LightCave_5") != std::string::npos, refused) << report;
    }

    // A start direction of (0, 0) is kept, reported with the file, and draws no beam.
    WriteFile("LightCave_6",
              "<Level startPointX=\"40\" startPointY=\"200\" startDirectionX=\"0\" startDirectionY=\"0\" "
              "endPointX=\"400\" endPointY=\"200\" endDirection=\"0\"/>");
    testing::internal::CaptureStdout();
    // Built by hand rather than through Open, which would throw away the log checked below.
    auto still = std::make_shared<ListeningCave>(6);
    still->Init();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Data//MinigameLevels//LightCave_6"), std::string::npos) << log;
    // The crystal lies level with the start, so a beam towards +x would reach it. With no
    // direction there is no piece at all and the level stays unsolved.
    EXPECT_TRUE(still->GetRaySegments().empty());
    EXPECT_EQ(still->GetOutcomeState(), CMiniGameCore::Running);
}

TEST(MinigameCores, TheHostBuildsTheLightCaveInPlayAndTheBridgeInBothModes) {
    auto cave = CreateMinigameCore(MGT_LightCave, 2, false);
    ASSERT_NE(std::dynamic_pointer_cast<CLightCaveCore>(cave), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<CLightCaveCore>(cave)->GetType(), 4);
    EXPECT_EQ(cave->GetLevel(), 2);
    // The bridge has to come back as a CBridgeBuilderCore whichever way the editor flag is set. A
    // null cast would mean the factory chose another type.
    for (bool editor : {false, true}) {
        auto bridge = std::dynamic_pointer_cast<CBridgeBuilderCore>(CreateMinigameCore(MGT_BridgeBuilder, 1, editor));
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(bridge->GetType(), 6);
    }
}
