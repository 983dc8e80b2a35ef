#include "autoplay/AutoPlayer.h"
#include "app/Constants.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/FrameProfile.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/PartialRedraw.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "e2e/VillageRoad.h"
#include "e2e/solvers/BridgeReplay.h"
#include "e2e/solvers/LockpickingReplay.h"
#include "e2e/solvers/MoveWaterReplay.h"
#include "e2e/solvers/OpenPuzzle.h"
#include "e2e/solvers/RaftReplay.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "match3/panels/MiniMap.h"
#include "match3/panels/ObstaclePopup.h"
#include "match3/panels/PowerUpPanel.h"
#include "match3/strategies/BoardMoveStrategy.h"
#include "match3/strategies/BoardObstaclesStrategy.h"
#include "match3/strategies/BonusUpgradesStrategy.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Clock.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace E2E {
namespace {

using Match::Cell;
using Match::CMatchBoard;

constexpr glm::ivec2 kSummaryPanel{960, 420};    // a click there skips the counting
constexpr glm::ivec2 kContinueButton{960, 810};  // the summary's "Continue"
constexpr glm::ivec2 kModeSelectorStart{960, 620};
constexpr double kStillScreenLimit = 60.0;  // game seconds
constexpr double kScreenCheckEvery = 5.0;
constexpr int kLogTail = 200;
// A pass is drawn every five seconds of game time (the one the unchanged-screen check looks
// at) and before the pointer acts; the others update the game alone.
constexpr std::uint32_t kDrawEveryMs = 5000;
// A click within this much game time of a drawn frame uses that frame's geometry (the second
// cell of a swap, 32 ms after the first).
constexpr std::uint32_t kFreshFrameMs = 50;
constexpr double kStuckOnLayer = 40.0;  // game seconds on one layer over the board
constexpr int kChestTries = 3;          // rests on a chest whose popup does not open

// Power-ups the player aims at a cell (bomb, lightning, tornado, morning star).
bool AimedPowerUp(int type) { return type == 1 || type == 3 || type == 6 || type == 7; }
constexpr int kMorningStar = 7;

bool IsRuneBorder(const Cell* c) { return c && c->tileType >= 11 && c->tileType <= 19; }
bool IsGround(const Cell* c) { return c && c->tileType >= Match::TT_Ground && c->tileType <= Match::TT_Sand; }

bool Selectable(const Cell* c) {
    return c && c->enabled && c->visible && !c->locked && c->HasChip() && c->cellType != Match::CT_Rune &&
           !c->chipAttributes.contains(Match::CA_DontMove) && !c->tileAttributes.contains(Match::CA_DontMove);
}

bool Matchable(const Cell* c) { return c && c->enabled && c->HasChip() && !c->locked && c->cellType != Match::CT_Rune; }

std::shared_ptr<CMatchBoard> CurrentBoard() { return LevelBoard(); }

template <class T>
std::shared_ptr<T> StrategyOf(const CMatchBoard& board) {
    for (const auto& s : board.GetStrategies())
        if (auto t = std::dynamic_pointer_cast<T>(s)) return t;
    return nullptr;
}

bool ViewDrifts(const CMatchBoard& board) {
    const auto move = StrategyOf<Match::CBoardMoveStrategy>(board);
    return move && (move->GetVelocity().x != 0.0f || move->GetVelocity().y != 0.0f);
}

std::shared_ptr<Core::CNode> FindNode(const std::shared_ptr<Core::CNode>& root, const std::string& name) {
    if (!root) return nullptr;
    if (root->GetName() == name) return root;
    for (const auto& child : root->GetChildren())
        if (auto found = FindNode(child, name)) return found;
    return nullptr;
}

bool Shown(const std::shared_ptr<Core::CNode>& node) {
    for (auto n = node; n; n = n->GetParent())
        if (!n->IsVisible() || n->GetOpacity() < 0.01f) return false;
    return true;
}

double Distance(glm::vec2 a, glm::vec2 b) { return double(glm::length(a - b)); }

// A cell in a view window and not under the interface's panels along its edges: as the board
// judges its own view window, for a window the view could have.
bool OpenIn(const Match::CellWindow& v, glm::ivec2 cell) {
    if (cell.x < v.x0 || cell.x > v.x1 || cell.y < v.y0 || cell.y > v.y1) return false;
    return Match::CMatchBoard::IsClearOfPanels(v, cell.x, cell.y);
}

std::uint64_t HashFrame(const Frame& frame) {
    // Coarse: a sample every 4th pixel of every 4th row, colour depth cut to 6 bits, so that
    // nothing but a change a person can see counts.
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < frame.height; y += 4)
        for (int x = 0; x < frame.width; x += 4) {
            const std::uint8_t* p = &frame.rgba[(std::size_t(y) * frame.width + x) * 4];
            for (int c = 0; c < 3; ++c) h = (h ^ std::uint64_t(p[c] >> 2)) * 1099511628211ull;
        }
    return h;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// A type's name as written in the code ("Match::CBoardMiniMapStrategy").
std::string Demangled(const std::string& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

bool EveryFrameWanted() {
    const char* env = std::getenv("STONEROW_AUTOPLAY_EVERY_FRAME");
    return env && *env && std::string(env) != "0";
}

void LogToStdout(void*, int, SDL_LogPriority, const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
}

// The kind of the puzzle open in the host, by the name the obstacles and chests use; empty
// when none is open.
std::string OpenPuzzleType() {
    const auto host = solvers::OpenPuzzleHost();
    if (!host || !host->GetCore()) return {};
    static const char* const kNames[] = {"MGT_Castle",    "MGT_Glyphs",      "MGT_MoveWater",     "MGT_AccessArea",
                                         "MGT_LightCave", "MGT_RaftBuilder", "MGT_BridgeBuilder", "MGT_Lockpicking"};
    const int type = host->GetMinigameType();
    return type >= 0 && type < int(std::size(kNames)) ? kNames[type] : std::string();
}

// A lock is dealt at random and a deal can leave no pair: the attempt is lost and the host
// deals the same level again after its caption, which the player then picks anew.
bool PickLock(GameSession& game) {
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (solvers::ReplayLockpicking(game)) return true;
        const auto host = solvers::OpenPuzzleHost();
        if (!host || host->IsWon()) return host && host->IsWon();
        // The lost caption, then the new deal taking the pointer.
        if (!game.RunUntil(
                [] {
                    const auto h = solvers::OpenPuzzleHost();
                    return h && !h->IsBusy() && h->GetCore() &&
                           h->GetCore()->GetOutcomeState() == CMiniGameCore::Running;
                },
                6.0f))
            return false;
    }
    return false;
}

}  // namespace

std::string AutoPlayOutputFolder(const std::string& name) {
    const char* env = std::getenv("STONEROW_AUTOPLAY_OUT");
    std::filesystem::path base =
        env ? std::filesystem::path(env) : std::filesystem::path(STONEROW_GAME_DIR).parent_path() / "autoplay";
    // The plays forced onto the plain drawing path run beside the same plays on the default
    // path: their figures and their save folders go to a folder of their own, or the two
    // roads would write one save folder at once.
    const char* drawPath = std::getenv("STONEROW_DRAW_PATH");
    if (drawPath && std::string_view(drawPath) == "plain") base /= "plain_path";
    const std::filesystem::path dir = base / name;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir.string();
}

unsigned AutoPlaySeed(unsigned fallback) {
    const char* env = std::getenv("STONEROW_AUTOPLAY_SEED");
    return env && *env ? unsigned(std::strtoul(env, nullptr, 10)) : fallback;
}

AutoPlayer::AutoPlayer(GameSession& game, unsigned seed, std::string outDir)
    : game_(game),
      random_(seed),
      outDir_(std::move(outDir)),
      everyFrame_(EveryFrameWanted()),
      realTime_(std::getenv("STONEROW_AUTOPLAY_REALTIME") != nullptr),
      shotsDir_(std::getenv("STONEROW_AUTOPLAY_SHOTS") ? std::getenv("STONEROW_AUTOPLAY_SHOTS") : "") {
    game_.SetPassObserver(
        [this](std::uint32_t ms, bool drawn, double wallMs, double threadMs) { OnPass(ms, drawn, wallMs, threadMs); });
    if (everyFrame_) {
        game_.SetEveryPassDrawn(true);
        Core::FrameProfile::SetEnabled(true);
        Gpu::SetDriverCallTiming(kSlowDriverCallMs);
        longFramesPath_ = outDir_ + "/long_frames.txt";
        statesPath_ = outDir_ + "/drawing_states.txt";
        std::ofstream(statesPath_, std::ios::trunc)
            << "# each drawing state at its first use: where, the processor time of the driver's call, what "
            << "the player did, the state\n";
        std::ofstream(longFramesPath_, std::ios::trunc)
            << "# frames over " << kLongFrameMs << " ms, and the pass that tore the level's board down: where, "
            << "the wall time, what the player did; the time spans of the frame (ms, nested: a layer's update "
            << "holds its board's strategies), the counts of what happened, and the game's log lines of the frame\n";
    }
    // The puzzles an obstacle or a chest can open, each played by its solver through clicks.
    const auto playOpen = [](GameSession& g, const std::string&) { return solvers::PlayOpenPuzzle(g); };
    for (const char* type : {"MGT_Glyphs", "MGT_Castle", "MGT_LightCave"}) AddSolver(type, playOpen);
    AddSolver("MGT_BridgeBuilder", [](GameSession& g, const std::string&) { return solvers::ReplayBridge(g); });
    AddSolver("MGT_Lockpicking", [](GameSession& g, const std::string&) { return PickLock(g); });
    AddSolver("MGT_MoveWater", [](GameSession& g, const std::string&) { return solvers::ReplayMoveWater(g); });
    AddSolver("MGT_RaftBuilder", [](GameSession& g, const std::string&) { return solvers::ReplayRaft(g); });
}

AutoPlayer::~AutoPlayer() {
    game_.SetPassObserver(nullptr);
    if (everyFrame_) Core::FrameProfile::SetEnabled(false);
    // The figures of the levels won so far, also when the run stopped early.
    WriteFigures("figures.txt");
    if (savedStdout_ >= 0) {
        std::fflush(stdout);
        dup2(savedStdout_, STDOUT_FILENO);
        close(savedStdout_);
        SDL_LogSetOutputFunction(nullptr, nullptr);
    }
}

void AutoPlayer::CaptureLog() {
    logPath_ = outDir_ + "/game.log";
    std::fflush(stdout);
    const int fd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    savedStdout_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    SDL_LogSetOutputFunction(&LogToStdout, nullptr);
}

std::vector<std::string> AutoPlayer::LogLines() const {
    std::vector<std::string> lines;
    if (logPath_.empty()) return lines;
    std::fflush(stdout);
    std::ifstream in(logPath_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> AutoPlayer::MissingFileLines() const {
    // The game marks every line that reports a missing file, a file that did not load or a
    // script error.
    std::vector<std::string> found;
    for (const std::string& line : LogLines())
        if (line.find(Core::kFaultMark) != std::string::npos) found.push_back(line);
    return found;
}

void AutoPlayer::CheckLog() {
    const std::vector<std::string> lines = MissingFileLines();
    for (std::size_t i = logChecked_; i < lines.size(); ++i)
        ADD_FAILURE() << "level " << level_ << ", " << step_ << ": the game reported a fault: " << lines[i];
    logChecked_ = std::max(logChecked_, lines.size());
}

bool AutoPlayer::Fail(const std::string& what) {
    if (!failure_.empty()) return false;
    std::ostringstream text;
    text << "level " << level_ << ", step \"" << step_ << "\": " << what;
    failure_ = text.str();
    const Frame frame = DrawnFrame();
    const std::string shot = outDir_ + "/failure.png";
    if (frame.width > 0) stbi_write_png(shot.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    const std::vector<std::string> lines = LogLines();
    std::ofstream tail(outDir_ + "/failure_log.txt");
    tail << failure_ << "\n";
    for (std::size_t i = lines.size() > kLogTail ? lines.size() - kLogTail : 0; i < lines.size(); ++i)
        tail << lines[i] << "\n";
    ADD_FAILURE() << failure_ << " (screenshot and log tail in " << outDir_ << ")";
    return false;
}

bool AutoPlayer::DrawnStep(std::uint32_t ms) {
    const bool running = game_.Step(ms);
    sinceDrawnMs_ = 0;
    if (running && gameSeconds_ - lastScreenCheck_ >= kScreenCheckEvery) CheckScreen(game_.ReadFrame());
    return running;
}

void AutoPlayer::OnPass(std::uint32_t ms, bool drawn, double wallMs, double threadMs) {
    passSeconds_ += double(ms) / 1000.0;
    if (inLevel_) WatchPowerUps();
    // The pass's texture work, whether it is written or not.
    const Gpu::TextureWork textures = Gpu::TakeTextureWork();
    if (everyFrame_) {
        using Core::FrameProfile::Add;
        if (textures.stored > 0)
            Add("textures stored (processor)", textures.storeMs, textures.stored,
                std::to_string(int(textures.storedBytes / 1024.0)) + " KB");
        Add("pictures decoded alone (processor)", textures.decodeMs, 0,
            textures.decodeMs > 0.0 ? "the largest " + std::to_string(textures.decodedWidth) + " x " +
                                          std::to_string(textures.decodedHeight)
                                    : std::string());
        Add("textures read back (processor)", textures.readBackMs, 0);
        Add("waited for pictures made on workers", textures.waitMs, 0);
        Add("textures released (processor)", textures.releaseMs, 0);
        Add("heap trimmed (processor)", textures.trimMs, 0);
        // The showing's phases (inside "present"), with the pages they touched fresh.
        const Gpu::PresentWork present = Gpu::TakePresentWork();
        const auto phase = [](const char* what, const Gpu::PresentPhase& p) {
            Add(what, p.cpuMs, 0, p.faults > 0 ? std::to_string(p.faults) + " page faults" : std::string());
        };
        phase("kept targets drawn (processor)", present.targets);
        phase("held draws drawn (processor)", present.draws);
        phase("window swapped or copied (processor)", present.show);
        // The main thread's page faults since the pass before (the player's own work between
        // passes included).
        const long faults = Os::ThreadPageFaults();
        Core::FrameProfile::Count("page faults", int(faults - faultsBefore_));
        faultsBefore_ = faults;
        // The frame's batches, and the draws the driver got for them (a batch drawn again in
        // each box of a partial redraw that it touches, in quad runs on the software rasteriser).
        const std::uint64_t batches = Core::GetDrawCallCount(), driverDraws = Gpu::DriverDrawCount();
        Core::FrameProfile::Count("batches", int(batches - batchesBefore_));
        Core::FrameProfile::Count("driver draws", int(driverDraws - driverDrawsBefore_));
        batchesBefore_ = batches;
        driverDrawsBefore_ = driverDraws;
        // The drawing states the driver met for the first time, and its calls that took long
        // (making code for a state, or making it again after dropping it).
        const std::size_t states = Gpu::DrawingStatesUsed();
        Core::FrameProfile::Count("drawing states first used", int(states - statesBefore_));
        statesBefore_ = states;
        for (const Gpu::DriverCall& call : Gpu::TakeSlowDriverCalls()) {
            std::string state = Gpu::DescribeDriverState(call.state);
            if (call.width > 0) state += " (" + std::to_string(call.width) + " x " + std::to_string(call.height) + ")";
            if (call.ms >= kSlowDriverCallMs)
                Add("driver call (processor)", call.ms, 1, state + (call.first ? " (first use)" : " (used before)"));
            if (!call.first) continue;
            char head[96];
            std::snprintf(head, sizeof head, "%s %d, %.2f s in, %.1f ms: ", inLevel_ ? "level" : "before level", level_,
                          passSeconds_ - levelStart_, call.ms);
            std::ofstream(statesPath_, std::ios::app) << head << step_ << ": " << state << "\n";
        }
    }
    if (drawn) {
        // The pass that built a level (its map read, its cells and strategies made) is the
        // level's loading, not a frame of play: kept apart.
        const bool build = Core::FrameProfile::Find("level build") != nullptr;
        if (build)
            buildMs_ = wallMs;
        else
            frameMs_.push_back(wallMs);
        // The pass that tore the level's board down is written whatever its time, as the
        // level's last frame of play: its teardown's cost is seen in every run.
        const bool teardown = Core::FrameProfile::Find("board dropped") != nullptr;
        if (everyFrame_ && (wallMs > kLongFrameMs || teardown)) WriteLongFrame(wallMs, threadMs, build);
        // Watched by a person: the game's clock runs no faster than the wall clock.
        if (realTime_ && wallMs < double(ms)) SDL_Delay(Uint32(double(ms) - wallMs));
    }
    if (everyFrame_ && savedStdout_ >= 0) {
        std::fflush(stdout);
        logOffset_ = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    }
}

void AutoPlayer::WriteLongFrame(double wallMs, double threadMs, bool build) {
    // The pass's span on the monotonic clock (as `perf record --clockid monotonic` stamps its
    // samples) and the main thread's id, to pick a profile's samples of this frame.
    const double endS = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::vector<Core::FrameProfile::Entry> entries = Core::FrameProfile::Entries();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    std::ofstream out(longFramesPath_, std::ios::app);
    char head[160];
    std::snprintf(head, sizeof head, "%.1f ms (main thread's processor %.1f ms), %s %d, %.2f s in: ", wallMs, threadMs,
                  inLevel_ ? "level" : "before level", level_, passSeconds_ - levelStart_);
    out << head << step_ << " (top layer " << game_.TopLayer() << ")" << (build ? ", the level's build" : "") << ", "
        << Core::GetLastShownPixels() << " pixels shown\n";
    char when[96];
    std::snprintf(when, sizeof when, "  clock %.6f to %.6f s, thread %ld\n ", endS - wallMs / 1000.0, endS,
                  long(gettid()));
    out << when;
    char item[48];
    for (const auto& e : entries) {
        if (e.ms < 0.2) continue;
        // A span's processor time follows its wall time when they differ by 0.2 ms or more.
        if (e.cpuMs > 0.0 && e.ms - e.cpuMs >= 0.2)
            std::snprintf(item, sizeof item, " %.1f (processor %.1f)", e.ms, e.cpuMs);
        else
            std::snprintf(item, sizeof item, " %.1f", e.ms);
        out << " " << e.what << (e.detail.empty() ? "" : " " + Demangled(e.detail)) << item
            << (e.count > 1 ? " (x" + std::to_string(e.count) + ")" : "") << ";";
    }
    out << "\n";
    bool counted = false;
    for (const auto& e : entries)
        if (e.ms == 0.0 && e.count > 0) {
            out << (counted ? ", " : "  counts: ") << e.what << (e.detail.empty() ? "" : " " + e.detail) << " "
                << e.count;
            counted = true;
        }
    if (counted) out << "\n";
    if (savedStdout_ >= 0) {
        // The game's log lines written during the pass (the player's own line about its next
        // swap comes before the pass that makes it).
        std::fflush(stdout);
        std::ifstream log(logPath_);
        log.seekg(logOffset_);
        int lines = 0;
        for (std::string line; std::getline(log, line) && lines < 12; ++lines) out << "  log: " << line << "\n";
    }
}

Frame AutoPlayer::DrawnFrame() {
    DrawnStep(16);
    gameSeconds_ += 0.016;
    return game_.ReadFrame();
}

bool AutoPlayer::Step(std::uint32_t ms) {
    // Only some passes are drawn: one every kDrawEveryMs of game time (and every one while a
    // person watches); the others update the game alone.
    bool running = true;
    if (realTime_ || everyFrame_ || sinceDrawnMs_ + ms >= kDrawEveryMs)
        running = DrawnStep(ms);
    else {
        running = game_.StepWithoutDrawing(ms);
        sinceDrawnMs_ += ms;
    }
    gameSeconds_ += double(ms) / 1000.0;
    if (!running) return Fail("the game's main loop ended");
    return !Failed();
}

void AutoPlayer::CheckScreen(const Frame& frame) {
    lastScreenCheck_ = gameSeconds_;
    const std::uint64_t hash = HashFrame(frame);
    if (hash != lastScreenHash_) {
        lastScreenHash_ = hash;
        lastScreenChange_ = gameSeconds_;
    } else if (gameSeconds_ - lastScreenChange_ >= kStillScreenLimit) {
        Fail("the screen has not changed for a minute of game time (top layer " + game_.TopLayer() + ")");
    }
    CheckLog();
}

bool AutoPlayer::WaitFor(const std::function<bool()>& done, float seconds, const std::string& step) {
    for (float t = 0.0f; t <= seconds; t += 0.1f) {
        if (done()) return true;
        if (!Step(100)) return false;
    }
    if (done()) return true;
    SetStep(step);
    return Fail("waited " + std::to_string(int(seconds)) + " s in vain");
}

// Controls hit-test against the geometry the last drawn frame placed: before the pointer
// acts, a frame is drawn.
void AutoPlayer::MoveTo(glm::ivec2 layout) {
    if (sinceDrawnMs_ > kFreshFrameMs) DrawnStep(16);
    game_.MoveTo(layout);
    Step(16);
}

void AutoPlayer::Click(glm::ivec2 layout) {
    if (sinceDrawnMs_ > kFreshFrameMs) DrawnStep(16);
    game_.MoveTo(layout);
    game_.Press(layout);
    Step(16);
    game_.Release(layout);
    Step(16);
}

glm::ivec2 AutoPlayer::NodeCentre(const std::string& layerName, const std::string& name) {
    auto layer = Core::GetLayer(layerName);
    auto node = FindNode(layer, name);
    if (!node || !Shown(node)) return {-1, -1};
    const Core::BoundsRect b = node->GetBounds();
    if (b.maxX < b.minX) return {-1, -1};
    return {int((b.minX + b.maxX) / 2.0f), int((b.minY + b.maxY) / 2.0f)};
}

glm::ivec2 AutoPlayer::FirstButton(const std::string& layerName) {
    std::function<std::shared_ptr<Core::CNode>(const std::shared_ptr<Core::CNode>&)> find =
        [&](const std::shared_ptr<Core::CNode>& node) -> std::shared_ptr<Core::CNode> {
        if (!node || !node->IsVisible()) return nullptr;
        if (auto button = std::dynamic_pointer_cast<Core::CButton>(node); button && button->GetEnable()) return node;
        for (const auto& child : node->GetChildren())
            if (auto found = find(child)) return found;
        return nullptr;
    };
    auto node = find(Core::GetLayer(layerName));
    if (!node || !Shown(node)) return {-1, -1};
    const Core::BoundsRect b = node->GetBounds();
    if (b.maxX < b.minX) return {-1, -1};
    return {int((b.minX + b.maxX) / 2.0f), int((b.minY + b.maxY) / 2.0f)};
}

void AutoPlayer::SeedLevel(unsigned seed) {
    Core::SeedRand(seed);
    random_.seed(seed);
}

void AutoPlayer::AddSolver(const std::string& minigameType, PuzzleSolver solver) {
    solvers_.emplace_back(minigameType, std::move(solver));
}

glm::ivec2 AutoPlayer::CellOnScreen(const CMatchBoard& board, glm::ivec2 cell) const {
    const glm::vec2 p = board.GetZoomedOffset() + board.GetScale() * glm::vec2(cell * 76);
    return {int(p.x), int(p.y)};
}

bool AutoPlayer::WellInView(const CMatchBoard& board, const Cell* cell) const {
    // The view window reaches past the screen's edges: the goal has to be on screen, with room
    // around it for the matches that free it.
    if (!cell || !board.IsCellInOpenView(cell, 0)) return false;
    const glm::ivec2 p = CellOnScreen(board, cell->boardPos);
    return p.x >= 70 && p.x <= 1850 && p.y >= 70 && p.y <= 1010;
}

bool AutoPlayer::BoardSettled(const CMatchBoard& board) const {
    if (board.GetState() != Match::GBS_Normal || board.GetPause() != Match::BPT_None) return false;
    if (Match::RunningCellActionCount > 0 || board.IsRefreshPending()) return false;
    if (auto move = StrategyOf<Match::CBoardMoveStrategy>(board); move && move->IsFlying()) return false;
    return true;
}

void AutoPlayer::WriteFigures(const std::string& fileName) const {
    std::ofstream out(outDir_ + "/" + fileName);
    out << "# level swaps power-ups at-goal as-filled filled unlocked game-seconds frames frame-ms-median "
           "frame-ms-p95 frame-ms-p99 frame-ms-worst frames-over-33ms build-ms\n";
    for (const LevelFigures& f : figures_) {
        // The power-ups first usable in the level: name:filled/fired, or "-".
        std::string unlocked;
        for (const UnlockedPowerUp& p : f.unlocked) {
            const PowerUpInfo* info = ::FindPowerUpInfo(p.type);
            std::string name = info ? info->Name : std::to_string(p.type);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            unlocked +=
                (unlocked.empty() ? "" : ",") + name + ":" + std::to_string(p.filled) + "/" + std::to_string(p.fired);
        }
        char line[320];
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d %s %.1f %d %.2f %.2f %.2f %.2f %d %.1f\n", f.level, f.swaps,
                      f.powerUps, f.powerUpsAtGoal, f.powerUpsAsFilled, f.powerUpsFilled,
                      unlocked.empty() ? "-" : unlocked.c_str(), f.gameSeconds, f.frames, f.frameMedianMs, f.frameP95Ms,
                      f.frameP99Ms, f.frameWorstMs, f.longFrames, f.buildMs);
        out << line;
    }
}

// ---- the board ------------------------------------------------------------------------------

glm::ivec2 AutoPlayer::ChooseTarget(CMatchBoard& board, bool& inView, int& wantedGem, int& obstacle) {
    inView = false;
    wantedGem = 0;
    obstacle = -1;
    const glm::ivec2 size = board.GetMapSize();
    const Match::CellWindow& v = board.GetViewWindow();
    const glm::vec2 centre((v.x0 + v.x1) / 2.0f, (v.y0 + v.y1) / 2.0f);
    // The rune borders the player can reach: the nearest, preferring those in open view.
    glm::ivec2 best{-1, -1};
    double bestScore = 1e18;
    int hiddenBorders = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Cell* c = board.GetCell(x, y);
            if (!IsRuneBorder(c)) continue;
            if (!c->visible || c->locked) {
                ++hiddenBorders;
                continue;
            }
            const bool open = WellInView(board, c);
            const double score = Distance(centre, {x, y}) + (open ? 0.0 : 1000.0);
            if (score < bestScore) {
                bestScore = score;
                best = {x, y};
                inView = open;
            }
        }
    if (best.x >= 0) return best;
    if (hiddenBorders == 0) return {-1, -1};
    // The runes lie behind an obstacle: the first one still closed whose cells are shown.
    for (int id = 1; id <= 8; ++id) {
        const ObstacleUnlockingData* record = Match::FindObstacle(id);
        if (!record || record->opened || record->unlocking) continue;
        const bool shown = std::any_of(record->cells.begin(), record->cells.end(), [](const Cell* c) {
            return c->visible && (!c->ownLayer || c->ownLayer->shown);
        });
        if (!shown) continue;
        obstacle = id;
        const bool itemMissing = (record->required == "Item" || record->required == "Item+Resource") &&
                                 !record->isItemAvailable(record->item);
        const bool resourceMissing = (record->required == "Resource" || record->required == "Item+Resource") &&
                                     !record->isResourceAvailable(record->resourceType, record->resourceCount);
        if (resourceMissing && record->resourceType >= 0 && record->resourceType <= 2)
            wantedGem = record->resourceType + 1;
        if (itemMissing) {
            // The item lies in the ground somewhere in front of the obstacle.
            glm::ivec2 item{-1, -1};
            double itemDistance = 1e18;
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) {
                    Cell* c = board.GetCell(x, y);
                    if (!c || c->hiddenItem < 0 || !c->visible || c->locked || !IsGround(c)) continue;
                    const double d = Distance(centre, {x, y});
                    if (d < itemDistance) {
                        itemDistance = d;
                        item = {x, y};
                    }
                }
            if (item.x >= 0) {
                Cell* c = board.GetCell(item.x, item.y);
                inView = WellInView(board, c);
                return item;
            }
        }
        Cell* c = board.GetCell(record->centreX, record->centreY);
        inView = c && board.IsCellInOpenView(c, 1);
        return {record->centreX, record->centreY};
    }
    return {-1, -1};
}

std::string AutoPlayer::DescribeGoal(CMatchBoard& board, glm::ivec2 target, int obstacle) const {
    if (target.x < 0) return "";
    const std::string at = "(" + std::to_string(target.x) + ", " + std::to_string(target.y) + ")";
    if (obstacle > 0) {
        const ObstacleUnlockingData* record = Match::FindObstacle(obstacle);
        const std::string which = "obstacle " + std::to_string(obstacle) + (record ? " (" + record->type + ")" : "");
        if (record && target == glm::ivec2(record->centreX, record->centreY)) return which + " at " + at;
        return "the item at " + at + " that " + which + " asks for";
    }
    const Cell* c = board.GetCell(target.x, target.y);
    if (!IsRuneBorder(c)) return "the cell " + at;
    // The border's tile type tells where it lies around its stone: 11 upper left .. 19 lower right.
    const int place = c->tileType - 11;
    const glm::ivec2 stone = target - glm::ivec2(place % 3 - 1, place / 3 - 1);
    const std::string stoneAt = "the rune stone at (" + std::to_string(stone.x) + ", " + std::to_string(stone.y) + ")";
    return stone == target ? stoneAt : stoneAt + ", its border at " + at;
}

glm::ivec2 AutoPlayer::CentreShowing(const CMatchBoard& board, glm::ivec2 target) const {
    const auto move = StrategyOf<Match::CBoardMoveStrategy>(board);
    if (!move) return target;
    const glm::ivec2 now = move->GetCentreCell();
    const int* pan = move->GetPanBounds();
    const glm::ivec2 map = board.GetMapSize();
    const glm::vec2 scale = board.GetScale();
    const int hx = int(13.0f / scale.x), hy = int(7.0f / scale.y);
    glm::ivec2 best = target;
    double bestDistance = 1e18;
    // The centres the drift can reach: the chip area, three cells inside its edges.
    for (int cy = std::min(pan[1], pan[3]); cy <= std::max(pan[1], pan[3]); ++cy)
        for (int cx = std::min(pan[0], pan[2]); cx <= std::max(pan[0], pan[2]); ++cx) {
            const Match::CellWindow w{std::max(cx - hx, 0), std::max(cy - hy, 0), std::min(cx + 1 + hx, map.x - 1),
                                      std::min(cy + 1 + hy, map.y - 1)};
            if (!OpenIn(w, target)) continue;
            // On screen with room around it (the window reaches past the screen's edges).
            if ((cx - target.x) * 76.0f * scale.x > 860.0f || (target.x - cx) * 76.0f * scale.x > 860.0f ||
                (cy - target.y) * 76.0f * scale.y > 440.0f || (target.y - cy) * 76.0f * scale.y > 440.0f)
                continue;
            // The goal as near the middle of the screen as the view goes, as a person brings
            // it there; of equals, the centre the view reaches first.
            const double d = Distance(target, {cx, cy}) + 0.01 * Distance(now, {cx, cy});
            if (d < bestDistance) {
                bestDistance = d;
                best = {cx, cy};
            }
        }
    return best;
}

AutoPlayer::Swap AutoPlayer::ChooseSwap(CMatchBoard& board, glm::ivec2 target, bool targetInView, int wantedGem) {
    const Match::CellWindow& v = board.GetViewWindow();
    auto inWindow = [&](int x, int y) { return x >= v.x0 && x <= v.x1 && y >= v.y0 && y <= v.y1; };
    std::uniform_real_distribution<double> jitter(0.0, 0.01);
    // The buttons over the board ("Menu", the power-up column's slots): a click meant for a cell under one
    // would press the button.
    std::vector<Core::BoundsRect> buttons;
    std::function<void(const std::shared_ptr<Core::CNode>&)> collect = [&](const std::shared_ptr<Core::CNode>& node) {
        if (!node || !node->IsVisible()) return;
        if (std::dynamic_pointer_cast<Core::CButton>(node) || std::dynamic_pointer_cast<CPowerUpBtn>(node)) {
            const Core::BoundsRect b = node->GetBounds();
            if (b.minX <= b.maxX) buttons.push_back(b);
            return;
        }
        for (const auto& child : node->GetChildren()) collect(child);
    };
    collect(Core::GetLayer("match3_ui"));
    // Half a cell inside the window, so that a click lands on the cell, and off the buttons.
    auto onScreen = [&](const Cell* c) {
        const glm::ivec2 p = CellOnScreen(board, c->boardPos);
        if (p.x < 40 || p.y < 40 || p.x > 1880 || p.y > 1040) return false;
        return std::none_of(buttons.begin(), buttons.end(), [&](const Core::BoundsRect& b) {
            return p.x >= b.minX - 8 && p.x <= b.maxX + 8 && p.y >= b.minY - 8 && p.y <= b.maxY + 8;
        });
    };
    Swap best;
    best.score = -1e18;
    for (int y = v.y0; y <= v.y1; ++y)
        for (int x = v.x0; x <= v.x1; ++x) {
            Cell* a = board.GetCell(x, y);
            if (!Selectable(a) || !board.IsCellInOpenView(a, 0) || !onScreen(a)) continue;
            for (const glm::ivec2& d : {glm::ivec2(1, 0), glm::ivec2(0, 1)}) {
                Cell* b = board.GetCell(x + d.x, y + d.y);
                if (!Selectable(b) || !board.IsCellInOpenView(b, 0) || !onScreen(b) || a->chipType == b->chipType)
                    continue;
                if (std::find(fruitless_.begin(), fruitless_.end(), glm::ivec4(a->boardPos, b->boardPos)) !=
                    fruitless_.end())
                    continue;
                auto gem = [&](int cx, int cy) -> int {
                    if (!inWindow(cx, cy)) return -1;
                    const Cell* c = board.GetCell(cx, cy);
                    if (!Matchable(c)) return -1;
                    if (c == a) return b->chipType;
                    if (c == b) return a->chipType;
                    return c->chipType;
                };
                std::set<Cell*> matched;
                for (Cell* at : {a, b}) {
                    const glm::ivec2 p = at->boardPos;
                    const int t = gem(p.x, p.y);
                    if (t <= 0) continue;
                    for (const glm::ivec2& dir : {glm::ivec2(1, 0), glm::ivec2(0, 1)}) {
                        int lo = 0, hi = 0;
                        while (gem(p.x - dir.x * (lo + 1), p.y - dir.y * (lo + 1)) == t) ++lo;
                        while (gem(p.x + dir.x * (hi + 1), p.y + dir.y * (hi + 1)) == t) ++hi;
                        if (lo + hi + 1 < 3) continue;
                        for (int k = -lo; k <= hi; ++k) matched.insert(board.GetCell(p.x + dir.x * k, p.y + dir.y * k));
                    }
                }
                if (matched.empty()) continue;
                double score = double(matched.size());
                glm::vec2 middle(0.0f);
                for (Cell* c : matched) {
                    middle += glm::vec2(c->boardPos);
                    if (IsRuneBorder(c)) score += 50.0;
                    if (c->hiddenItem >= 0 && IsGround(c))
                        score += 20.0;
                    else if (IsGround(c))
                        score += 2.0;
                    if (wantedGem > 0 && gem(c->boardPos.x, c->boardPos.y) == wantedGem) score += 6.0;
                }
                middle /= float(matched.size());
                if (target.x >= 0) score -= (targetInView ? 0.3 : 4.0) * Distance(middle, target);
                score += jitter(random_);
                if (score > best.score) best = {a, b, score};
            }
        }
    return best;
}

namespace {

std::shared_ptr<CPowerUpPanel> PowerUpColumn() {
    auto ui = Core::GetLayer("match3_ui");
    return ui ? ui->GetChildAs<CPowerUpPanel>("PowerUpPanel") : nullptr;
}

}  // namespace

AutoPlayer::Shot AutoPlayer::FirePowerUp(CMatchBoard& board, CPowerUpBtn& button, glm::ivec2 aim) {
    const int type = button.GetType();
    const auto refuse = [&] {
        powerUpRefusedUntil_[type] = swaps_ + 5;
        return Shot::Refused;
    };
    const Core::BoundsRect b = button.GetBounds();
    if (b.maxX < b.minX) return Shot::Refused;
    SetStep("power-up " + std::to_string(type));
    Click({int((b.minX + b.maxX) / 2.0f), int((b.minY + b.maxY) / 2.0f)});
    if (!Step(100)) return Shot::Stopped;
    if (AimedPowerUp(type)) {
        // The click did not arm it (the power-up cannot be used here now): not tried again
        // for a few swaps, or the player would press it for ever.
        if (board.GetActivePowerUp() != type) return refuse();
        const glm::ivec2 at = CellOnScreen(board, aim);
        MoveTo(at);
        if (!Step(50)) return Shot::Stopped;
        Click(at);
        if (!Step(300)) return Shot::Stopped;
        // The morning star drains its button at the first click and then rides the pointer
        // for its ten seconds: still active, yet fired.
        const bool drained = button.GetState() == PowerUpBtnState::Charging;
        if (!drained && CurrentBoard().get() == &board && board.GetActivePowerUp() == type) {
            // The aim did not take: the power-up is put down (a press on the counters).
            SetStep("putting the power-up down");
            Click({1300, 30});
            Step(100);
            return refuse();
        }
    } else if (!Step(200)) {
        return Shot::Stopped;
    }
    // Nothing went off (the button is still full).
    if (button.GetState() == PowerUpBtnState::Ready) return refuse();
    if (type == 5 && !Step(800)) return Shot::Stopped;  // the zoom's shrink, before the next click
    if (!shotsDir_.empty() && !refillShot_) {
        // The village's refill fills a fired button again half a second later, now and then.
        for (int i = 0; i < 8 && button.GetState() != PowerUpBtnState::Ready; ++i)
            if (!Step(100)) return Shot::Stopped;
        if (button.GetState() == PowerUpBtnState::Ready) {
            refillShot_ = true;
            WriteShot("refill.png", DrawnFrame());
        }
    }
    return Shot::Fired;
}

// What a shot tells the walk over the power-up buttons: true when one went off (counted in
// `fired`), false when the play stopped, nothing when the button refused and the next may go.
std::optional<bool> AutoPlayer::Counted(Shot shot, int& fired) {
    if (shot == Shot::Refused) return std::nullopt;
    if (shot == Shot::Fired) ++fired;
    return shot == Shot::Fired;
}

bool AutoPlayer::TryPowerUp(CMatchBoard& board, glm::ivec2 target) {
    if (target.x < 0) return false;
    Cell* aim = board.GetCell(target.x, target.y);
    if (!aim || !board.IsCellInOpenView(aim, 0) || !aim->HasChip()) return false;
    const auto panel = PowerUpColumn();
    if (!panel) return false;
    for (const auto& button : panel->GetButtons()) {
        if (!button || button->GetState() != PowerUpBtnState::Ready || !AimedPowerUp(button->GetType())) continue;
        if (swaps_ < powerUpRefusedUntil_[button->GetType()]) continue;
        if (const std::optional<bool> done = Counted(FirePowerUp(board, *button, target), powerUpsAtGoal_))
            return *done;
    }
    return false;
}

bool AutoPlayer::TryPowerUpAsFilled(CMatchBoard& board) {
    const auto panel = PowerUpColumn();
    if (!panel) return false;
    for (const auto& button : panel->GetButtons()) {
        if (!button || button->GetState() != PowerUpBtnState::Ready) continue;
        const int type = button->GetType();
        if (swaps_ < powerUpRefusedUntil_[type]) continue;
        glm::ivec2 aim{-1, -1};
        if (AimedPowerUp(type)) {
            // Where a person looks: the cell near the middle of the screen with the most to
            // gain around it. The bomb and the lightning go off only on a gem that still has
            // ground under it (a click elsewhere leaves them armed).
            const bool onGround = type == 1 || type == 3;
            const Match::CellWindow& v = board.GetViewWindow();
            const glm::vec2 middle((v.x0 + v.x1) / 2.0f, (v.y0 + v.y1) / 2.0f);
            double best = -1e18;
            for (int y = v.y0; y <= v.y1; ++y)
                for (int x = v.x0; x <= v.x1; ++x) {
                    const Cell* c = board.GetCell(x, y);
                    if (!Matchable(c) || !WellInView(board, c)) continue;
                    if (onGround && c->tileType <= Match::TT_Normal_1) continue;
                    double score = -0.5 * Distance(middle, {x, y});
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const Cell* n = board.GetCell(x + dx, y + dy);
                            if (IsRuneBorder(n)) score += 3.0;
                            if (n && n->hiddenItem >= 0 && IsGround(n)) score += 2.0;
                            if (IsGround(n)) score += 1.0;
                        }
                    if (score > best) {
                        best = score;
                        aim = {x, y};
                    }
                }
            if (aim.x < 0) continue;
        }
        if (const std::optional<bool> done = Counted(FirePowerUp(board, *button, aim), powerUpsAsFilled_)) return *done;
    }
    return false;
}

void AutoPlayer::WatchPowerUps() {
    const auto panel = PowerUpColumn();
    if (!panel) return;
    for (const auto& button : panel->GetButtons()) {
        if (!button) continue;
        PowerUpWatch& watch = powerUpWatch_[button->GetType()];
        const auto state = button->GetState();
        const auto last = static_cast<PowerUpBtnState>(watch.last);
        const bool wasFull = last == PowerUpBtnState::Ready || last == PowerUpBtnState::Armed;
        if (watch.seen && state == PowerUpBtnState::Ready && !wasFull) ++watch.filled;
        if (watch.seen && wasFull && state == PowerUpBtnState::Charging) ++watch.fired;
        if (state != PowerUpBtnState::Locked) watch.usable = true;
        watch.seen = true;
        watch.last = static_cast<int>(state);
    }
}

void AutoPlayer::WatchFilledTip() {
    auto layer = Core::GetLayer("tutorials_layer");
    auto tip = layer ? layer->GetControl("powerUpTip") : nullptr;
    if (!tip || !Shown(tip) || !g_Setting().IsTutorialShowed("Tutorial_26")) return;
    filledTipShot_ = true;
    Shoot("powerup_filled.png");
}

std::vector<std::string> AutoPlayer::UnusedUnlockedPowerUps() const {
    std::vector<std::string> unused;
    for (const LevelFigures& f : figures_)
        for (const UnlockedPowerUp& p : f.unlocked) {
            if (p.filled > 0 && p.fired > 0) continue;
            const PowerUpInfo* info = ::FindPowerUpInfo(p.type);
            unused.push_back("level " + std::to_string(f.level) + ": the " + (info ? info->Name : "?") +
                             ", first usable there, filled " + std::to_string(p.filled) + " times and was fired " +
                             std::to_string(p.fired) + " times");
        }
    return unused;
}

bool AutoPlayer::TryJump(CMatchBoard& board, glm::ivec2 target) {
    auto ui = Core::GetLayer("match3_ui");
    auto map = ui ? ui->GetChildAs<CMiniMap>("MiniMap") : nullptr;
    if (!map || !map->CanJump() || !map->GetEnable()) return false;
    auto overCell = [&](glm::ivec2 cell) {
        const glm::vec4 p =
            map->GetMapNode()->GetWorldMatrix() * glm::vec4(4.0f * cell.x + 2.0f, 4.0f * cell.y + 2.0f, 0.0f, 1.0f);
        return glm::ivec2(int(p.x), int(p.y));
    };
    SetStep("jump on the mini-map");
    MoveTo(overCell(target));
    for (int i = 0; i < 4; ++i)
        if (!Step(100)) return false;
    MoveTo(overCell(target));
    if (!Step(100)) return false;
    if (!map->IsLensActive()) {
        MoveTo({960, 540});
        return false;
    }
    Click(overCell(target));
    (void)board;
    return true;
}

bool AutoPlayer::TryObstacle(CMatchBoard& board, int id) {
    if (std::find(cardsRefused_.begin(), cardsRefused_.end(), swaps_ / 15 * 100 + id) != cardsRefused_.end())
        return false;
    const ObstacleUnlockingData* record = Match::FindObstacle(id);
    if (!record) return false;
    for (Cell* c : record->cells) {
        if (c->cellType != Match::CT_Obstacle || c->HasChip() || !board.IsCellInOpenView(c, 1)) continue;
        SetStep("the card of obstacle " + std::to_string(id) + " (" + record->type + ")");
        MoveTo(CellOnScreen(board, c->boardPos));
        bool opened = false;
        for (int i = 0; i < 8 && !opened; ++i) {
            if (!Step(100)) return false;
            opened = LayersController::HasLayer(kObstaclePopupLayerName);
        }
        if (opened) return true;
    }
    cardsRefused_.push_back(swaps_ / 15 * 100 + id);
    return false;
}

bool AutoPlayer::AnswerObstacleCard() {
    auto layer = Core::GetLayer(kObstaclePopupLayerName);
    auto card = layer ? layer->GetChildAs<CObstaclePopup>("ObstaclePopup") : nullptr;
    if (!card) return Step(100);
    if (!WaitFor([] { return g_Transitions.empty(); }, 3.0f, "the obstacle card opening")) return false;
    // The level's first card, open over the board.
    if (!cardCompared_) {
        cardCompared_ = true;
        if (!SameOnBothPaths("card_level_" + std::to_string(level_), kBoardPathTolerance)) return false;
    }
    const ObstacleUnlockingData& data = card->GetData();
    SetStep("the card of obstacle " + std::to_string(data.id) + " (" + data.type + ", " + data.required + ")");
    bool payable = true;
    if (data.required == "Item" || data.required == "Item+Resource") payable = data.isItemAvailable(data.item);
    if (data.required == "Resource" || data.required == "Item+Resource")
        payable = payable && data.isResourceAvailable(data.resourceType, data.resourceCount);
    const glm::ivec2 unlock = NodeCentre(kObstaclePopupLayerName, "UnlockBtn");
    if (!payable || unlock.x < 0) {
        cardsRefused_.push_back(swaps_ / 15 * 100 + data.id);
        // A press beside the card closes it: on the board, on the side away from the card,
        // else (the view at the map's edge leaves no board there) on the other side.
        const Core::BoundsRect b = card->GetBounds();
        const bool right = (b.minX + b.maxX) / 2.0f > 960.0f;
        for (const int x : {right ? 400 : 1500, right ? 1500 : 400}) {
            if (!LayersController::HasLayer(kObstaclePopupLayerName)) break;
            Click({x, 540});
            for (int i = 0; i < 10 && LayersController::HasLayer(kObstaclePopupLayerName); ++i)
                if (!Step(100)) return false;
        }
        return WaitFor([] { return !LayersController::HasLayer(kObstaclePopupLayerName); }, 3.0f,
                       "closing the obstacle card");
    }
    const std::string puzzle = data.required == "Minigame" ? data.minigame : "";
    const int id = data.id;
    if ((data.required == "Resource" || data.required == "Item+Resource") && data.resourceType >= 0 &&
        data.resourceType <= 2)
        resourcesPaid_[std::size_t(data.resourceType)] += data.resourceCount;
    const Frame before = DrawnFrame();
    if (!shotsDir_.empty() && !puzzle.empty()) WriteShot("card_" + data.type + ".png", before);
    Click(unlock);
    if (!puzzle.empty()) {
        if (!WaitFor([] { return LayersController::HasLayer("minigame_layer") && g_Transitions.empty(); }, 5.0f,
                     "opening the puzzle " + puzzle + " of obstacle " + std::to_string(id)))
            return false;
        if (!Step(500)) return false;
        // A person sees the puzzle: the screen is no longer the board.
        const Frame after = DrawnFrame();
        if (before.MeanDifference(after, 0, 0, 1920, 1080) < 12.0)
            return Fail("the puzzle " + puzzle + " opened from obstacle " + std::to_string(id) +
                        " is not on screen (the board still shows)");
        return SolvePuzzle();
    }
    return WaitFor(
        [id] {
            const ObstacleUnlockingData* r = Match::FindObstacle(id);
            return r && r->opened;
        },
        15.0f, "obstacle " + std::to_string(id) + " paid but not opened");
}

bool AutoPlayer::SolvePuzzle() {
    // The kind the host opened, whichever obstacle or chest asked for it.
    const std::string type = OpenPuzzleType();
    if (type.empty()) return Fail("the puzzle's host shows no puzzle");
    if (!shotsDir_.empty() && shotKinds_.insert(type).second) {
        // For the docs (scripts/screenshot.sh, "puzzles"): each kind once, as it stands with
        // its instructions closed.
        if (!solvers::ClosePuzzleInstructions(game_)) return Fail("the instructions of " + type + " do not close");
        if (!Step(500)) return false;
        WriteShot("puzzle_" + type.substr(4) + ".png", DrawnFrame());
    }
    for (auto& [name, solver] : solvers_)
        if (name == type) {
            SetStep("solving the puzzle " + type);
            if (!solver(game_, type)) return Fail("the solver could not solve the puzzle");
            ++puzzlesSolved_[type];
            if (!shotsDir_.empty() && wonKinds_.insert(type).second) {
                if (!Step(300)) return false;
                WriteShot("won_" + type.substr(4) + ".png", DrawnFrame());
            }
            return WaitFor([] { return !LayersController::HasLayer("minigame_layer"); }, 20.0f,
                           "back from the puzzle " + type);
        }
    return Fail("no solver for the puzzle " + type);
}

void AutoPlayer::WriteShot(const std::string& name, const Frame& frame) const {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string file = shotsDir_ + "/" + lower;
    // Without the alpha channel, which the window's frame holds opaque anyway.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(frame.width) * std::size_t(frame.height) * 3);
    for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
        rgb.insert(rgb.end(), &frame.rgba[i], &frame.rgba[i] + 3);
    if (frame.width > 0) stbi_write_png(file.c_str(), frame.width, frame.height, 3, rgb.data(), frame.width * 3);
}

void AutoPlayer::Shoot(const std::string& name) {
    if (!shotsDir_.empty()) WriteShot(name, DrawnFrame());
}

bool AutoPlayer::SameOnBothPaths(const std::string& moment, int tolerance) {
    if (Gpu::GetDrawPath() != Gpu::DrawPath::Plain) return true;
    SetStep(moment + " on both drawing paths");
    const auto start = std::chrono::steady_clock::now();
    struct Timed {
        double& seconds;
        std::chrono::steady_clock::time_point start;
        ~Timed() { seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    } timed{pathsSeconds_, start};
    if (!game_.DrawAgain()) return Fail("the loop ended");
    const Frame plain = game_.ReadFrame();
    // The software path's retained pictures and window copies are made as they are first
    // drawn, and the title's foreground is trimmed at its second frame there: a few frames
    // drawn before the one read.
    Gpu::SwitchDrawPathForTests(Gpu::DrawPath::Software);
    bool drawn = true;
    for (int frame = 0; frame < 3 && drawn; ++frame) drawn = game_.DrawAgain();
    const Frame software = game_.ReadFrame();
    Gpu::SwitchDrawPathForTests(Gpu::DrawPath::Plain);
    if (!drawn || !game_.DrawAgain()) return Fail("the loop ended");
    pathMoments_.push_back(moment);
    if (plain.width <= 0 || plain.width != software.width || plain.height != software.height ||
        plain.rgba.size() != software.rgba.size())
        return Fail(moment + ": the frame is " + std::to_string(plain.width) + " x " + std::to_string(plain.height) +
                    " on the plain path, " + std::to_string(software.width) + " x " + std::to_string(software.height) +
                    " on the software path");
    std::size_t i = 0;
    while (i < plain.rgba.size() && std::abs(int(plain.rgba[i]) - int(software.rgba[i])) <= tolerance) ++i;
    if (i == plain.rgba.size()) return true;
    for (const auto& [path, frame] : {std::pair{"plain", &plain}, std::pair{"software", &software}}) {
        const std::string file = outDir_ + "/both_paths_" + moment + "_" + path + ".png";
        stbi_write_png(file.c_str(), frame->width, frame->height, 4, frame->rgba.data(), frame->width * 4);
    }
    const std::size_t p = i / 4 * 4;
    std::ostringstream what;
    what << moment << " on the plain path differs from the software path's at window pixel ("
         << (i / 4) % std::size_t(plain.width) << ", " << (i / 4) / std::size_t(plain.width)
         << "): " << int(plain.rgba[p]) << "," << int(plain.rgba[p + 1]) << "," << int(plain.rgba[p + 2]) << " against "
         << int(software.rgba[p]) << "," << int(software.rgba[p + 1]) << "," << int(software.rgba[p + 2])
         << " (both_paths_" << moment << "_plain.png and _software.png)";
    return Fail(what.str());
}

void AutoPlayer::WatchSplash(CMatchBoard& board) {
    for (const auto& strategy : board.GetStrategies()) {
        auto bonus = std::dynamic_pointer_cast<Match::CBonusUpgradesStrategy>(strategy);
        if (!bonus) continue;
        if (bonus->GetSplashCell()) {
            splashPending_ = true;
        } else if (splashPending_) {
            // The board settled and the gem was born again: its ring of sparks flies now.
            splashPending_ = false;
            splashShot_ = true;
            if (Step(150)) WriteShot("splash.png", DrawnFrame());
        }
        return;
    }
}

bool AutoPlayer::TryChest(CMatchBoard& board) {
    const bool keyWaits = Match::GetGameField().treasureChestKeysAvailable > 0;
    for (const auto& chest : Match::GetGameField().treasureChests) {
        // A key chest when a found key waits; a puzzle chest whenever it is seen.
        const bool puzzle = chest && chest->puzzle != 0;
        const int key = chest ? chest->x * 10000 + chest->y : 0;
        if (!chest || chest->opened || (!puzzle && !keyWaits) || chestsTried_[key] >= kChestTries) continue;
        Cell* c = board.GetCell(chest->x, chest->y);
        if (!c || !board.IsCellInOpenView(c, 1)) continue;
        const std::string where = std::to_string(chest->x) + "," + std::to_string(chest->y);
        SetStep(std::string(puzzle ? "the puzzle chest at " : "the key chest at ") + where);
        MoveTo(CellOnScreen(board, {chest->x, chest->y}));
        bool opened = false;
        for (int i = 0; i < 15 && !opened; ++i) {
            if (!Step(100)) return false;
            opened = LayersController::HasLayer("TreasureChestPopup");
        }
        // A popup that did not open is tried again a few times; one that opened, never.
        chestsTried_[key] = opened ? kChestTries : chestsTried_[key] + 1;
        if (!opened) return false;
        for (int i = 0; i < 5; ++i)
            if (!Step(100)) return false;
        const glm::ivec2 button = NodeCentre("TreasureChestPopup", puzzle ? "PickBtn" : "KeyBtn");
        if (button.x < 0) return false;
        MoveTo(button);
        Click(button);
        const Match::TreasureChest* opening = chest.get();
        if (puzzle) {
            if (!WaitFor([] { return LayersController::HasLayer("minigame_layer") && g_Transitions.empty(); }, 5.0f,
                         "opening the lock of the puzzle chest at " + where))
                return false;
            if (!SolvePuzzle()) return false;
        }
        return WaitFor([opening] { return opening->opened; }, 6.0f,
                       puzzle ? "the picked lock opening the chest" : "the key opening the chest");
    }
    return false;
}

bool AutoPlayer::ActOnBoard(CMatchBoard& board) {
    bool inView = false;
    int wantedGem = 0, obstacle = -1;
    const glm::ivec2 target = ChooseTarget(board, inView, wantedGem, obstacle);
    goal_ = DescribeGoal(board, target, obstacle);
    if (target.x < 0) {
        SetStep("looking for a rune stone");
        // The last rune may have just been freed: the level ends on its own. An obstacle just
        // paid for opens its area (and the stones in it) when its animation ends.
        for (int i = 0; i < 150; ++i) {
            if (!Step(100)) return false;
            if (board.GetState() != Match::GBS_Normal || game_.TopLayer() != "match3_ui") return true;
            bool inViewNow = false;
            int wanted = 0, behind = -1;
            if (ChooseTarget(board, inViewNow, wanted, behind).x >= 0) return true;
        }
        return Fail("no rune stone left to free on the board, yet the level goes on");
    }
    if (obstacle > 0 && inView &&
        target == glm::ivec2(Match::FindObstacle(obstacle)->centreX, Match::FindObstacle(obstacle)->centreY)) {
        if (TryObstacle(board, obstacle)) return true;
    }
    // A closed obstacle in view gets its card answered, as a person would try it.
    for (int id = 1; id <= 8; ++id) {
        const ObstacleUnlockingData* record = Match::FindObstacle(id);
        if (!record || record->opened || record->unlocking || id == obstacle) continue;
        const bool shown = std::any_of(record->cells.begin(), record->cells.end(), [&](const Cell* c) {
            return c->visible && (!c->ownLayer || c->ownLayer->shown) && board.IsCellInOpenView(c, 1);
        });
        if (shown && TryObstacle(board, id)) return true;
        if (Failed()) return false;
    }
    if (TryChest(board)) return true;
    if (Failed()) return false;
    if (inView && obstacle < 0 && TryPowerUp(board, target)) return true;
    if (Failed()) return false;
    if (TryPowerUpAsFilled(board)) return true;
    if (Failed()) return false;
    // A goal out of sight (beyond the window, or under a panel at its edge): the view is
    // steered to a centre that shows it, by a jump on the mini-map when it is far, else by
    // matches on that side (a match pushes the view towards it).
    glm::ivec2 aim = target;
    if (!inView && target.x >= 0) {
        aim = CentreShowing(board, target);
        const auto move = StrategyOf<Match::CBoardMoveStrategy>(board);
        const glm::ivec2 now = move ? move->GetCentreCell() : aim;
        if (Distance(now, aim) > 8.0 && TryJump(board, aim)) return true;
        if (Failed()) return false;
        // The view stands as near as it goes: the matches go to the goal itself.
        if (Distance(now, aim) <= 2.0) aim = target;
    }
    const Swap swap = ChooseSwap(board, aim, inView, wantedGem);
    steering_ = !inView && target.x >= 0;
    if (!swap.a) {
        SetStep("waiting for a move");
        for (int i = 0; i < 10; ++i)
            if (!Step(100)) return false;
        return true;
    }
    SetStep("swap " + std::to_string(swaps_ + 1) + " (" + std::to_string(swap.a->boardPos.x) + "," +
            std::to_string(swap.a->boardPos.y) + ")-(" + std::to_string(swap.b->boardPos.x) + "," +
            std::to_string(swap.b->boardPos.y) + ")");
    const glm::ivec4 pair(swap.a->boardPos, swap.b->boardPos);
    if (pair == lastSwap_ && ++sameSwap_ >= 2) {
        // The same swap again and again: the clicks do not reach it; it is left out.
        fruitless_.push_back(pair);
        sameSwap_ = 0;
    } else if (pair != lastSwap_) {
        sameSwap_ = 0;
    }
    lastSwap_ = pair;
    std::printf("autoplay: level %d swap %d (%d,%d)-(%d,%d) score %.1f, goal (%d,%d)%s, aim (%d,%d)\n", level_,
                swaps_ + 1, pair.x, pair.y, pair.z, pair.w, swap.score, target.x, target.y, inView ? " in view" : "",
                aim.x, aim.y);
    const glm::ivec2 second = swap.b->boardPos;
    if (board.GetActivePowerUp() == kMorningStar) {
        // The morning star rides the pointer: a click strikes the gem under it, no swap.
        SetStep("morning star strike (" + std::to_string(swap.a->boardPos.x) + "," +
                std::to_string(swap.a->boardPos.y) + ")");
        Click(CellOnScreen(board, swap.a->boardPos));
        return Step(300);
    }
    Click(CellOnScreen(board, swap.a->boardPos));
    // The first click may have changed the screen (the board gone with it).
    if (CurrentBoard().get() != &board) return true;
    Click(CellOnScreen(board, second));
    ++swaps_;
    return true;
}

bool AutoPlayer::FinishSummary() {
    SetStep("the level summary");
    if (!Step(1000)) return false;
    Click(kSummaryPanel);
    if (!Step(1000)) return false;
    Click(kContinueButton);
    return WaitFor([&] { return game_.TopLayer() != "LevelSatisticPopup"; }, 5.0f, "continuing from the summary");
}

bool AutoPlayer::PlayLevel(int level, int swapBudget) {
    level_ = level;
    swaps_ = 0;
    powerUpsAtGoal_ = 0;
    powerUpsAsFilled_ = 0;
    goal_.clear();
    powerUpRefusedUntil_.clear();
    powerUpWatch_.clear();
    cardsRefused_.clear();
    chestsTried_.clear();
    fruitless_.clear();
    frameMs_.clear();
    levelStart_ = passSeconds_;
    inLevel_ = true;
    steering_ = false;
    boardShot_ = false;
    boardCompared_ = false;
    cardCompared_ = false;
    splashPending_ = false;
    const double startSeconds = gameSeconds_;
    lastScreenChange_ = gameSeconds_;
    SetStep("the level's start");
    if (!WaitFor([] { return CurrentBoard() != nullptr; }, 10.0f, "the level's board")) return false;
    double idleSince = gameSeconds_;
    std::string lastTop;
    bool errorReported = false;
    double topSince = gameSeconds_;
    while (!Failed()) {
        const std::string top = game_.TopLayer();
        auto board = CurrentBoard();
        if (board && !shotsDir_.empty() && !splashShot_) WatchSplash(*board);
        if (board && !shotsDir_.empty() && !filledTipShot_) WatchFilledTip();
        if (top == "LevelSatisticPopup") {
            if (!FinishSummary()) return false;
            LevelFigures f;
            f.level = level;
            f.swaps = swaps_;
            f.powerUpsAtGoal = powerUpsAtGoal_;
            f.powerUpsAsFilled = powerUpsAsFilled_;
            for (const auto& [type, watch] : powerUpWatch_) {
                f.powerUps += watch.fired;
                f.powerUpsFilled += watch.filled;
                if (watch.usable && !usableBefore_.count(type)) f.unlocked.push_back({type, watch.filled, watch.fired});
                if (watch.usable) usableBefore_.insert(type);
            }
            f.gameSeconds = gameSeconds_ - startSeconds;
            f.frames = int(frameMs_.size());
            f.frameMedianMs = Percentile(frameMs_, 0.5);
            f.frameP95Ms = Percentile(frameMs_, 0.95);
            f.frameP99Ms = Percentile(frameMs_, 0.99);
            f.frameWorstMs = Percentile(frameMs_, 1.0);
            f.longFrames =
                int(std::count_if(frameMs_.begin(), frameMs_.end(), [](double ms) { return ms > kLongFrameMs; }));
            f.buildMs = buildMs_;
            inLevel_ = false;
            figures_.push_back(f);
            CheckLog();
            return true;
        }
        if (top == "OutOfTimePopup") return Fail("the level's time ran out after " + std::to_string(swaps_) + " swaps");
        if (swaps_ > swapBudget)
            return Fail("the level is not won within its budget of " + std::to_string(swapBudget) + " swaps" +
                        (goal_.empty() ? std::string() : "; the last swaps aimed at " + goal_));
        if (top != lastTop) {
            lastTop = top;
            topSince = gameSeconds_;
        } else if (top != "match3_ui" && gameSeconds_ - topSince > kStuckOnLayer) {
            return Fail("the player's clicks do not get it past the layer " + top);
        }
        if (!g_Transitions.empty()) {
            if (!Step(100)) return false;
            continue;
        }
        if (top == "ModeSelector") {
            SetStep("the mode selector");
            if (!Step(500)) return false;
            const glm::ivec2 start = FirstButton(top);
            Click(start.x >= 0 ? start : kModeSelectorStart);
        } else if (top == "dialogs_layer") {
            SetStep("a dialog over the level");
            Click(kDialogSkipButton);
            if (!Step(300)) return false;
        } else if (top == "GlowCursorTutorial" || top == "ErrorMessage") {
            SetStep("the " + top + " popup");
            if (!Step(500)) return false;
            if (top == "ErrorMessage" && !errorReported) {
                // A player sees the level's design errors: a fault of the content.
                errorReported = true;
                auto text = Core::GetLayer(top) ? Core::GetLayer(top)->GetChildAs<Core::CText>("text") : nullptr;
                const std::wstring wide = text ? text->GetText() : L"";
                ADD_FAILURE() << "level " << level
                              << " shows a level design error: " << std::string(wide.begin(), wide.end());
            }
            const glm::ivec2 ok = FirstButton(top);
            Click(ok.x >= 0 ? ok : glm::ivec2(960, 540));
        } else if (top == "Journal") {
            // A journal page found on the board opens the journal: read and closed.
            SetStep("the journal");
            if (!Step(1000)) return false;
            const glm::ivec2 close = NodeCentre(top, "btn_journal_close");
            Click(close.x >= 0 ? close : glm::ivec2(960, 630));
            if (!Step(300)) return false;
        } else if (top == kObstaclePopupLayerName) {
            if (!AnswerObstacleCard()) return false;
        } else if (top == "TreasureChestPopup") {
            MoveTo({960, 540});
            if (!Step(300)) return false;
        } else if (top == "minigame_layer" || LayersController::HasLayer("minigame_layer")) {
            if (!SolvePuzzle()) return false;
        } else if (board && steering_ && ViewDrifts(*board)) {
            // The view's drift is pushed and slowed per frame, not per second: it is followed
            // in a person's frames, so that a swap moves it as far as it does in play (the
            // long passes would stop it within a cell).
            if (!Step(16)) return false;
        } else if (board && BoardSettled(*board)) {
            idleSince = gameSeconds_;
            if (!shotsDir_.empty() && !boardShot_) {
                boardShot_ = true;
                Shoot("board_level_" + std::to_string(level) + ".png");
            }
            // The board at rest after the level's opening, under its interface (the power-up
            // column's glows, the counters, the map): the retained pictures of the software
            // path against the plain path's straight draws.
            if (!boardCompared_) {
                boardCompared_ = true;
                if (!SameOnBothPaths("board_level_" + std::to_string(level), kBoardPathTolerance)) return false;
            }
            if (!ActOnBoard(*board)) return false;
        } else {
            // The item tip holds the board until its "OK".
            const glm::ivec2 ok = NodeCentre("tutorials_layer", "btn_tip22_ok");
            if (ok.x >= 0 && gameSeconds_ - idleSince > 1.0) {
                SetStep("the item tip");
                Click(ok);
            }
            if (!Step(100)) return false;
            if (gameSeconds_ - idleSince > 90.0)
                return Fail("the board has not come back to play for 90 s (top layer " + top + ")");
        }
    }
    return false;
}

}  // namespace E2E
