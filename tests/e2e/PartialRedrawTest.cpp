// Every kind of screen redrawn only where frames differ shows the pixels of drawing it whole:
// scripted runs of the real screens (the title under the new-player dialog and as a returning
// player sees it, in a window and in fullscreen between bars; a board scrolled, swapped and
// cascading; the seven puzzles dragged over with the custom pointer; a cut scene; the village
// with its walkers and a dialog; the help's demonstrations; the credits). Every pass is drawn
// as the game draws it; a sample of the frames is drawn again whole over the kept back buffer
// (Gpu::RedrawShownFrameWhole) and compared pixel for pixel. A wrong pixel stays in the kept
// frame until its place is redrawn, so a sampled frame also catches what a frame between
// left behind. The first frame that differs fails the run and leaves both pictures in the
// build folder ("partial_redraw_<run>_parts.png" and "..._whole.png").
//
// Every scenario runs twice: on the software rasteriser's drawing path (partial redraw, the
// board's and the interface's retained pictures, the title's sky in pieces), its sampled
// frames written down, then on the plain path a graphics card takes (every draw made at
// once), whose sampled frames must show the same pixels ("both_paths_<run>_software.png" and
// "..._plain.png" when they do not).
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/PrivateXServer.h"
#include "app/Setting.h"
#include "app/WindowMode.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/PartialRedraw.h"
#include "core/Random.h"
#include "core/Texture.h"
#include "e2e/GameSession.h"
#include "e2e/PuzzleSession.h"
#include "e2e/VillageRoad.h"
#include "frontend/HelpLayerObject.h"
#include "frontend/MainMenuClouds.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/Cell.h"
#include "match3/board/MatchBoard.h"
#include "match3/strategies/BoardBackStrategy.h"
#include "platform/gpu/Gpu.h"

namespace partialredraw {
namespace {

class PartialRedraw : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The drawing path of this child's run, and the folder where the software run writes its
// sampled frames for the plain run to compare with (one file a Compared run).
struct PathRun {
    bool plain = false;
    std::string folder;
    int tolerance = 0;
};
PathRun g_PathRun;

// The largest difference of a colour channel the two paths may show at one pixel: the
// retained pictures hold their colours premultiplied by their alpha, which rounds a
// translucent pixel's 8-bit colour once more than drawing it straight.
constexpr int kPathTolerance = 2;
// The board's, 4: its picture (the software path) blends the board's draws over nothing, the
// window (the plain path) over the level's picture, and each draw stacked on a pixel rounds its
// 8-bit result; where translucent draws stack, the roundings part: 3 levels along a cell's edge
// at rest (six tile draws), 4 under a cascade's faint particles (a draw of alpha 2 in 255
// raises the picture's small premultiplied colour by 1 or 2 levels and leaves its alpha as it
// was, the window's brighter colour by 0 or 1). No blend function of an 8-bit picture rounds
// as the window does without the pixels below, and even exact colours in the picture part from
// the window's by 3 now and then.
constexpr int kBoardPathTolerance = 4;

void WritePng(const std::string& name, const E2E::Frame& frame) {
    const std::string path = std::string(STONEROW_BINARY_DIR) + "/" + name;
    stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
}

// Steps the game drawing every pass; every `kEvery`-th pass is compared with its whole redraw
// (reading the window back twice is the costly part).
class Compared {
public:
    static constexpr int kEvery = 3;

    Compared(E2E::GameSession& game, std::string run) : game_(game), run_(std::move(run)) {
        if (g_PathRun.folder.empty()) return;
        EXPECT_EQ(Gpu::GetDrawPath(), g_PathRun.plain ? Gpu::DrawPath::Plain : Gpu::DrawPath::Software) << run_;
        const std::string file = g_PathRun.folder + "/" + run_;
        if (g_PathRun.plain)
            softwareFrames_.open(file, std::ios::binary | std::ios::in);
        else
            softwareFrames_.open(file, std::ios::binary | std::ios::out | std::ios::trunc);
        EXPECT_TRUE(softwareFrames_.is_open()) << file;
    }
    ~Compared() {
        // A run that could compare next to nothing proves nothing.
        if (failed_) return;
        if (!g_PathRun.folder.empty()) {
            EXPECT_GE(pathFrames_, 3) << run_ << ": frames of the two paths compared";
        }
        // The plain path keeps no frame to draw again in parts.
        if (g_PathRun.plain) {
            char more = 0;
            EXPECT_FALSE(softwareFrames_.read(&more, 1)) << run_ << ": the software path drew more sampled frames";
            return;
        }
        EXPECT_GE(compared_ * 2, sampled_)
            << run_ << ": " << compared_ << " of " << sampled_ << " sampled frames compared";
        EXPECT_GE(compared_, 3) << run_;
    }

    // One drawn pass of `ms`, compared when it is a sampled one (or `check`). False once a
    // frame differed or the loop ended.
    bool Step(std::uint32_t ms = 16, bool check = false) {
        if (failed_) return false;
        if (!game_.Step(ms)) {
            ADD_FAILURE() << run_ << ": the loop ended";
            failed_ = true;
            return false;
        }
        ++stepped_;
        if (!check && stepped_ % kEvery != 0) return true;
        ++sampled_;
        if (!g_PathRun.folder.empty() && !SameOnBothPaths()) return false;
        if (g_PathRun.plain) return true;
        std::vector<std::uint8_t> parts, whole;
        int w = 0, h = 0;
        if (!Gpu::RedrawShownFrameWhole(parts, whole, w, h)) return true;
        ++compared_;
        if (parts == whole) return KeptTargetsAreWhole();
        failed_ = true;
        std::size_t i = 0;
        while (i < parts.size() && parts[i] == whole[i]) ++i;
        const std::size_t p = i / 4 * 4;
        for (const auto& [suffix, pixels] : {std::pair{"parts", &parts}, std::pair{"whole", &whole}}) {
            const std::string path =
                std::string(STONEROW_BINARY_DIR) + "/partial_redraw_" + run_ + "_" + suffix + ".png";
            stbi_write_png(path.c_str(), w, h, 4, pixels->data(), w * 4);
        }
        ADD_FAILURE() << run_ << ": frame " << stepped_
                      << " drawn in parts differs from the whole frame at window pixel (" << (i / 4) % std::size_t(w)
                      << ", " << (i / 4) / std::size_t(w) << "): " << int(parts[p]) << "," << int(parts[p + 1]) << ","
                      << int(parts[p + 2]) << " against " << int(whole[p]) << "," << int(whole[p + 1]) << ","
                      << int(whole[p + 2]) << " (partial_redraw_" << run_
                      << "_parts.png and _whole.png in the build folder)";
        return false;
    }
    // Drawn passes covering `seconds`, the last one compared.
    bool Run(float seconds, std::uint32_t ms = 16) {
        const int passes = std::max(1, int(seconds * 1000.0f) / int(ms));
        for (int k = 1; k <= passes; ++k)
            if (!Step(ms, k == passes)) return false;
        return true;
    }
    // The pointer moved from `from` to `to` over `steps` drawn passes, a button held or not.
    bool Drag(glm::ivec2 from, glm::ivec2 to, int steps, bool held = true) {
        game_.MoveTo(from);
        if (held) game_.Press(from);
        if (!Step()) return false;
        for (int k = 1; k <= steps; ++k) {
            game_.MoveTo(from + (to - from) * k / steps);
            if (!Step()) return false;
        }
        if (held) game_.Release(to);
        return Step(16, true);
    }
    // A click at `at`, its passes drawn.
    bool Click(glm::ivec2 at) {
        game_.MoveTo(at);
        game_.Press(at);
        if (!Step()) return false;
        game_.Release(at);
        return Step();
    }

private:
    // The software run writes the frame down (its size, then its pixels); the plain run reads
    // the software run's frame of the same pass and compares.
    bool SameOnBothPaths() {
        const E2E::Frame frame = game_.ReadFrame();
        std::int32_t size[2] = {frame.width, frame.height};
        ++pathFrames_;
        if (!g_PathRun.plain) {
            softwareFrames_.write(reinterpret_cast<const char*>(size), sizeof(size));
            softwareFrames_.write(reinterpret_cast<const char*>(frame.rgba.data()), std::streamsize(frame.rgba.size()));
            return true;
        }
        E2E::Frame software;
        if (!softwareFrames_.read(reinterpret_cast<char*>(size), sizeof(size))) {
            ADD_FAILURE() << run_ << ": frame " << stepped_ << ": the software path drew fewer sampled frames";
            failed_ = true;
            return false;
        }
        software.width = size[0];
        software.height = size[1];
        software.rgba.resize(std::size_t(std::max(size[0], 0)) * std::size_t(std::max(size[1], 0)) * 4);
        softwareFrames_.read(reinterpret_cast<char*>(software.rgba.data()), std::streamsize(software.rgba.size()));
        if (software.width != frame.width || software.height != frame.height) {
            ADD_FAILURE() << run_ << ": frame " << stepped_ << ": " << frame.width << " x " << frame.height
                          << " on the plain path, " << software.width << " x " << software.height
                          << " on the software path";
            failed_ = true;
            return false;
        }
        std::size_t i = 0;
        for (; i < frame.rgba.size(); ++i)
            if (std::abs(int(frame.rgba[i]) - int(software.rgba[i])) > g_PathRun.tolerance) break;
        if (i == frame.rgba.size()) return true;
        failed_ = true;
        const std::size_t p = i / 4 * 4;
        WritePng("both_paths_" + run_ + "_software.png", software);
        WritePng("both_paths_" + run_ + "_plain.png", frame);
        ADD_FAILURE() << run_ << ": frame " << stepped_
                      << " on the plain path differs from the software path's at window pixel ("
                      << (i / 4) % std::size_t(frame.width) << ", " << (i / 4) / std::size_t(frame.width)
                      << "): " << int(frame.rgba[p]) << "," << int(frame.rgba[p + 1]) << "," << int(frame.rgba[p + 2])
                      << " against " << int(software.rgba[p]) << "," << int(software.rgba[p + 1]) << ","
                      << int(software.rgba[p + 2]) << " (both_paths_" << run_
                      << "_plain.png and _software.png in the build folder)";
        return false;
    }

    // The render targets that keep their frames (the board's picture), each against its
    // last frame drawn again whole.
    bool KeptTargetsAreWhole() {
        for (Gpu::Texture* target : Gpu::KeptTargets()) {
            std::vector<std::uint8_t> parts, whole;
            if (!Gpu::RedrawTargetFrameWhole(target, parts, whole)) continue;
            ++targetsCompared_;
            if (parts == whole) continue;
            failed_ = true;
            std::size_t i = 0;
            while (i < parts.size() && parts[i] == whole[i]) ++i;
            for (const auto& [suffix, pixels] : {std::pair{"parts", &parts}, std::pair{"whole", &whole}}) {
                const std::string path =
                    std::string(STONEROW_BINARY_DIR) + "/partial_redraw_" + run_ + "_target_" + suffix + ".png";
                stbi_write_png(path.c_str(), target->width, target->height, 4, pixels->data(), target->width * 4);
            }
            ADD_FAILURE() << run_ << ": frame " << stepped_
                          << ": a kept render target drawn in parts differs from its whole redraw at texel ("
                          << (i / 4) % std::size_t(target->width) << ", " << (i / 4) / std::size_t(target->width)
                          << ") (partial_redraw_" << run_ << "_target_parts.png and _whole.png in the build folder)";
            return false;
        }
        return true;
    }

public:
    int TargetsCompared() const { return targetsCompared_; }

private:
    E2E::GameSession& game_;
    std::string run_;
    int stepped_ = 0;
    int sampled_ = 0;
    int compared_ = 0;
    int targetsCompared_ = 0;
    int pathFrames_ = 0;
    std::fstream softwareFrames_;
    bool failed_ = false;
};

// Runs `scenario` in a child process on the software path, its sampled frames written down,
// then in another on the plain path, compared with them.
void OnBothPaths(const char* name, const std::function<void()>& scenario, int tolerance = kPathTolerance) {
    const std::string folder = std::string(STONEROW_BINARY_DIR) + "/both_paths_" + name;
    std::filesystem::create_directories(folder);
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "the plain path" : "the software path");
        E2E_RUN_ISOLATED(([&] {
            setenv("STONEROW_DRAW_PATH", plain ? "plain" : "software", 1);
            g_PathRun = {plain, folder, tolerance};
            scenario();
        }));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Passes of 100 ms, not drawn, until `done` holds, then on until `seconds` of game time have
// gone in all; false when `done` does not hold by then. A screen that waits for its pictures
// comes a pass sooner or later on one path than on the other; so aligned, both paths show its
// moving parts (the clouds, the sky's scroll, the glows) at the same game time.
bool RunUntilThenTo(E2E::GameSession& game, const std::function<bool()>& done, float seconds) {
    constexpr std::uint32_t kPassMs = 100;
    bool held = false;
    for (int pass = 0; pass < int(seconds * 1000.0f) / int(kPassMs); ++pass) {
        held = held || done();
        if (!game.StepWithoutDrawing(kPassMs)) return false;
    }
    return held && done();
}

// ---- the title -----------------------------------------------------------------------------

constexpr glm::ivec2 kOptionsButton{960, 625};
constexpr glm::ivec2 kCreditsButton{1350, 855};
constexpr glm::ivec2 kHelpDisc{1620, 48};

// A first start: the title under the new-player dialog, its caret blinking, a name typed.
void TheTitleUnderTheNewPlayerDialog() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(RunUntilThenTo(
        game, [&] { return game.TopLayer() == "newuser_layer" && g_Transitions.empty(); }, 20.0f));
    Compared frames(game, "title_dialog");
    ASSERT_TRUE(frames.Run(1.2f));
    game.TypeText("Ann");
    ASSERT_TRUE(frames.Run(0.6f));
    ASSERT_TRUE(frames.Drag({300, 300}, {1500, 800}, 6, false));
}

TEST_F(PartialRedraw, TheTitleUnderTheNewPlayerDialog) { OnBothPaths("title_dialog", TheTitleUnderTheNewPlayerDialog); }

// A returning player's title in a window, then in fullscreen between bars (Alt+Enter on a
// 1280 by 1024 screen, the aspect kept), the pointer over the buttons.
void TheTitleInAWindowAndInFullscreenBetweenBars() {
    PrivateXServer server(1280, 1024);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, true);
    ASSERT_TRUE(game.ToMainMenu());
    {
        Compared frames(game, "title_window");
        ASSERT_TRUE(frames.Run(0.5f));
        ASSERT_TRUE(frames.Drag({960, 300}, {960, 800}, 8, false));
    }
    game.PressKey(SDLK_RETURN, KMOD_LALT);
    // The window manager's resize arrives in real time.
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_TRUE(game.Step());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(get_fullscreen());
    Compared frames(game, "title_fullscreen_bars");
    ASSERT_TRUE(frames.Run(0.5f));
    ASSERT_TRUE(frames.Drag({960, 300}, {960, 800}, 8, false));
}

TEST_F(PartialRedraw, TheTitleInAWindowAndInFullscreenBetweenBars) {
    OnBothPaths("title_window", TheTitleInAWindowAndInFullscreenBetweenBars);
}

// A returning player's title in fullscreen at 1920 by 1080: a step of the sky's scroll redraws,
// around the cliffs, only what the scroll moves (the sun, the light clouds and the hills'
// outlines; the sky's gradient and the hills' insides stand still) and what changed besides,
// under three quarters of the screen, and shows the pixels of a whole redraw; the sky and the
// clouds are sampled a texel a pixel.
void ASkyStepOfTheFullscreenTitleRedrawsAroundTheCliffs() {
    PrivateXServer server(1920, 1080);
    ASSERT_TRUE(server.Running()) << "Xvfb with Openbox did not start (scripts/deps.sh installs both)";
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    game.PressKey(SDLK_RETURN, KMOD_LALT);
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_TRUE(game.Step());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(get_fullscreen());
    auto clouds = Core::GetLayer("mainmenu_layer")->GetChildAs<MainMenuClouds>("clouds");
    ASSERT_NE(clouds, nullptr);
    ASSERT_FALSE(clouds->GetSkyPieces().empty()) << "the back picture is drawn whole";
    ASSERT_FALSE(clouds->GetStillSky().empty()) << "the whole sky moves";
    const auto& back = clouds->GetBackImages();
    ASSERT_EQ(back.size(), 2u);
    constexpr long long kScreen = 1920LL * 1080LL;
    int steps = 0;
    for (int pass = 0; pass < 60 && steps < 3; ++pass) {
        const float x = back[0]->GetPosition().x;
        ASSERT_TRUE(game.Step(40));
        if (back[0]->GetPosition().x == x) continue;
        ++steps;
        const long long shown = Core::GetLastShownPixels();
        EXPECT_GT(shown, kScreen / 10) << "step " << steps << ": the sky was not redrawn";
        EXPECT_LT(shown, kScreen * 3 / 4) << "step " << steps;
        std::vector<std::uint8_t> parts, whole;
        int w = 0, h = 0;
        ASSERT_TRUE(Gpu::RedrawShownFrameWhole(parts, whole, w, h));
        ASSERT_EQ(w, 1920);
        EXPECT_TRUE(parts == whole) << "step " << steps << ": drawn in parts, the frame differs from the whole one";
        // One texel a pixel, its still parts held at their column's centre: the sky is sampled
        // one texel at a time.
        const Core::Geometry* g = back[0]->GetGeometry();
        ASSERT_TRUE(g && g->texture() && g->texture()->texture && g->texture()->texture->gpu);
        EXPECT_TRUE(g->texture()->texture->gpu->sampledNearest) << "step " << steps << ": the sky is filtered";
        // The clouds stand on whole pixels, their texels one a pixel, as the sky's.
        ASSERT_FALSE(clouds->GetForeClouds().empty());
        const Core::Geometry* cloud = clouds->GetForeClouds()[0]->GetGeometry();
        ASSERT_TRUE(cloud && cloud->texture() && cloud->texture()->texture && cloud->texture()->texture->gpu);
        EXPECT_TRUE(cloud->texture()->texture->gpu->sampledNearest) << "step " << steps << ": a cloud is filtered";
    }
    EXPECT_EQ(steps, 3) << "the sky did not step";
}

TEST_F(PartialRedraw, ASkyStepOfTheFullscreenTitleRedrawsAroundTheCliffs) {
    E2E_RUN_ISOLATED(ASkyStepOfTheFullscreenTitleRedrawsAroundTheCliffs);
}

// ---- a board -------------------------------------------------------------------------------

glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, glm::ivec2 cell) {
    const glm::vec2 p = board.GetZoomedOffset() + glm::vec2(76.0f * cell.x, 76.0f * cell.y) * board.GetScale();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

bool DrewLevelPictureCopy(Match::CMatchBoard& board) {
    for (const auto& strategy : board.GetStrategies())
        if (auto back = std::dynamic_pointer_cast<Match::CBoardBackStrategy>(strategy)) return back->DrewScaledCopy();
    return false;
}

// Level 2 (larger than the screen): the view scrolled by the arrow keys, swaps by drags whose
// lines clear and cascade.
void ABoardScrollingSwappingAndCascading() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_NO_FATAL_FAILURE(E2E::StartLevelSeeded(game, 2));
    auto board = E2E::LevelBoard();
    ASSERT_NE(board, nullptr);
    // The intro skipped, play.
    game.Click({1700, 900});
    ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 6.0f));
    Compared frames(game, "board");
    for (SDL_Keycode key : {SDLK_RIGHT, SDLK_DOWN}) {
        game.PressKey(key);
        ASSERT_TRUE(frames.Run(0.4f, 32));
    }
    for (int swap = 0; swap < 2; ++swap) {
        ASSERT_TRUE(game.RunUntil([&] { return board->GetState() == Match::GBS_Normal; }, 6.0f));
        Match::CellList moves;
        const Match::CellWindow& v = board->GetViewWindow();
        board->GetMatchStrategy()->FindPossibleMoves(*board, moves, v.x0 + 1, v.y0 + 1, v.x1 - 1, v.y1 - 1);
        ASSERT_GE(moves.size(), 2u) << "no move in view";
        const glm::ivec2 a = moves.front()->boardPos, b = (*std::next(moves.begin()))->boardPos;
        const glm::ivec2 from = CellOnScreen(*board, a);
        ASSERT_TRUE(frames.Drag(from, from + (b - a) * 40, 3));
        ASSERT_TRUE(frames.Run(1.2f, 48));
    }
    if (g_PathRun.plain) {
        // Drawn straight on the window, the level's picture behind it drawn itself.
        EXPECT_EQ(board->GetPicture(), nullptr);
        EXPECT_FALSE(DrewLevelPictureCopy(*board));
        return;
    }
    // The board went through its picture, and the picture was compared too; the level's
    // picture behind it was drawn from its copy at the window's scale.
    EXPECT_NE(board->GetPicture(), nullptr);
    EXPECT_TRUE(DrewLevelPictureCopy(*board));
    EXPECT_GE(frames.TargetsCompared(), 3);
}

TEST_F(PartialRedraw, ABoardScrollingSwappingAndCascading) {
    OnBothPaths("board", ABoardScrollingSwappingAndCascading, kBoardPathTolerance);
}

// ---- the puzzles, dragged over with the custom pointer -------------------------------------

struct PuzzleRun {
    const char* name;
    glm::ivec2 button;            // on the puzzles screen
    const wchar_t* instructions;  // their beginning
};

glm::ivec2 GlyphCell(int column, int row) { return {277 + 484 + 44 * column, 156 + 243 + 44 * row}; }

void DragAcrossAPuzzle(const PuzzleRun& run) {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(g_Setting().User().CustomCursor) << "the custom pointer is off";
    ASSERT_NO_FATAL_FAILURE(E2E::OpenFromPuzzles(game, run.button, run.instructions));
    Compared frames(game, run.name);
    // Across the middle of the puzzle (the glyph grid's cells), and back over the buttons,
    // held down; then wandering with no button held.
    ASSERT_TRUE(frames.Drag(GlyphCell(0, 0), GlyphCell(4, 3), 10));
    ASSERT_TRUE(frames.Run(0.1f));
    ASSERT_TRUE(frames.Drag({1200, 450}, {700, 850}, 8));
    ASSERT_TRUE(frames.Run(0.1f));
    ASSERT_TRUE(frames.Drag({900, 300}, {1300, 700}, 6, false));
}

const PuzzleRun kPuzzles[] = {
    {"glyphs", {1120, 360}, L""},
    {"castle", {1072, 740}, L""},
    {"movewater", {1072, 810}, L""},
    {"lightcave", {1072, 880}, L"Bring the light"},
    {"bridge", {1072, 950}, L"Mend the rope bridge"},
    {"lockpicking", {114, 404}, L"Pick the lock"},
    {"raft", {114, 564}, L"Tie the raft"},
};

void DragOnBothPaths(int puzzle) {
    OnBothPaths(kPuzzles[puzzle].name, [puzzle] { DragAcrossAPuzzle(kPuzzles[puzzle]); });
}

TEST_F(PartialRedraw, GlyphsDraggedWithTheCustomPointer) { DragOnBothPaths(0); }
TEST_F(PartialRedraw, CastleDraggedWithTheCustomPointer) { DragOnBothPaths(1); }
TEST_F(PartialRedraw, MoveWaterDraggedWithTheCustomPointer) { DragOnBothPaths(2); }
TEST_F(PartialRedraw, LightCaveDraggedWithTheCustomPointer) { DragOnBothPaths(3); }
TEST_F(PartialRedraw, BridgeDraggedWithTheCustomPointer) { DragOnBothPaths(4); }
TEST_F(PartialRedraw, LockpickingDraggedWithTheCustomPointer) { DragOnBothPaths(5); }
TEST_F(PartialRedraw, RaftDraggedWithTheCustomPointer) { DragOnBothPaths(6); }

// ---- the story -----------------------------------------------------------------------------

// A new player's "Play": the intro cut scene (its quarry, then the ruins panning under their
// words), then the village with its walkers under the intro dialog.
void ACutSceneThenTheVillageWithItsDialog() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ToMainMenu());
    g_Setting().User().AutoAdvanceDialogues = false;
    game.Click(E2E::kTitlePlayButton);
    ASSERT_TRUE(game.RunUntil([] { return E2E::GroupSettled("cut_group"); }, 5.0f));
    {
        Compared frames(game, "cut_scene");
        ASSERT_TRUE(frames.Run(0.6f));
        ASSERT_TRUE(frames.Click({960, 500}));
        ASSERT_TRUE(frames.Run(1.6f, 50));
    }
    game.PressKey(SDLK_ESCAPE);
    auto dialogs = Core::GetLayer("dialogs_layer")->GetChildAs<DialogsLayerObject>("dialogs_object");
    ASSERT_NE(dialogs, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return dialogs->GetCurrentDialog() == L"IntroDialogue"; }, 5.0f));
    Compared frames(game, "village_dialog");
    ASSERT_TRUE(frames.Run(1.0f));
    ASSERT_TRUE(frames.Click(E2E::kDialogSkipButton));
    ASSERT_TRUE(frames.Run(1.0f, 32));
    ASSERT_TRUE(frames.Drag({400, 400}, {1500, 700}, 6, false));
}

TEST_F(PartialRedraw, ACutSceneThenTheVillageWithItsDialog) {
    OnBothPaths("cut_scene", ACutSceneThenTheVillageWithItsDialog);
}

// ---- the help and the credits --------------------------------------------------------------

// The help's pages with their looping demonstrations, turned to one after another.
void TheHelpsDemonstrations() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    game.Click(kHelpDisc);
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_EQ(game.TopLayer(), "help_layer");
    auto help = Core::GetLayer("help_layer")->GetChildAs<HelpLayerObject>("help_object");
    ASSERT_NE(help, nullptr);
    Compared frames(game, "help");
    for (int page : {0, 1, 2, 3, 4, 6}) {
        help->ReceiveMessage(Message("ShowPage", std::to_string(page)));
        ASSERT_TRUE(frames.Run(0.6f, 32)) << "page " << page;
    }
}

TEST_F(PartialRedraw, TheHelpsDemonstrations) { OnBothPaths("help", TheHelpsDemonstrations); }

// The credits from the options: pictures and rolling text.
void TheCredits() {
    E2E::GameSession game(STONEROW_GAME_DIR);
    ASSERT_TRUE(game.Start());
    E2E::UsePlayerProfile(false, false);
    ASSERT_TRUE(game.ToMainMenu());
    game.Click(kOptionsButton);
    ASSERT_TRUE(game.Run(1.0f));
    ASSERT_EQ(game.TopLayer(), "options_layer");
    game.Click(kCreditsButton);
    ASSERT_TRUE(game.Run(0.3f));
    ASSERT_EQ(game.TopLayer(), "credits_layer");
    Compared frames(game, "credits");
    ASSERT_TRUE(frames.Run(2.0f, 32));
}

TEST_F(PartialRedraw, TheCredits) { OnBothPaths("credits", TheCredits); }

}  // namespace

}  // namespace partialredraw
