#pragma once
// The auto-player: plays the real game in a GameSession as a person would. It reads the
// game's state to decide (the board's cells, the open layers, the obstacle records, the
// power-up buttons, the profile's counters) but acts only through the mouse at screen
// positions (and the keyboard for a name): no debug keys, no script calls, no writes.
//
// While it plays it checks what a player would notice: a log line naming a missing
// picture, sound, atlas or file; a screen that stays the same for a minute of game time
// while it acts; a level that takes more swaps than its budget. The first failure stops the
// run: a screenshot and the last 200 log lines go to the output folder, and the failure
// names the level and the step.
//
// The run is repeatable from its seed: the game's random source is seeded with it when a
// level is entered, and the player's own choices between equal moves come from it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "e2e/GameSession.h"

class CPowerUpBtn;

namespace Match {
class CMatchBoard;
struct Cell;
}  // namespace Match

namespace E2E {

// A power-up first usable in a level (its own unlock, or a shrine's bought in the village
// before it): how often it became full and was fired there.
struct UnlockedPowerUp {
    int type = 0;
    int filled = 0;
    int fired = 0;
};

// What one level cost.
struct LevelFigures {
    int level = 0;
    int swaps = 0;
    int powerUps = 0;          // power-ups fired, however
    int powerUpsAtGoal = 0;    // of them, aimed by the player at its goal (a rune border in view)
    int powerUpsAsFilled = 0;  // of them, fired by the player as it became full, as a person does
    int powerUpsFilled = 0;    // times a power-up's button became full
    std::vector<UnlockedPowerUp> unlocked;
    double gameSeconds = 0.0;    // simulated time from the level's start to its summary
    int frames = 0;              // frames drawn meanwhile (the level's build left out)
    double frameMedianMs = 0.0;  // wall time of the main loop's passes that drew them
    double frameP95Ms = 0.0;
    double frameP99Ms = 0.0;
    double frameWorstMs = 0.0;
    int longFrames = 0;    // of them, those over kLongFrameMs
    double buildMs = 0.0;  // the pass that built the level (every-frame runs only)
};

// The largest difference of a colour channel the two drawing paths may show at one pixel: the
// software path's retained pictures hold their colours premultiplied by their alpha, which
// rounds a translucent pixel's 8-bit colour once more than drawing it straight.
constexpr int kPathTolerance = 2;
// Over the board: where a cell's edges stack translucent draws over a bright level picture, the
// window rounds its 8-bit colour at each of them, the board's picture (blended over nothing,
// then put on the window once) differently: a channel now and then comes out three levels
// apart (blue along a cell's edge on level 2).
constexpr int kBoardPathTolerance = 3;

// A frame a player feels as a hitch: over two frames of a 60 Hz display.
constexpr double kLongFrameMs = 33.0;
// Every-frame runs: a driver call of this much processor time or more is named in the frame's
// profile with its drawing state.
constexpr double kSlowDriverCallMs = 2.0;

// A puzzle opened over the board: the solver plays it through the mouse and returns true
// once it is solved (false when it cannot). Registered by minigame type ("MGT_Glyphs", ...).
using PuzzleSolver = std::function<bool(GameSession&, const std::string& minigameType)>;

class AutoPlayer {
public:
    // `outDir` receives the figures (figures.txt, written when the player goes), and on
    // failure the screenshot and the log's tail.
    //
    // With STONEROW_AUTOPLAY_EVERY_FRAME set (not "0") every pass is drawn, in passes of at
    // most 16 ms, as a player's frames come (the suite draws a pass every five seconds and
    // before the pointer acts); the frame profile is on, and each drawn frame over
    // kLongFrameMs goes to long_frames.txt with where its time went, what the game logged in
    // it and what the player was doing; each drawing state the driver meets for the first time
    // goes to drawing_states.txt with where and the time of the driver's call.
    AutoPlayer(GameSession& game, unsigned seed, std::string outDir);
    ~AutoPlayer();

    // Captures the game's log (standard output and SDL's log) into the output folder from
    // now on; call before the game starts.
    void CaptureLog();

    // Plays the level whose board is being set up or is on screen until its summary has been
    // continued. False (with the failure recorded) when it could not win within `swapBudget`.
    bool PlayLevel(int level, int swapBudget);

    // Passes of the main loop until `done` holds, `seconds` of game time at most, with the
    // checks; false (failure recorded as `step`) when it never held.
    bool WaitFor(const std::function<bool()>& done, float seconds, const std::string& step);
    // One pass of `ms` milliseconds, timed, with the checks.
    bool Step(std::uint32_t ms = 100);
    // A press and a release at a layout point, the pointer moved there first.
    void Click(glm::ivec2 layout);
    void MoveTo(glm::ivec2 layout);

    // The centre of a named node (searched through the layer's subtree) when it is shown;
    // (-1, -1) otherwise.
    static glm::ivec2 NodeCentre(const std::string& layer, const std::string& node);

    // The centre of the first shown, enabled button in the layer; (-1, -1) for none.
    static glm::ivec2 FirstButton(const std::string& layer);

    // Seeds the game's random source and the player's own choices: called as a level is
    // entered, so that the level plays the same from its seed whatever came before it (the
    // village's and the dialogs' passes, whose count follows the audio device's pace).
    void SeedLevel(unsigned seed);

    void AddSolver(const std::string& minigameType, PuzzleSolver solver);

    // Records the failure (first one wins): the level, the step and what went wrong; saves
    // the screenshot and the log's last 200 lines. Always returns false.
    bool Fail(const std::string& what);
    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    void SetStep(std::string step) { step_ = std::move(step); }
    void SetLevel(int level) { level_ = level; }

    const std::vector<LevelFigures>& Figures() const { return figures_; }
    // The puzzles solved on the board so far, opened by obstacles and chests, by kind
    // ("MGT_Glyphs", ...).
    const std::map<std::string, int>& PuzzlesSolved() const { return puzzlesSolved_; }
    // Gold, wood and rock paid to open obstacles so far.
    const std::array<int, 3>& ResourcesPaid() const { return resourcesPaid_; }
    // The figures as lines of text ("level swaps power-ups at-goal as-filled filled unlocked
    // seconds frames median p95 p99 worst long build").
    // The power-ups first usable in a level that did not both fill and get fired there, one
    // line each ("level 3: the Lightning filled 1 times and was fired 0 times").
    std::vector<std::string> UnusedUnlockedPowerUps() const;
    void WriteFigures(const std::string& fileName) const;
    // With a shots folder (STONEROW_AUTOPLAY_SHOTS), the screen as it stands now, drawn, as
    // PNG under that name in lower case; nothing without one.
    void Shoot(const std::string& name);
    // On the plain drawing path (a graphics card's): the screen as it stands, drawn on that
    // path and drawn again, no time passing, on the software rasteriser's path, shows the same
    // pixels, within `tolerance` levels a channel. Otherwise it fails (Fail) naming the first pixel
    // that differs, both frames in the output folder ("both_paths_<moment>_plain.png" and
    // "..._software.png"). True at once on the software path.
    bool SameOnBothPaths(const std::string& moment, int tolerance = kPathTolerance);
    // The moments compared so far, their names, and the wall time the comparisons took.
    int PathsCompared() const { return int(pathMoments_.size()); }
    const std::vector<std::string>& PathMoments() const { return pathMoments_; }
    double PathsSeconds() const { return pathsSeconds_; }
    bool Shooting() const { return !shotsDir_.empty(); }
    // Log lines seen so far that report a fault (a missing file, a failed load, a script error).
    std::vector<std::string> MissingFileLines() const;

    GameSession& Game() { return game_; }
    std::mt19937& Random() { return random_; }

private:
    struct Swap {
        Match::Cell* a = nullptr;
        Match::Cell* b = nullptr;
        double score = 0.0;
    };

    // One decision on the board; false when the level cannot go on.
    bool ActOnBoard(Match::CMatchBoard& board);
    bool BoardSettled(const Match::CMatchBoard& board) const;
    // A goal the player can work on where the view stands: in open view and on screen, away
    // from its edges.
    bool WellInView(const Match::CMatchBoard& board, const Match::Cell* cell) const;
    // The best swap in the open view, towards `target` when the goal lies out of view.
    Swap ChooseSwap(Match::CMatchBoard& board, glm::ivec2 target, bool targetInView, int wantedGem);
    // The place the player heads for: the nearest rune border, else an obstacle to open or
    // hidden ground; (-1, -1) for none.
    glm::ivec2 ChooseTarget(Match::CMatchBoard& board, bool& inView, int& wantedGem, int& obstacle);
    // The goal ChooseTarget gave, in words; empty for none.
    std::string DescribeGoal(Match::CMatchBoard& board, glm::ivec2 target, int obstacle) const;
    // The view centre nearest `target` from which it lies in open view (in the window and not
    // under a panel along its edges): where the view has to go for a goal out of sight.
    // `target` itself when no centre shows it.
    glm::ivec2 CentreShowing(const Match::CMatchBoard& board, glm::ivec2 target) const;
    // An aimed power-up that is ready fired at the goal.
    bool TryPowerUp(Match::CMatchBoard& board, glm::ivec2 target);
    // A power-up that is ready fired as a person fires one that has just filled: an aimed
    // one at the busiest cell near the middle of the screen (rune borders, hidden items and
    // ground around it), the others by their button alone.
    bool TryPowerUpAsFilled(Match::CMatchBoard& board);
    enum class Shot { Fired, Refused, Stopped };
    // Fires the button's power-up: a click on the button, and for an aimed one a click on
    // `aim`. Refused (the button still full, or the aim not taken) leaves the power-up alone
    // for five swaps.
    Shot FirePowerUp(Match::CMatchBoard& board, CPowerUpBtn& button, glm::ivec2 aim);
    static std::optional<bool> Counted(Shot shot, int& fired);
    // Every pass in a level: which power-ups are usable, became full and were fired.
    void WatchPowerUps();
    // With shots: the power-up column's tip on a full button ("Tutorial_26") as it shows.
    void WatchFilledTip();
    bool TryJump(Match::CMatchBoard& board, glm::ivec2 target);
    bool TryObstacle(Match::CMatchBoard& board, int obstacle);
    bool TryChest(Match::CMatchBoard& board);
    bool AnswerObstacleCard();
    bool SolvePuzzle();
    // Writes a frame as PNG into the shots folder, named in lower case.
    void WriteShot(const std::string& name, const Frame& frame) const;
    bool FinishSummary();
    glm::ivec2 CellOnScreen(const Match::CMatchBoard& board, glm::ivec2 cell) const;
    // The unchanged-screen and log checks, on a frame just drawn.
    void CheckScreen(const Frame& frame);
    // A drawn pass (in every-frame runs, passes of at most 16 ms).
    bool DrawnStep(std::uint32_t ms);
    // Every pass the session runs, the solvers' too: a drawn one is timed for the figures.
    void OnPass(std::uint32_t ms, bool drawn, double wallMs, double threadMs);
    void WriteLongFrame(double wallMs, double threadMs, bool build);
    // The frame of a drawn pass of 16 ms.
    Frame DrawnFrame();
    void CheckLog();
    std::vector<std::string> LogLines() const;

    GameSession& game_;
    std::mt19937 random_;
    std::string outDir_;
    std::string logPath_;
    int savedStdout_ = -1;
    std::string failure_;
    std::string step_ = "start";
    int level_ = 0;
    std::vector<LevelFigures> figures_;
    std::vector<double> frameMs_;
    double buildMs_ = 0.0;
    bool everyFrame_ = false;
    double passSeconds_ = 0.0;  // game time of every pass the session ran
    double levelStart_ = 0.0;   // passSeconds_ when the level began
    long long logOffset_ = 0;   // the log's length before the pass
    long faultsBefore_ = 0;     // the main thread's page faults at the pass before
    std::string longFramesPath_;
    std::string statesPath_;               // drawing_states.txt
    std::uint64_t batchesBefore_ = 0;      // the render device's batches drawn before the pass
    std::uint64_t driverDrawsBefore_ = 0;  // the driver's draws before the pass
    std::size_t statesBefore_ = 0;         // the drawing states the driver met before the pass
    bool inLevel_ = false;
    double gameSeconds_ = 0.0;
    double lastScreenCheck_ = 0.0;
    double lastScreenChange_ = 0.0;
    std::uint64_t lastScreenHash_ = 0;
    std::size_t logChecked_ = 0;
    bool realTime_ = false;
    std::uint32_t sinceDrawnMs_ = 0;
    int swaps_ = 0;
    int powerUpsAtGoal_ = 0;
    int powerUpsAsFilled_ = 0;
    std::map<int, int> powerUpRefusedUntil_;  // by power-up: the swap count before which it is left alone
    // What the power-up column did in this level, by power-up.
    struct PowerUpWatch {
        bool seen = false;
        bool usable = false;  // unlocked (not Locked) at some pass
        int last = 0;         // the button's state at the pass before
        int filled = 0, fired = 0;
    };
    std::map<int, PowerUpWatch> powerUpWatch_;
    std::set<int> usableBefore_;      // power-ups usable in a level this player played before
    std::map<int, int> chestsTried_;  // rests on each chest (x * 10000 + y) in this level
    // STONEROW_AUTOPLAY_SHOTS: a folder that receives a picture of each kind of puzzle as it
    // opens from the board (puzzle_<kind>.png), as it stands solved (won_<kind>.png) and of
    // the card that opened it (card_<type>.png); of each level's board when play begins
    // (board_level_<n>.png); of the first power-up the village's refill fills again
    // (refill.png), of the power-up column's tip on the first full button
    // (powerup_filled.png) and of the first glowing gem that comes back (splash.png).
    std::string shotsDir_;
    std::set<std::string> shotKinds_;
    std::set<std::string> wonKinds_;
    bool boardShot_ = false;  // this level's board_level_<n>.png is written
    std::vector<std::string> pathMoments_;
    // This level's board, and its first obstacle card, compared on both drawing paths.
    bool boardCompared_ = false;
    bool cardCompared_ = false;
    double pathsSeconds_ = 0.0;  // wall time spent comparing the two paths
    bool refillShot_ = false;
    bool filledTipShot_ = false;
    bool splashShot_ = false;
    bool splashPending_ = false;  // a cleared glowing gem is to come back at the next settle
    // With shots: the glowing gem's return seen (a splash was pending and has happened).
    void WatchSplash(Match::CMatchBoard& board);
    std::vector<std::pair<std::string, PuzzleSolver>> solvers_;
    std::map<std::string, int> puzzlesSolved_;
    std::array<int, 3> resourcesPaid_{};
    std::vector<int> cardsRefused_;
    std::vector<glm::ivec4> fruitless_;
    glm::ivec4 lastSwap_{-1};
    int sameSwap_ = 0;
    bool steering_ = false;  // the last swap was made to move the view towards a goal out of sight
    // The goal the last swap on the board aimed at, in words (a rune stone's border cell, an
    // obstacle, the item in front of one); named when the level runs past its budget.
    std::string goal_;
};

// The output folder of a test: <build>/autoplay/<name>/, made when missing.
std::string AutoPlayOutputFolder(const std::string& name);
// The seed of a run: STONEROW_AUTOPLAY_SEED when set, else `fallback`.
unsigned AutoPlaySeed(unsigned fallback);

}  // namespace E2E
