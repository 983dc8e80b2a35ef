// The main menu's living backdrop, the paged help and the credits in the real game: the menu's
// picture changes from one second to the next (the sky scrolls, clouds drift, the waterfall
// pours); the "?" disc opens the help book at its first page over the menu, the arrows turn
// its pages and a click beside the book returns to the menu; the options' "Credits" roll the
// credits, and a click returns to the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/PrivateXServer.h"
#include "app/WindowMode.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/MinigameComponent.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/WindowCopy.h"
#include "e2e/GameSession.h"
#include "frontend/CreditsLayerObject.h"
#include "frontend/HelpLayerObject.h"
#include "frontend/MainMenuClouds.h"
#include "match3/panels/TimerPanel.h"
#include "media/Emitter.h"
#include "platform/gpu/Gpu.h"
#include "ui/ChangeUserButton.h"
#include "ui/Text.h"

namespace menuhelpcredits {
namespace {

// Layout points (data/layers/menu.xml, help.xml, options.xml).
constexpr glm::ivec2 kHelpDisc{1620, 48};
// The help layer's corner is put at (410, 150); the arrows' centres from there.
constexpr glm::ivec2 kRightArrow{410 + 1012, 150 + 712};
constexpr glm::ivec2 kLeftArrow{410 + 88, 150 + 712};
constexpr glm::ivec2 kCloseButton{410 + 1084, 150 + 16};
constexpr glm::ivec2 kBesideTheBook{200, 1000};
constexpr glm::ivec2 kOptionsButton{960, 625};
constexpr glm::ivec2 kCreditsButton{1350, 855};

class MenuHelpCredits : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A hover button takes a press only once the pointer has come over it.
void HoverAndClick(E2E::GameSession& game, glm::ivec2 at) {
    game.MoveTo(at);
    ASSERT_TRUE(game.Step());
    game.Click(at);
}

std::shared_ptr<HelpLayerObject> Help() {
    auto layer = Core::GetLayer("help_layer");
    return layer ? layer->GetChildAs<HelpLayerObject>("help_object") : nullptr;
}

// Opens the title as a returning player sees it and returns its backdrop; null, with the
// failure recorded, when the window or the title does not open.
std::shared_ptr<MainMenuClouds> OpenTheTitlesBackdrop(E2E::GameSession& game) {
    if (!game.Start()) {
        ADD_FAILURE() << "the window did not open";
        return nullptr;
    }
    E2E::UsePlayerProfile(false, false);
    if (!game.ToMainMenu()) {
        ADD_FAILURE() << "the title did not open";
        return nullptr;
    }
    return Core::GetLayer("mainmenu_layer")->GetChildAs<MainMenuClouds>("clouds");
}

void TheMenuBackdropMoves() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    auto clouds = OpenTheTitlesBackdrop(game);
    ASSERT_NE(clouds, nullptr) << "the menu has no backdrop";
    ASSERT_TRUE(clouds->GetSettings().moveBackClouds);
    ASSERT_EQ(clouds->GetBackImages().size(), 2u);
    ASSERT_FALSE(clouds->GetForeClouds().empty());
    ASSERT_NE(clouds->GetBackImages()[0]->GetGeometry(), nullptr);
    EXPECT_GT(clouds->GetBackImages()[0]->GetBounds().maxX, 1900.0f) << "the back picture did not load";

    const E2E::Frame before = game.ReadFrame();
    EXPECT_GT(before.LitShare(), 0.95) << "the menu is (partly) black";
    const float backX = clouds->GetBackImages()[0]->GetPosition().x;
    const glm::vec2 cloud = clouds->GetForeClouds()[0]->GetPosition();
    ASSERT_TRUE(game.Run(1.0f));
    const E2E::Frame after = game.ReadFrame();
    EXPECT_LT(clouds->GetBackImages()[0]->GetPosition().x, backX) << "the sky stands still";
    EXPECT_LT(clouds->GetForeClouds()[0]->GetPosition().x, cloud.x) << "the cloud stands still";
    // The sky with its sun and the cloud before it change within a second; the whole screen,
    // whose far hills stand still, within two.
    EXPECT_GT(after.MeanDifference(before, 0, 0, 1920, 450), 0.5);
    ASSERT_TRUE(game.Run(1.0f));
    EXPECT_GT(game.ReadFrame().MeanDifference(before, 0, 0, 1920, 1080), 0.5);
    auto waterfall = clouds->GetWaterfall();
    ASSERT_TRUE(waterfall && waterfall->GetEmitter()) << "no effect \"Waterfall\"";
    EXPECT_GT(waterfall->GetEmitter()->ParticleCount(), 10) << "the waterfall does not pour";
    ASSERT_TRUE(clouds->GetWaterfallGlow()->GetEmitter()) << "no effect \"WaterfallGlow\"";
    EXPECT_GT(clouds->GetWaterfallGlow()->GetEmitter()->ParticleCount(), 0);
}

TEST_F(MenuHelpCredits, TheMenuBackdropMoves) { E2E_RUN_ISOLATED(TheMenuBackdropMoves); }

// In the window (1366 by 768, a unit smaller than a pixel) the sky steps by whole pixels of
// the window, not by units: fewer steps, each moving its pixels by one, at the same pace.
void TheWindowsSkyStepsByWholePixels() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    auto clouds = OpenTheTitlesBackdrop(game);
    ASSERT_NE(clouds, nullptr);
    const float perUnit = Core::GetWindowPixels().scale.x;
    ASSERT_LT(perUnit, 0.75f) << "not the scaled window";
    const auto& back = clouds->GetBackImages();
    ASSERT_EQ(back.size(), 2u);
    float was = back[0]->GetPosition().x;
    int steps = 0;
    for (int pass = 0; pass < 125; ++pass) {  // 2 s
        ASSERT_TRUE(game.Step(16));
        const float x = back[0]->GetPosition().x;
        if (x == was) continue;
        if (x > was) {  // jumped back a whole picture
            was = x;
            continue;
        }
        ++steps;
        EXPECT_NEAR((was - x) * perUnit, 1.0f, 1e-3f)
            << "step " << steps << " moves the sky by another part of a pixel";
        EXPECT_NEAR(back[1]->GetPosition().x - x, 1920.0f, 1e-3f);
        was = x;
    }
    // 8 units a second: 5.7 pixels of the window.
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 13);
}

TEST_F(MenuHelpCredits, TheWindowsSkyStepsByWholePixels) { E2E_RUN_ISOLATED(TheWindowsSkyStepsByWholePixels); }

// The foreground picture's quad leaves out its see-through top rows once the first frame made
// its pixels, and the back picture is drawn only where it can show past the foreground, its
// still parts from one column stretched across; the title is the same, pixel for pixel, as
// with the whole quads (the window's 1366 by 768, where the pictures are scaled down and
// filtered).
void TheTrimmedForegroundDrawsTheSamePicture() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    auto clouds = OpenTheTitlesBackdrop(game);
    ASSERT_NE(clouds, nullptr);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(game.Step());
    const Core::Geometry* fore = clouds->GetForeImage()->GetGeometry();
    ASSERT_NE(fore, nullptr);
    ASSERT_EQ(fore->va().size(), 4u);
    // The far mountains' tops (at y 460 of the layout) are its highest visible texels: the
    // quad begins at most 4 units above them.
    const float top = clouds->GetForeImage()->GetPosition().y + fore->va()[0].position.y;
    EXPECT_GE(top, 456.0f) << "the quad was not trimmed to its visible rows";
    EXPECT_LE(top, 460.0f);
    // The back pictures (two copies, the seam on screen) are drawn only where they can show.
    ASSERT_FALSE(clouds->GetSkyPieces().empty());
    ASSERT_FALSE(clouds->GetStillSky().empty());
    const auto& back = clouds->GetBackImages();
    ASSERT_EQ(back.size(), 2u);
    // The window steps the sky by whole pixels: the first step comes within a second.
    ASSERT_TRUE(game.RunUntil([&] { return back[0]->GetPosition().x < 0.0f; }, 2.0f));
    EXPECT_GT(back[0]->GetGeometry()->va().size(), 4u) << "the back picture is drawn whole";
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame trimmed = game.ReadFrame();
    for (const auto& picture : back) {
        const glm::vec2 at = picture->GetPosition();
        picture->SetImageWithPivot(MainMenuClouds::kBackPath, {0.0f, 0.0f});
        picture->SetPosition(at);
        ASSERT_EQ(picture->GetGeometry()->va().size(), 4u);
    }
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame wholeBack = game.ReadFrame();
    // The pieces' texture coordinates are interpolated from other corners than the whole
    // quad's: a filtered texel may round one level the other way, nothing more.
    ASSERT_EQ(trimmed.rgba.size(), wholeBack.rgba.size());
    std::size_t differing = 0;
    int most = 0;
    for (std::size_t i = 0; i < trimmed.rgba.size(); ++i) {
        const int d = std::abs(int(trimmed.rgba[i]) - int(wholeBack.rgba[i]));
        differing += d != 0;
        most = std::max(most, d);
    }
    EXPECT_LE(most, 1) << "the sky pieces changed the picture";
    EXPECT_LE(differing, trimmed.rgba.size() / 10000) << "the sky pieces changed the picture";
    clouds->GetForeImage()->SetImageWithPivot(MainMenuClouds::kForePath, {0.0f, 0.0f});
    ASSERT_EQ(clouds->GetForeImage()->GetGeometry()->va()[0].position.y, 0.0f);
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame whole = game.ReadFrame();
    EXPECT_EQ(wholeBack.MeanDifference(whole, 0, 0, 1920, 1080), 0.0) << "the trim changed the picture";
    EXPECT_GT(trimmed.LitShare(), 0.95);
}

TEST_F(MenuHelpCredits, TheTrimmedForegroundDrawsTheSamePicture) {
    E2E_RUN_ISOLATED(TheTrimmedForegroundDrawsTheSamePicture);
}

// A texture holding `picture`'s texels with `above` rows over them and `below` rows under
// them of the colour `fill` (R, G, B, A), and the slot that hands it to a quad.
struct PaddedPicture {
    Core::TextureSlot slot;
    int height = 0;
};

std::unique_ptr<PaddedPicture> Pad(Texture* picture, int above, int below, std::array<std::uint8_t, 4> fill) {
    Core::LockTexture(picture, true);
    if (!picture->lockBits) return nullptr;
    const int w = picture->levelWidth, h = picture->levelHeight;
    std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h + above + below) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        std::copy(fill.begin(), fill.end(), rgba.begin() + std::ptrdiff_t(i));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* from = picture->lockBits + std::size_t(y) * std::size_t(picture->lockPitch);
        std::uint8_t* to = rgba.data() + std::size_t(y + above) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    Core::UnlockTexture(picture);
    auto padded = std::make_unique<PaddedPicture>();
    padded->height = h + above + below;
    padded->slot.texture = Core::CreateTexture(w, padded->height);
    if (!padded->slot.texture) return nullptr;
    Core::UploadTexturePixels(padded->slot.texture, 0, 0, w, padded->height, rgba.data(), w);
    return padded;
}

// The title's pictures ship only the rows that can show: the foreground without the
// see-through rows over its far mountains, the haze without its clear bands, the back
// picture without the rows the mountains hide; each is placed where its rows were. The title (in the scaled 1366 by 768
// window, where pictures are filtered) is the same, pixel for pixel, as with the pictures whole at their places: the
// rows put back see-through, and those under the mountains an opaque magenta that no pixel may show.
void TheCutPicturesDrawTheTitleOfTheWholeOnes() {
    // The padded textures' slots outlive the session whose quads point at them.
    std::vector<std::unique_ptr<PaddedPicture>> kept;
    E2E::GameSession game(STONEROW_GAME_DIR);
    auto clouds = OpenTheTitlesBackdrop(game);
    ASSERT_NE(clouds, nullptr);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(game.Step());
    // The back pictures as whole quads on both sides (their pieces draw within a level of it).
    const auto& back = clouds->GetBackImages();
    ASSERT_EQ(back.size(), 2u);
    for (const auto& picture : back) {
        const glm::vec2 at = picture->GetPosition();
        picture->SetImageWithPivot(MainMenuClouds::kBackPath, {0.0f, 0.0f});
        picture->SetPosition(at);
    }
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame cut = game.ReadFrame();
    EXPECT_GT(cut.LitShare(), 0.95);

    struct Piece {
        std::shared_ptr<CMinigameComponent> node;
        int above, below;
        std::array<std::uint8_t, 4> fill;
        float shipped;                       // rows the picture ships
        float whole;                         // rows of the picture as drawn
        std::optional<glm::vec2> wholeAt{};  // where the whole picture was placed
    };
    // Puts the pieces' pictures back whole, each the same number of units higher.
    auto makeWhole = [&kept](const std::vector<Piece>& pieces) {
        for (const Piece& piece : pieces) {
            Core::Geometry* g = piece.node->GetGeometry();
            ASSERT_TRUE(g && g->texture() && g->texture()->texture);
            Texture* shipped = g->texture()->texture;
            ASSERT_EQ(float(shipped->levelHeight), piece.shipped) << shipped->name << " ships other rows";
            auto padded = Pad(shipped, piece.above, piece.below, piece.fill);
            ASSERT_NE(padded, nullptr);
            ASSERT_EQ(float(padded->height), piece.whole);
            Core::BuildQuadFromTexture(g, &padded->slot);
            piece.node->SetPosition(piece.node->GetPosition() - glm::vec2(0.0f, float(piece.above)));
            if (piece.wholeAt) {
                EXPECT_EQ(piece.node->GetPosition(), *piece.wholeAt) << shipped->name << " is placed elsewhere";
            }
            kept.push_back(std::move(padded));
        }
    };
    // The values that differ between two frames: how many, the largest difference, and the
    // first few with their places.
    struct Difference {
        std::size_t count = 0;
        int most = 0;
        std::string where;
    };
    auto compare = [](const E2E::Frame& a, const E2E::Frame& b) {
        Difference d;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
            if (a.rgba[i] == b.rgba[i]) continue;
            d.most = std::max(d.most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
            if (++d.count <= 8)
                d.where += " (" + std::to_string(i / 4 % std::size_t(a.width)) + ", " +
                           std::to_string(i / 4 / std::size_t(a.width)) + ") channel " + std::to_string(i % 4) + ": " +
                           std::to_string(a.rgba[i]) + " against " + std::to_string(b.rgba[i]);
        }
        return d;
    };
    constexpr std::array<std::uint8_t, 4> kClear{0, 0, 0, 0}, kMagenta{255, 0, 255, 255};
    makeWhole({{clouds->GetHaze(), 28, 28, kClear, 244, 300, glm::vec2(340.0f, 555.0f)}});
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame wholeHaze = game.ReadFrame();
    ASSERT_EQ(cut.rgba.size(), wholeHaze.rgba.size());
    const Difference d = compare(cut, wholeHaze);
    EXPECT_EQ(d.count, 0u) << "the cut haze draws another title:" << d.where;
    // The foreground's texture coordinates are interpolated over another height too: along
    // its top edge, the far mountains' outline across the window, a filtered texel may round
    // one level the other way, as the back picture's may.
    makeWhole({{clouds->GetForeImage(), 372, 0, kClear, 622, 994, glm::vec2(0.0f, 86.0f)}});
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame wholeFront = game.ReadFrame();
    const Difference f = compare(wholeHaze, wholeFront);
    EXPECT_LE(f.most, 1) << "the cut foreground draws another title:" << f.where;
    EXPECT_LE(f.count, cut.rgba.size() / 10000) << "the cut foreground draws another title:" << f.where;

    // The back picture's texture coordinates are interpolated over another height: a filtered
    // texel may round one level the other way, but the magenta rows never show.
    std::vector<Piece> behind;
    for (const auto& picture : back) behind.push_back({picture, 0, 440, kMagenta, 640, 1080});
    makeWhole(behind);
    ASSERT_TRUE(game.Step(0));
    const Difference b = compare(wholeFront, game.ReadFrame());
    EXPECT_LE(b.most, 1) << "the back picture's hidden rows show:" << b.where;
    EXPECT_LE(b.count, cut.rgba.size() / 10000) << b.where;
}

TEST_F(MenuHelpCredits, TheCutPicturesDrawTheTitleOfTheWholeOnes) {
    E2E_RUN_ISOLATED(TheCutPicturesDrawTheTitleOfTheWholeOnes);
}

// Window pixels (left, top) of channel values that differ between two frames of one size,
// the first few with their places; only columns from `from` to `to`.
struct Differences {
    std::size_t count = 0;
    int most = 0;
    std::string where;
};
Differences Differing(const E2E::Frame& a, const E2E::Frame& b, int from, int to) {
    Differences d;
    if (a.rgba.size() != b.rgba.size()) {
        d.count = a.rgba.size() + b.rgba.size();
        return d;
    }
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int x = int(i / 4 % std::size_t(a.width));
        if (x < from || x >= to || a.rgba[i] == b.rgba[i]) continue;
        d.most = std::max(d.most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        if (++d.count <= 6)
            d.where += " (" + std::to_string(x) + ", " + std::to_string(i / 4 / std::size_t(a.width)) +
                       "): " + std::to_string(a.rgba[i]) + " against " + std::to_string(b.rgba[i]);
    }
    return d;
}

// In the scaled window (1366 by 768) the back pictures are drawn from a copy made at the
// window's scale, each pixel read at a texel's centre, and the full-size picture is let go.
// The sky's pieces and still bands show what the whole copy shows there. Where the scroll
// jumps back to, the title shows the pixels of the pictures drawn themselves as far as the
// first back picture reaches (the second one stands on the whole pixel before its place).
void TheScaledWindowDrawsTheBackdropFromCopies() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    auto clouds = OpenTheTitlesBackdrop(game);
    ASSERT_NE(clouds, nullptr);
    const Core::WindowPixels window = Core::GetWindowPixels();
    ASSERT_LT(window.scale.x, 0.75f) << "not the scaled window";
    const auto& back = clouds->GetBackImages();
    ASSERT_EQ(back.size(), 2u);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(game.Step());
    // Steps of the sky since the copy was made.
    ASSERT_TRUE(game.RunUntil([&] { return back[0]->GetPosition().x < -4.0f; }, 3.0f));
    ASSERT_TRUE(game.Step(0));
    const Core::WindowCopy& backCopy = clouds->GetBackCopy();
    ASSERT_NE(backCopy.texture, nullptr) << "the back picture is drawn itself";
    EXPECT_NEAR(float(backCopy.texture->width), 1920.0f * window.scale.x, 1.0f);
    EXPECT_TRUE(backCopy.texture->gpu->sampledNearest) << "the sky is filtered";
    // Opaque as the picture: its texels are copied, blending off.
    EXPECT_TRUE(backCopy.texture->gpu->opaque);
    EXPECT_FALSE(Core::IsTextureMade(back[0]->GetGeometry()->texture()->texture)) << "the back picture is kept";
    ASSERT_FALSE(clouds->GetStillSky().empty());
    const E2E::Frame pieces = game.ReadFrame();
    EXPECT_GT(pieces.LitShare(), 0.95);

    // The back pictures as whole quads: from the same copy, the same title.
    for (const auto& picture : back) {
        const glm::vec2 at = picture->GetPosition();
        picture->SetImageWithPivot(MainMenuClouds::kBackPath, {0.0f, 0.0f});
        picture->SetPosition(at);
    }
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame whole = game.ReadFrame();
    const Differences still = Differing(pieces, whole, 0, pieces.width);
    EXPECT_EQ(still.count, 0u) << "the sky's pieces show other pixels than the copy:" << still.where;

    // At the places the scroll jumps back to, drawn from the copy and drawn themselves.
    back[0]->SetPosition({0.0f, 0.0f});
    back[1]->SetPosition({1919.0f, 0.0f});
    ASSERT_TRUE(game.Step(0));
    const E2E::Frame copied = game.ReadFrame();
    MainMenuClouds::UseWindowCopies(false);
    ASSERT_TRUE(game.Step(0));
    EXPECT_EQ(clouds->GetBackCopy().texture, nullptr);
    const E2E::Frame itself = game.ReadFrame();
    const int second = int(std::floor(window.scale.x * back[1]->GetPosition().x + window.origin.x));
    ASSERT_GT(second, 1300) << "the second back picture is far on screen";
    ASSERT_LT(second, whole.width);
    // The copy is drawn into a target of its own, whose rows the device stores the other way
    // up: at a handful of pixels a filtered texel may round one level the other way.
    const Differences first = Differing(copied, itself, 0, second);
    EXPECT_LE(first.most, 1) << "the copy shows another title:" << first.where;
    EXPECT_LE(first.count, 12u) << "the copy shows another title:" << first.where;
    MainMenuClouds::UseWindowCopies(true);
}

TEST_F(MenuHelpCredits, TheScaledWindowDrawsTheBackdropFromCopies) {
    E2E_RUN_ISOLATED(TheScaledWindowDrawsTheBackdropFromCopies);
}

// The copy follows the window: Alt+Enter to fullscreen at 1920 by 1080 (a unit a pixel) lets
// it go and draws the back picture itself, sampled at texel centres; back to the window the
// copy is made again at its scale and the full-size picture goes.
void TheBackdropsCopiesFollowTheWindow() {
    PrivateXServer server(1920, 1080);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR);
    auto clouds = OpenTheTitlesBackdrop(game);
    ASSERT_NE(clouds, nullptr);
    ASSERT_TRUE(game.Step());
    ASSERT_TRUE(game.Step());
    ASSERT_NE(clouds->GetBackCopy().texture, nullptr);
    auto backPicture = [&] { return clouds->GetBackImages()[0]->GetGeometry()->texture()->texture; };
    const float windowScale = Core::GetWindowPixels().scale.x;
    // The window manager's resize arrives in real time.
    auto toggle = [&] {
        game.PressKey(SDLK_RETURN, KMOD_LALT);
        for (int pass = 0; pass < 20; ++pass) {
            ASSERT_TRUE(game.Step());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    toggle();
    ASSERT_TRUE(get_fullscreen());
    ASSERT_EQ(Core::GetWindowPixels().scale.x, 1.0f);
    EXPECT_EQ(clouds->GetBackCopy().texture, nullptr) << "the copy stays in fullscreen";
    ASSERT_TRUE(Core::IsTextureMade(backPicture()));
    EXPECT_TRUE(backPicture()->gpu->sampledNearest);

    toggle();
    ASSERT_FALSE(get_fullscreen());
    EXPECT_EQ(Core::GetWindowPixels().scale.x, windowScale);
    const Core::WindowCopy& backCopy = clouds->GetBackCopy();
    ASSERT_NE(backCopy.texture, nullptr) << "no copy in the window again";
    EXPECT_NEAR(float(backCopy.texture->width), 1920.0f * windowScale, 1.0f);
    EXPECT_TRUE(backCopy.texture->gpu->sampledNearest);
    EXPECT_FALSE(Core::IsTextureMade(backPicture()));
}

TEST_F(MenuHelpCredits, TheBackdropsCopiesFollowTheWindow) { E2E_RUN_ISOLATED(TheBackdropsCopiesFollowTheWindow); }

void TheHelpOpensTurnsAndCloses() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    auto help = Help();
    ASSERT_NE(help, nullptr) << "no help layer";
    const E2E::Frame menu = game.ReadFrame();

    HoverAndClick(game, kHelpDisc);
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_EQ(game.TopLayer(), "help_layer");
    EXPECT_TRUE(LayersController::HasLayer("mainmenu_layer")) << "the menu is not drawn under the book";
    // The book takes the pointer: the disc's "Help" bubble, lit while it was clicked, fades
    // out behind it although the pointer still stands on the disc.
    auto disc = Core::GetLayer("mainmenu_layer")->GetChildAs<Core::CHelpButton>("HelpButton");
    ASSERT_NE(disc, nullptr);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(disc->GetState(), Core::CChangeUserButton::Normal);
    EXPECT_NEAR(disc->GetOverImage()->GetOpacity(), 0.0f, 1e-3) << "the Help bubble stays lit behind the book";
    EXPECT_EQ(help->GetCurrentPage(), 0);
    EXPECT_TRUE(help->GetPage(0)->IsVisible());
    EXPECT_EQ(help->GetLastPage(), 6);
    // The timer page shows the match screen's level timer, standing still.
    auto timer = std::dynamic_pointer_cast<CTimerPanel>(help->GetPage(5)->GetControl("HelpTimerPanel"));
    ASSERT_NE(timer, nullptr) << "no level timer on the timer page";
    EXPECT_FALSE(timer->GetEnable());
    const E2E::Frame page0 = game.ReadFrame();
    // The book lies over the menu: its left page is parchment-light.
    EXPECT_GT(page0.MeanDifference(menu, 450, 200, 480, 600), 20.0) << "no book";
    const glm::ivec3 parchment = page0.Pixel({600, 800});
    EXPECT_GT(parchment.r, 180) << "the left page is not parchment";
    EXPECT_GT(parchment.g, 160);

    HoverAndClick(game, kRightArrow);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(help->GetCurrentPage(), 1);
    EXPECT_FALSE(help->GetPage(0)->IsVisible());
    EXPECT_TRUE(help->GetPage(1)->IsVisible());
    EXPECT_GT(game.ReadFrame().MeanDifference(page0, 450, 190, 500, 500), 2.0) << "the page did not change";
    HoverAndClick(game, kLeftArrow);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(help->GetCurrentPage(), 0);
    HoverAndClick(game, kLeftArrow);
    ASSERT_TRUE(game.Run(0.5f));
    EXPECT_EQ(help->GetCurrentPage(), 6) << "the left arrow does not wrap";

    // A click beside the book returns to the menu.
    game.Click(kBesideTheBook);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
    EXPECT_FALSE(LayersController::HasLayer("help_layer"));
    EXPECT_TRUE(Core::GetLayer("mainmenu_layer")->GetEnable());

    // Opened again it shows the first page; its close button returns as well.
    HoverAndClick(game, kHelpDisc);
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_EQ(game.TopLayer(), "help_layer");
    EXPECT_EQ(help->GetCurrentPage(), 0);
    HoverAndClick(game, kCloseButton);
    ASSERT_TRUE(game.Run(0.3f));
    EXPECT_EQ(game.TopLayer(), "mainmenu_layer");
}

TEST_F(MenuHelpCredits, TheHelpOpensTurnsAndCloses) { E2E_RUN_ISOLATED(TheHelpOpensTurnsAndCloses); }

void TheCreditsRollAndAClickReturnsToTheOptions() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start()) << "the window did not open";
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    HoverAndClick(game, kOptionsButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "options_layer");

    HoverAndClick(game, kCreditsButton);
    ASSERT_TRUE(game.Run(0.8f));
    ASSERT_EQ(game.TopLayer(), "credits_layer");
    auto credits = Core::GetLayer("credits_layer")->GetChildAs<CreditsLayerObject>("credits_object");
    ASSERT_NE(credits, nullptr);
    EXPECT_FALSE(credits->IsIdle()) << "the credits did not start";
    ASSERT_EQ(credits->GetImages().size(), 4u);
    ASSERT_NE(credits->GetLabel(), nullptr);
    EXPECT_FALSE(credits->GetLabel()->GetText().empty());
    const float y = credits->GetLabel()->GetPosition().y;
    const E2E::Frame first = game.ReadFrame();
    // Black around the first scene, which shows.
    const glm::ivec3 corner = first.Pixel({40, 40});
    EXPECT_LT(corner.r + corner.g + corner.b, 30) << "the backdrop is not black";
    EXPECT_GT(
        first.MeanDifference(E2E::Frame{first.width, first.height, std::vector<std::uint8_t>(first.rgba.size(), 0)},
                             140, 280, 840, 520),
        30.0)
        << "no scene";

    ASSERT_TRUE(game.Run(2.0f));
    EXPECT_LT(credits->GetLabel()->GetPosition().y, y - 80.0f) << "the text does not scroll";
    EXPECT_GT(game.ReadFrame().MeanDifference(first, 1000, 0, 920, 1080), 1.0) << "the text is not drawn";

    game.Click({960, 540});
    EXPECT_TRUE(credits->IsIdle());
    ASSERT_TRUE(game.Run(1.3f));
    EXPECT_EQ(game.TopLayer(), "options_layer");
    EXPECT_FALSE(LayersController::HasLayer("credits_layer"));
}

TEST_F(MenuHelpCredits, TheCreditsRollAndAClickReturnsToTheOptions) {
    E2E_RUN_ISOLATED(TheCreditsRollAndAClickReturnsToTheOptions);
}

}  // namespace

}  // namespace menuhelpcredits
