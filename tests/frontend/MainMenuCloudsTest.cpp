// The main menu's backdrop in fixed time steps with a seeded rand(): where and how the fore and
// middle clouds start, how long they move and when they go, the pauses and their draws (equal
// or reversed bounds included), the haze's turns, the back picture's scroll and its jump back,
// and which "movebackclouds" values scroll at all; the haze's fade as drawn, in steps, and the
// slow frame rate the backdrop asks for while it is drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/SlowFrames.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/MinigameComponent.h"
#include "core/Random.h"
#include "frontend/FrontendFactories.h"
#include "frontend/MainMenuClouds.h"
#include "media/Emitter.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace mainmenuclouds {
namespace {

constexpr float kStep = 0.25f;
constexpr uint32_t kSeed = 4242;

class MainMenuCloudsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFrontendControlFactories(); }

    static std::shared_ptr<MainMenuClouds> Make(const std::string& attributes = "") {
        Core::SeedRand(kSeed);
        uitest::Xml xml("<MainMenuClouds name=\"clouds\" " + attributes + "/>");
        auto clouds = std::dynamic_pointer_cast<MainMenuClouds>(Core::CreateControl("MainMenuClouds", xml.root()));
        EXPECT_NE(clouds, nullptr);
        return clouds;
    }
    // Steps until `done` holds; the time it took (1e9 when it never did within `most`).
    template <class Done>
    static float Until(MainMenuClouds& clouds, Done done, float most) {
        float t = 0.0f;
        while (!done() && t < most) {
            clouds.Update(kStep);
            t += kStep;
        }
        return done() ? t : 1e9f;
    }
    static void Run(MainMenuClouds& clouds, float seconds) {
        for (float t = 0.0f; t < seconds - kStep / 2; t += kStep) clouds.Update(kStep);
    }
};

// The draws of the build with the defaults, in the order the spawns make them.
struct BuildDraws {
    int foreY, middleY;
    float middlePause;
};

BuildDraws ExpectedBuildDraws() {
    Core::SeedRand(kSeed);
    BuildDraws d{};
    d.foreY = Core::Rand() % 100 + 400;  // the first fore cloud: no pause drawn (13 s)
    d.middleY = Core::Rand() % 100 + 250;
    const int whole = Core::Rand() % (130 - 40) + 40;
    d.middlePause = static_cast<float>(whole) - static_cast<float>(Core::Rand() % 10) * 0.1f;
    return d;
}

TEST_F(MainMenuCloudsTest, TheFirstCloudsStartWithTheirMirrorsAndDrawsInOrder) {
    const BuildDraws d = ExpectedBuildDraws();
    auto clouds = Make();
    ASSERT_EQ(clouds->GetForeClouds().size(), 1u);
    ASSERT_EQ(clouds->GetMiddleClouds().size(), 1u);
    const auto fore = clouds->GetForeClouds()[0];
    const auto middle = clouds->GetMiddleClouds()[0];
    // The first fore cloud starts mid-screen, mirror -1 flipped to 1, at the fore opacity.
    EXPECT_EQ(fore->GetPosition(), glm::vec2(1100.0f, static_cast<float>(d.foreY)));
    EXPECT_EQ(fore->GetScale(), glm::vec2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(fore->GetOpacity(), 0.3f);
    EXPECT_EQ(fore->GetPivot(), glm::vec2(306.0f, 107.0f));
    // The first middle cloud enters from the right at once, mirrored, fully opaque.
    EXPECT_EQ(middle->GetPosition(), glm::vec2(2230.0f, static_cast<float>(d.middleY)));
    EXPECT_EQ(middle->GetScale(), glm::vec2(-1.0f, 1.0f));
    EXPECT_FLOAT_EQ(middle->GetOpacity(), 1.0f);
    EXPECT_EQ(clouds->GetForeMirror(), 1);
    EXPECT_EQ(clouds->GetMiddleMirror(), -1);
    // Both are children of the control, and the control draws nothing of its own.
    EXPECT_EQ(fore->GetParent(), clouds);
    EXPECT_EQ(middle->GetParent(), clouds);
    EXPECT_EQ(clouds->GetGeometry(), nullptr);
    // The fixed pieces.
    EXPECT_EQ(clouds->GetForeImage()->GetPosition(), glm::vec2(0.0f, 458.0f));
    EXPECT_EQ(clouds->GetHaze()->GetPosition(), glm::vec2(340.0f, 583.0f));
    EXPECT_EQ(clouds->GetWaterfall()->GetPosition(), glm::vec2(880.0f, 520.0f));
    EXPECT_EQ(clouds->GetWaterfallGlow()->GetPosition(), glm::vec2(880.0f, 750.0f));
    EXPECT_TRUE(clouds->GetWaterfall()->IsLooped());
    ASSERT_EQ(clouds->GetBackImages().size(), 1u);
    EXPECT_EQ(clouds->GetBackImages()[0]->GetPosition(), glm::vec2(0.0f, 0.0f));

    // The next middle cloud comes after the drawn pause, mirrored back.
    const float t = Until(
        *clouds, [&] { return clouds->GetMiddleClouds().size() == 2; }, 200.0f);
    EXPECT_NEAR(t, d.middlePause, 2 * kStep);
    EXPECT_EQ(clouds->GetMiddleClouds()[1]->GetScale(), glm::vec2(1.0f, 1.0f));
    EXPECT_NEAR(clouds->GetMiddleClouds()[1]->GetPosition().x, 2230.0f, 0.5f);
}

TEST_F(MainMenuCloudsTest, ForeCloudsMoveTheirTimeAndGo) {
    auto clouds = Make();
    const auto first = clouds->GetForeClouds()[0];
    const float y = first->GetPosition().y;
    // Half of the 70 s fore time, eased: half way in time it is half way across.
    Run(*clouds, 17.5f);
    EXPECT_NEAR(first->GetPosition().x, (1100.0f - 310.0f) / 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(first->GetPosition().y, y);

    // The second fore cloud came at 13 s from x 2230 (its move has begun), mirrored.
    ASSERT_EQ(clouds->GetForeClouds().size(), 2u);
    const auto second = clouds->GetForeClouds()[1];
    EXPECT_EQ(second->GetScale(), glm::vec2(-1.0f, 1.0f));
    EXPECT_FLOAT_EQ(second->GetOpacity(), 0.3f);
    EXPECT_LT(second->GetPosition().x, 2230.0f);
    EXPECT_GT(second->GetPosition().x, 2150.0f);

    // The first reaches x -310 at 35 s and leaves the list and the children.
    const float gone = Until(
        *clouds, [&] { return first->GetParent() == nullptr; }, 30.0f);
    EXPECT_NEAR(17.5f + gone, 35.0f, 2 * kStep);
    EXPECT_EQ(first->GetPosition(), glm::vec2(-310.0f, y));
    EXPECT_EQ(clouds->GetForeClouds().front(), second);
}

TEST_F(MainMenuCloudsTest, TheSecondForeCloudStartsAtTheRightAfterThirteenSeconds) {
    Core::SeedRand(kSeed);
    for (int i = 0; i < 4; ++i) Core::Rand();  // the build's four draws
    const int y = Core::Rand() % 100 + 400;
    auto clouds = Make(R"(appear_fore_min="5" appear_fore_max="5")");
    const float t = Until(
        *clouds, [&] { return clouds->GetForeClouds().size() == 2; }, 20.0f);
    EXPECT_NEAR(t, 13.0f, 2 * kStep);
    // Spawned in this very step (its move has made one step of 70 s).
    EXPECT_NEAR(clouds->GetForeClouds()[1]->GetPosition().x, 2230.0f, 0.5f);
    EXPECT_FLOAT_EQ(clouds->GetForeClouds()[1]->GetPosition().y, static_cast<float>(y));
    // Equal bounds: the pause is their value (5 s), no remainder by zero.
    const float next = Until(
        *clouds, [&] { return clouds->GetForeClouds().size() == 3; }, 20.0f);
    EXPECT_NEAR(next, 5.0f, 2 * kStep);
}

struct PauseCase {
    const char* name;
    int min, max;
    bool draws;  // false: the pause is min and nothing is drawn
};

class MainMenuCloudsPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(MainMenuCloudsPause, IsDrawnFromTheRangeOrIsTheMinimum) {
    const PauseCase c = GetParam();
    for (uint32_t seed : {1u, 77u, 31337u}) {
        Core::SeedRand(seed);
        const int a = Core::Rand();
        const int b = Core::Rand();
        const int after = Core::Rand();
        Core::SeedRand(seed);
        const float pause = MainMenuClouds::Pause(c.min, c.max);
        if (c.draws) {
            const float expected = static_cast<float>(a % (c.max - c.min) + c.min) - static_cast<float>(b % 10) * 0.1f;
            EXPECT_FLOAT_EQ(pause, expected);
            EXPECT_GT(pause, c.min - 1.0f);
            EXPECT_LT(pause, static_cast<float>(c.max));
            EXPECT_EQ(Core::Rand(), after) << "more or fewer than two draws";
        } else {
            EXPECT_FLOAT_EQ(pause, static_cast<float>(c.min));
            EXPECT_EQ(Core::Rand(), a) << "a pause of fixed length drew";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, MainMenuCloudsPause,
                         ::testing::Values(PauseCase{"ForeDefaults", 30, 90, true},
                                           PauseCase{"MiddleDefaults", 40, 130, true},
                                           PauseCase{"OneSecond", 2, 3, true}, PauseCase{"Equal", 7, 7, false},
                                           PauseCase{"MaxBelowMin", 9, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbers the backdrop cannot use keep their defaults (a pause of 0 spawned a cloud every
// frame); usable ones are taken.
TEST_F(MainMenuCloudsTest, NumbersOutOfRangeKeepTheirDefaults) {
    const MainMenuClouds::Settings defaults;
    auto bad = Make(R"(appear_fore_min="0" appear_fore_max="-3" appear_middle_min="-5" )"
                    R"(cloudsspeedfore="0" cloudsspeedmiddle="nan" cloudsspeedback="-90" hazeblinkspeed="inf" )"
                    R"(hazeopacitymin="nan" cloudsopacitymin="1.5")");
    const MainMenuClouds::Settings& s = bad->GetSettings();
    EXPECT_EQ(s.appearForeMin, defaults.appearForeMin);
    EXPECT_EQ(s.appearForeMax, defaults.appearForeMax);
    EXPECT_EQ(s.appearMiddleMin, defaults.appearMiddleMin);
    EXPECT_EQ(s.cloudsSpeedFore, defaults.cloudsSpeedFore);
    EXPECT_EQ(s.cloudsSpeedMiddle, defaults.cloudsSpeedMiddle);
    EXPECT_EQ(s.cloudsSpeedBack, defaults.cloudsSpeedBack);
    EXPECT_EQ(s.hazeBlinkSpeed, defaults.hazeBlinkSpeed);
    EXPECT_EQ(s.hazeOpacityMin, defaults.hazeOpacityMin);
    EXPECT_EQ(s.cloudsOpacityMin, defaults.cloudsOpacityMin);
    const size_t children = bad->GetChildren().size();
    Run(*bad, 16.0f);  // past the first fore cloud (13 s): then one cloud, not one a frame
    EXPECT_LE(bad->GetChildren().size(), children + 2);

    auto good = Make(R"(appear_fore_min="2" appear_fore_max="4" cloudsspeedfore="35.5" hazeopacitymin="0")");
    EXPECT_EQ(good->GetSettings().appearForeMin, 2);
    EXPECT_EQ(good->GetSettings().appearForeMax, 4);
    EXPECT_EQ(good->GetSettings().cloudsSpeedFore, 35.5f);
    EXPECT_EQ(good->GetSettings().hazeOpacityMin, 0.0f);
}

TEST_F(MainMenuCloudsTest, TheHazePulsesAndTurnsDownOnlyAboveNinetyFivePercent) {
    auto clouds = Make(R"(hazeblinkspeed="1" hazeopacitymin="0.5")");
    const auto haze = clouds->GetHaze();
    EXPECT_FLOAT_EQ(haze->GetOpacity(), 1.0f);
    Run(*clouds, 0.5f);
    EXPECT_NEAR(haze->GetOpacity(), 0.75f, 0.01f);  // eased: half way at half time
    Run(*clouds, 0.75f);
    EXPECT_LT(haze->GetOpacity(), 0.6f);
    Run(*clouds, 1.0f);
    EXPECT_GT(haze->GetOpacity(), 0.9f) << "the haze did not turn up again";

    // A minimum of exactly 0.95 is not above it: the haze turns up again...
    auto low = Make(R"(hazeblinkspeed="1" hazeopacitymin="0.95")");
    Run(*low, 1.5f);
    EXPECT_GT(low->GetHaze()->GetOpacity(), 0.951f);
    // ... one above it keeps turning "down" to itself.
    auto high = Make(R"(hazeblinkspeed="1" hazeopacitymin="0.96")");
    Run(*high, 3.0f);
    EXPECT_FLOAT_EQ(high->GetHaze()->GetOpacity(), 0.96f);
}

TEST_F(MainMenuCloudsTest, TheBackPictureScrollsAndJumpsBackAtMinus1920) {
    // 1920 / 2 = 960 units a second: 240 a step of a quarter.
    auto clouds = Make(R"(movebackclouds="true" cloudsspeedback="2")");
    ASSERT_EQ(clouds->GetBackImages().size(), 2u);
    const auto first = clouds->GetBackImages()[0];
    const auto second = clouds->GetBackImages()[1];
    EXPECT_FLOAT_EQ(clouds->GetBackSpeed(), 960.0f);
    // Built in the reset place: the second copy overlaps by one unit.
    EXPECT_EQ(first->GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(second->GetPosition(), glm::vec2(1919.0f, 0.0f));
    clouds->Update(kStep);
    EXPECT_EQ(first->GetPosition(), glm::vec2(-240.0f, 0.0f));
    EXPECT_EQ(second->GetPosition(), glm::vec2(1680.0f, 0.0f)) << "not exactly 1920 to the right";
    for (int i = 0; i < 6; ++i) clouds->Update(kStep);
    EXPECT_EQ(first->GetPosition(), glm::vec2(-1680.0f, 0.0f));
    // The step that would reach -1920 jumps back instead.
    clouds->Update(kStep);
    EXPECT_EQ(first->GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(second->GetPosition(), glm::vec2(1919.0f, 0.0f));
    clouds->Update(kStep);
    EXPECT_EQ(second->GetPosition(), glm::vec2(1680.0f, 0.0f));
}

// A slow scroll moves the pictures by whole units (the exact place kept apart): the title's
// 1920 units in 240 s move 8 units a second, so at 60 frames a second the picture stands
// still for 7 or 8 frames, then steps one unit, and after 10.05 s it stands at -80 (exactly
// -80.4, rounded up).
TEST_F(MainMenuCloudsTest, ASlowScrollStepsByWholeUnitsAndKeepsItsPace) {
    auto clouds = Make(R"(movebackclouds="true" cloudsspeedback="240")");
    const auto first = clouds->GetBackImages()[0];
    const auto second = clouds->GetBackImages()[1];
    int changes = 0;
    float last = first->GetPosition().x;
    for (int frame = 0; frame < 603; ++frame) {
        clouds->Update(1.0f / 60.0f);
        const float x = first->GetPosition().x;
        ASSERT_EQ(x, std::round(x)) << "frame " << frame;
        ASSERT_LE(last - x, 1.0f) << "frame " << frame;
        EXPECT_EQ(second->GetPosition().x, x + 1920.0f);
        if (x != last) ++changes;
        last = x;
    }
    EXPECT_EQ(changes, 80);
    EXPECT_FLOAT_EQ(last, -80.0f);
}

// The fade is drawn in 32 steps: the title's fade from 1 down to 0.35 over 3 s, stepped at
// 60 frames a second, shows 21 or 22 opacities (each a redraw of the valley), not 180; every
// shown opacity is within half a step of the exact one, and the ends are exact.
TEST_F(MainMenuCloudsTest, TheHazeIsDrawnInStepsWithExactEnds) {
    auto clouds = Make(R"(hazeblinkspeed="3" hazeopacitymin="0.35")");
    const auto haze = clouds->GetHaze();
    int changes = 0;
    float last = MainMenuClouds::ShownHazeOpacity(haze->GetOpacity(), 0.35f);
    EXPECT_EQ(last, 1.0f);
    for (int frame = 0; frame < 180; ++frame) {
        clouds->Update(1.0f / 60.0f);
        const float exact = haze->GetOpacity();
        const float shown = MainMenuClouds::ShownHazeOpacity(exact, 0.35f);
        ASSERT_LE(std::fabs(shown - exact), 0.5f / MainMenuClouds::kHazeSteps + 1e-6f) << frame;
        if (shown != last) ++changes;
        last = shown;
    }
    EXPECT_GE(changes, 20);
    EXPECT_LE(changes, 22);
    struct Case {
        float exact, lowest, shown;
    };
    for (const Case c : {Case{1.0f, 0.35f, 1.0f}, Case{0.35f, 0.35f, 0.35f}, Case{0.36f, 0.35f, 0.375f},
                         Case{0.355f, 0.35f, 0.35f}, Case{0.99f, 0.35f, 1.0f}, Case{0.5f, 0.35f, 0.5f},
                         Case{0.52f, 0.35f, 0.53125f}, Case{0.0f, 0.0f, 0.0f}, Case{0.01f, 0.0f, 0.0f}})
        EXPECT_FLOAT_EQ(MainMenuClouds::ShownHazeOpacity(c.exact, c.lowest), c.shown) << c.exact;
}

// A cloud is drawn a whole number of pixels from the backdrop's origin along each axis, at the
// nearest such place: at one pixel a unit (fullscreen 1920 by 1080) its place rounded, in the
// window (0.7115 pixel a unit) the nearest unit that lands on a whole pixel, never more than
// half a pixel from its exact place; a scale of 0 leaves the place as it is.
TEST_F(MainMenuCloudsTest, CloudsAreDrawnOnWholePixels) {
    struct Case {
        glm::vec2 place, scale, shown;
    };
    constexpr float kWindow = 1366.0f / 1920.0f;
    const Case cases[] = {
        {{1100.0f, 450.0f}, {1.0f, 1.0f}, {1100.0f, 450.0f}},
        {{1099.6f, 450.0f}, {1.0f, 1.0f}, {1100.0f, 450.0f}},
        {{-12.3f, 301.0f}, {1.0f, 1.0f}, {-12.0f, 301.0f}},
        {{2229.49f, 349.0f}, {1.0f, 1.0f}, {2229.0f, 349.0f}},
        {{100.0f, 250.0f}, {kWindow, kWindow}, {71.0f / kWindow, 178.0f / kWindow}},
        {{1.0f, 2.0f}, {kWindow, kWindow}, {1.0f / kWindow, 1.0f / kWindow}},
        {{33.3f, 44.4f}, {0.0f, 0.0f}, {33.3f, 44.4f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 shown = MainMenuClouds::OnWholePixels(c.place, c.scale);
        EXPECT_NEAR(shown.x, c.shown.x, 1e-3f) << c.place.x << " at " << c.scale.x;
        EXPECT_NEAR(shown.y, c.shown.y, 1e-3f) << c.place.y << " at " << c.scale.y;
    }
    // A slow cloud (12 units a second at 24 frames: half a unit a frame) changes its drawn
    // place only when it has moved a whole pixel: over 10 s, once per pixel of its 120 units.
    for (const float scale : {1.0f, kWindow, 0.5f, 1.5f}) {
        int moves = 0;
        glm::vec2 last = MainMenuClouds::OnWholePixels({2230.0f, 333.0f}, {scale, scale});
        for (int frame = 1; frame <= 240; ++frame) {
            const glm::vec2 exact{2230.0f - 0.5f * float(frame), 333.0f};
            const glm::vec2 shown = MainMenuClouds::OnWholePixels(exact, {scale, scale});
            const glm::vec2 pixels = shown * scale;
            ASSERT_NEAR(pixels.x, std::round(pixels.x), 1e-3f) << frame << " at " << scale;
            ASSERT_NEAR(pixels.y, std::round(pixels.y), 1e-3f) << frame << " at " << scale;
            ASSERT_LE(std::fabs(shown.x - exact.x) * scale, 0.5f + 1e-3f) << frame << " at " << scale;
            ASSERT_LE(shown.x, last.x) << frame << " at " << scale;
            moves += shown != last;
            last = shown;
        }
        EXPECT_NEAR(float(moves), 120.0f * scale, 1.0f) << scale;
    }
}

// Only while its layer is the top one shown (the debug layer aside): a dialog, the help's book
// or the credits over the title keep the display's rate.
TEST_F(MainMenuCloudsTest, DrawingTheBackdropAsksForTheSlowFrameRateWhenNothingIsOverIt) {
    auto clouds = Make();
    auto title = std::make_shared<Core::CLayer>("title", "main_menu_group", 10);
    auto dialog = std::make_shared<Core::CLayer>("dialog", "dialog_group", 20);
    auto debug = std::make_shared<Core::CLayer>("debug", "debug_group", 30);
    title->attach_node(clouds);
    const auto stack = g_LayerStack;
    struct Case {
        std::vector<std::shared_ptr<Core::CLayer>> shown;
        bool visible;
        int asked;
    };
    const Case cases[] = {
        {{title}, true, 24},        {{title, debug}, true, 24},        {{title}, false, 0},
        {{title, dialog}, true, 0}, {{title, dialog, debug}, true, 0},
    };
    for (const Case& c : cases) {
        g_LayerStack = c.shown;
        SlowFrames::Reset();
        clouds->SetVisible(c.visible);
        clouds->Render();
        EXPECT_EQ(SlowFrames::Take(), c.asked) << c.shown.size() << " layers, visible " << c.visible;
    }
    g_LayerStack = stack;
}

// The sky pieces of a 128 by 320 backdrop whose lower 304 rows are a foreground picture
// (placed at y 16), opaque but for see-through holes: every unit outside the picture or within
// the margin (3) of a hole lies in a piece; the rows open all across from the top are one,
// then each band of 64 rows gives the runs of its columns that hold an open unit (runs closer
// than 32 units joined), as high as its rows that hold one.
TEST_F(MainMenuCloudsTest, TheSkyPiecesHoldWhereTheBackPictureCanShowAndNothingElse) {
    using Piece = MainMenuClouds::Piece;
    struct Hole {
        int x0, y0, x1, y1;
    };  // texels of the picture
    struct Case {
        const char* name;
        std::vector<Hole> holes;
        std::vector<Piece> pieces;
    };
    // Above the picture and its first 3 rows.
    const Piece top{0, 0, 128, 19};
    const Case cases[] = {
        {"opaque", {}, {top}},
        {"one hole", {{100, 30, 110, 40}}, {top, {97, 43, 113, 59}}},
        {"two holes 14 units apart: one piece", {{20, 30, 30, 34}, {50, 30, 60, 34}}, {top, {17, 43, 63, 53}}},
        {"two holes 40 units apart: two pieces",
         {{10, 30, 20, 34}, {60, 30, 70, 34}},
         {top, {7, 43, 23, 53}, {57, 43, 73, 53}}},
        {"an L-shaped hole: its rectangle", {{10, 30, 40, 33}, {10, 30, 13, 45}}, {top, {7, 43, 43, 64}}},
        {"a hole across three bands: a piece in each",
         {{0, 100, 40, 140}, {0, 140, 20, 200}},
         {top, {0, 113, 43, 147}, {0, 147, 43, 211}, {0, 211, 23, 219}}},
        {"a hole at the bottom edge", {{60, 303, 61, 304}}, {top, {57, 316, 64, 320}}},
        {"a hole reaching the top rows", {{60, 4, 61, 20}}, {top, {57, 19, 64, 39}}},
        {"see-through", {{0, 0, 128, 304}}, {{0, 0, 128, 320}}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> alpha(128 * 304, 255);
        for (const Hole& h : c.holes)
            for (int y = h.y0; y < h.y1; ++y)
                for (int x = h.x0; x < h.x1; ++x) alpha[std::size_t(y * 128 + x)] = 0;
        const auto pieces = MainMenuClouds::SkyPieces(alpha, 128, 304, {0.0f, 16.0f}, {128.0f, 304.0f}, 128, 320);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& got = pieces[i];
            const Piece& want = c.pieces[i];
            EXPECT_EQ(std::vector<float>({got.x0, got.y0, got.x1, got.y1}),
                      std::vector<float>({want.x0, want.y0, want.x1, want.y1}))
                << c.name << ", piece " << i;
        }
    }
    // Alphas that do not fit the size given: the whole backdrop.
    const auto unread = MainMenuClouds::SkyPieces({255, 255}, 128, 304, {0.0f, 16.0f}, {128.0f, 304.0f}, 128, 320);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(std::vector<float>({unread[0].x0, unread[0].y0, unread[0].x1, unread[0].y1}),
              std::vector<float>({0, 0, 128, 320}));
}

// The back picture as its scroll shows it, on pictures 64 columns wide and three bands high
// (margin 3): a sky graded from row to row, over it small discs (the sun, light clouds) and
// hills whose insides are graded too. Where a band's columns hold, in its rows and 3 rows
// around them, the texels of its column, and so do their neighbours within 3 columns, the band
// stands still; the rest moves, runs closer than 32 columns joined.
TEST_F(MainMenuCloudsTest, TheStillSkyMovesOnlyWhatItsScrollChanges) {
    constexpr int B = MainMenuClouds::kStillBand;
    constexpr int kW = 64, kH = 3 * B;
    using Runs = std::vector<std::pair<int, int>>;
    struct Block {
        int x0, y0, x1, y1;
        std::uint8_t tint;
    };
    struct Band {
        int column;
        Runs moving;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::vector<Band> bands;
    };
    const Case cases[] = {
        {"a graded sky", {}, {{0, {}}, {0, {}}, {0, {}}}},
        {"a sun in the first band", {{20, 5, 24, 9, 90}}, {{0, {{17, 27}}}, {0, {}}, {0, {}}}},
        {"a sun ending three rows above the second band: read by its margin",
         {{20, B - 6, 24, B - 2, 90}},
         {{0, {{17, 27}}}, {0, {{17, 27}}}, {0, {}}}},
        {"a sun ending four rows above it: not read",
         {{20, B - 6, 24, B - 3, 90}},
         {{0, {{17, 27}}}, {0, {}}, {0, {}}}},
        {"two suns 10 columns apart: one run",
         {{10, 5, 12, 7, 90}, {22, 5, 24, 7, 90}},
         {{0, {{7, 27}}}, {0, {}}, {0, {}}}},
        {"two suns 40 columns apart: two runs",
         {{5, 5, 7, 7, 90}, {50, 5, 52, 7, 90}},
         {{0, {{2, 10}, {47, 55}}}, {0, {}}, {0, {}}}},
        {"a hill over the left 40 columns in the last band: its edge moves",
         {{0, 2 * B, 40, 3 * B, 60}},
         {{0, {}}, {0, {{37, 64}}}, {0, {{37, 64}}}}},
        {"a hill over the right 40 columns: the band's column is the hill's first still one",
         {{24, 2 * B, 64, 3 * B, 60}},
         {{0, {}}, {27, {{0, 27}}}, {27, {{0, 27}}}}},
        {"no column like any other: the whole band moves",
         {{0, B + 4, 64, 2 * B - 4, 0}},
         {{0, {}}, {-1, {{0, 64}}}, {0, {}}}},
    };
    for (const Case& c : cases) {
        // B, G, R, A; a pitch wider than the rows.
        constexpr int kPitch = kW * 4 + 8;
        std::vector<std::uint8_t> bgra(std::size_t(kPitch) * kH, 0);
        auto set = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
            std::uint8_t* p = &bgra[std::size_t(y) * kPitch + std::size_t(x) * 4];
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        };
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) set(x, y, std::uint8_t(200 - y), std::uint8_t(y / 2), 40);
        for (const Block& b : c.blocks)
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x)
                    // Tint 0: every texel its own (noise); otherwise graded like the sky.
                    set(x, y, std::uint8_t(b.tint ? b.tint + y : x * 3 + y), b.tint ? b.tint : std::uint8_t(x), 7);
        const auto bands = MainMenuClouds::StillSky(bgra.data(), kPitch, kW, kH);
        ASSERT_EQ(bands.size(), c.bands.size()) << c.name;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].y0, int(i) * B) << c.name;
            EXPECT_EQ(bands[i].y1, int(i) * B + B) << c.name;
            EXPECT_EQ(bands[i].column, c.bands[i].column) << c.name << ", band " << i;
            EXPECT_EQ(bands[i].moving, c.bands[i].moving) << c.name << ", band " << i;
        }
    }
    EXPECT_TRUE(MainMenuClouds::StillSky(nullptr, 256, 64, 48).empty());
    std::vector<std::uint8_t> row(64 * 4, 255);
    EXPECT_TRUE(MainMenuClouds::StillSky(row.data(), 200, 64, 1).empty()) << "rows narrower than the picture";
}

class MainMenuCloudsStillBack : public MainMenuCloudsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainMenuCloudsStillBack, OnlyExactlyTrueScrolls) {
    auto clouds = Make(std::string(R"(cloudsspeedback="2" movebackclouds=")") + GetParam() + "\"");
    ASSERT_EQ(clouds->GetBackImages().size(), 1u);
    Run(*clouds, 1.0f);
    EXPECT_EQ(clouds->GetBackImages()[0]->GetPosition(), glm::vec2(0.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Values, MainMenuCloudsStillBack, ::testing::Values("True", "TRUE", "1", "yes", " true", ""));

}  // namespace

}  // namespace mainmenuclouds
